/*
 * Opens an audio device and makes a context on it current, while a static flag refuses a second
 * context as long as one lives.
 */
#include "engine/sound/AudioContext.h"

#include "engine/sound/AudioDevice.h"

#include <stdexcept>
#include <string>

namespace Zorvane3D {

bool AudioContext::exists = false;

AudioContext::AudioContext(const AudioDeviceFactory& deviceFactory) {
  if (exists) throw std::runtime_error("an audio context exists already; a process has one");
  device = deviceFactory ? deviceFactory() : AudioDevice::openDefault();
  if (!device) throw std::runtime_error("no audio device was given");
  context = alcCreateContext(device->get(), device->contextAttributes());
  if (!context) {
    throw std::runtime_error("cannot create an audio context (error " + std::to_string(alcGetError(device->get())) +
                             ")");
  }
  if (!alcMakeContextCurrent(context)) {
    alcDestroyContext(context);
    throw std::runtime_error("cannot make the audio context current");
  }
  // Set only after every step has succeeded, so a failed attempt can be repeated.
  exists = true;
}

AudioContext::~AudioContext() {
  // The context is released as current before it is destroyed; the device member outlasts both
  // steps, as members go after the destructor's body.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  exists = false;
}

}  // namespace Zorvane3D
