#pragma once

#include "engine/sound/AudioDeviceFactory.h"

#include <memory>

// OpenAL's context type (ALCcontext), kept out of this header.
struct ALCcontext_struct;

namespace Zorvane3D {

class AudioDevice;

// The process's one OpenAL context, made current on a device of its own;
// destroyed after every source and buffer made in it. Construction throws
// std::runtime_error when the device or the context cannot be made, or
// while another context exists.
class AudioContext {
 public:
  explicit AudioContext(const AudioDeviceFactory& deviceFactory);
  ~AudioContext();
  AudioContext(const AudioContext&) = delete;
  AudioContext& operator=(const AudioContext&) = delete;

 private:
  std::unique_ptr<AudioDevice> device;
  ALCcontext_struct* context = nullptr;

  static bool exists;
};

}  // namespace Zorvane3D
