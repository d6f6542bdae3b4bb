#pragma once

#include "engine/script/binding/LuaRef.h"

#include <chrono>

namespace Zorvane3D {

// One armed time-out: when due, the function in the field "event" of
// `targetTable` is called with the table.
struct TimeoutData {
  LuaTable targetTable;
  std::chrono::steady_clock::time_point dueTime{};
  float delaySeconds = 0.0f;
  // Armed while the game was loading: the delay counts again from the first
  // frame of play, so loading time does not eat into it.
  bool armedWhileStarting = false;
};

}  // namespace Zorvane3D
