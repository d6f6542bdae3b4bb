#pragma once

#include <functional>
#include <memory>

namespace Zorvane3D {

class AudioDevice;

// Opens the device an audio context plays on; an empty factory stands for
// the default output device.
using AudioDeviceFactory = std::function<std::unique_ptr<AudioDevice>()>;

}  // namespace Zorvane3D
