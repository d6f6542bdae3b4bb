#pragma once

#include "engine/script/binding/LuaLife.h"

// The script's write-only placement of the engine camera (global
// "setCamera"): position, rotation, field of view and clip distances.

struct lua_State;

namespace Zorvane3D {

class ZrvSetCamera {
 public:
  // The camera's position; a value that is not finite is ignored.
  void setX(float value);
  void setY(float value);
  void setZ(float value);
  void setRotationX(float degrees);
  void setRotationY(float degrees);
  void setRotationZ(float degrees);
  // The lens settings apply only while the game runs.
  void setFov(float degrees);
  void setMinDistance(float distance);
  void setMaxDistance(float distance);
  void setAutoMaxDistance(float) {}

  static void initLua(lua_State* L);
};

// The one instance lives as long as the process: Lua borrows it.
template <>
struct LuaLife<ZrvSetCamera> {
  static constexpr bool kOutlivesLua = true;
};

}  // namespace Zorvane3D
