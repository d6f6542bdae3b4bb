#pragma once

#include "engine/script/binding/LuaLife.h"

struct lua_State;

namespace Zorvane3D {

// The accelerometer games read through the global `accelerometer`. The
// desktop has none: x, y and z are always 0.
class ZrvAccelerometer {
 public:
  float getX() const { return 0.0f; }
  float getY() const { return 0.0f; }
  float getZ() const { return 0.0f; }

  // Registers the type and sets the global `accelerometer` to the one object.
  static void initLua(lua_State* L);
};

// The one instance lives as long as the process: Lua borrows it.
template <>
struct LuaLife<ZrvAccelerometer> {
  static constexpr bool kOutlivesLua = true;
};

}  // namespace Zorvane3D
