#pragma once

#include "engine/script/binding/LuaRef.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zorvane3D {

class ZrvBase3D;

// One script loop: a Lua function called every frame, or on 60 Hz ticks
// when `maxFps` is above 0, until it is removed.
struct LoopData {
  LuaFunction function;
  // Names need not be unique; removal by name ends every loop of that name.
  std::string name;
  // Highest number of calls per second; 0 or less means once per frame.
  std::int32_t maxFps = 0;
  // Time since the loop last ran.
  std::int64_t elapsedMicros = 0;
  // Erased at the end of the next loop pass.
  bool removed = false;
  // The scene object whose removal ends the loop; not kept alive by it.
  std::weak_ptr<ZrvBase3D> owner;
  // Set while the owner lies on a level other than the current one.
  bool suspended = false;
};

}  // namespace Zorvane3D
