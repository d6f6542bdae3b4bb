/*
 * Opens OpenAL devices and ties each handle to an object that closes it. Opening checks for a null
 * handle and throws before any object exists, so a constructed device holds an open one. The
 * loopback variant shares that base and adds its mix format and rendering.
 */
#include "engine/sound/AudioDevice.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace Zorvane3D {

namespace {

ALCdevice* openLoopback() {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    throw std::runtime_error("the audio library has no loopback device");
  }
  ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!device) throw std::runtime_error("cannot open a loopback audio device");
  return device;
}

}  // namespace

AudioDevice::AudioDevice(ALCdevice* device, std::vector<ALCint> attributes)
    : device(device), attributes(std::move(attributes)) {}

// OpenAL does not close a device that still has a context, so the context must be destroyed first.
AudioDevice::~AudioDevice() { alcCloseDevice(device); }

std::unique_ptr<AudioDevice> AudioDevice::openDefault() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) throw std::runtime_error("cannot open the default audio device");
  return std::unique_ptr<AudioDevice>(new AudioDevice(device, {0}));
}

LoopbackAudioDevice::LoopbackAudioDevice(int sampleRate)
    : AudioDevice(openLoopback(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                   ALC_FREQUENCY, sampleRate, 0}) {}

std::vector<float> LoopbackAudioDevice::render(int frames) {
  // Two floats per frame match the stereo float format requested in the constructor: 441 frames
  // need 882 floats.
  std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
  alcRenderSamplesSOFT(get(), samples.data(), frames);
  return samples;
}

}  // namespace Zorvane3D
