#pragma once

#include "engine/script/binding/LuaRef.h"

#include <cstdint>
#include <string>

namespace Zorvane3D {

// One running property animation: a numeric field of a Lua table or
// object moved from `startValue` to `endValue` over `seconds` per pass.
struct AnimationData {
  // A table or an object reached through ordinary field access.
  LuaTable target;
  std::string property;
  float startValue = 0.0f;
  float endValue = 0.0f;
  // Easing name, looked up on every update.
  std::string transition;
  float seconds = 0.0f;
  float elapsed = 0.0f;
  // Passes in each direction; below 1 counts as 1.
  std::int32_t repeatCount = 1;
  std::int32_t repeatIndex = 0;
  // Holds `onComplete`, called with this table when the animation ends.
  LuaTable callbackTable;
  // After the forward passes, as many passes back to `initialValue`.
  bool goBack = false;
  float initialValue = 0.0f;
  bool reversing = false;
};

}  // namespace Zorvane3D
