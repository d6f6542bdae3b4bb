#pragma once

#include <AL/alc.h>

#include <memory>
#include <vector>

namespace Zorvane3D {

// An opened OpenAL output device, closed with the object. The context made
// on it takes the device's attributes.
class AudioDevice {
 public:
  virtual ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // The system's default output; std::runtime_error when none opens.
  static std::unique_ptr<AudioDevice> openDefault();

  ALCdevice* get() const { return device; }
  // Zero-terminated attribute list for alcCreateContext.
  const ALCint* contextAttributes() const { return attributes.data(); }

 protected:
  AudioDevice(ALCdevice* device, std::vector<ALCint> attributes);

 private:
  ALCdevice* device;
  std::vector<ALCint> attributes;
};

// OpenAL Soft's loopback device: nothing reaches a sound card, and the mix
// is rendered on request, so tests and benchmarks read exactly what plays.
// Renders interleaved stereo floats.
class LoopbackAudioDevice : public AudioDevice {
 public:
  explicit LoopbackAudioDevice(int sampleRate);

  // Mixes the next `frames` frames (two floats each) of the current
  // context; sources advance by that much.
  std::vector<float> render(int frames);
};

}  // namespace Zorvane3D
