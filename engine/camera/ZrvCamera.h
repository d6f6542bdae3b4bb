#pragma once

#include "engine/script/binding/LuaLife.h"

// The script's view of the engine camera (global "camera"): position,
// Euler rotation in degrees and orientation, seen through the Z-axis flip.

struct lua_State;

namespace Zorvane3D {

class ZrvCamera {
 public:
  float getX() const;
  float getY() const;
  float getZ() const;
  // The camera's position; a value that is not finite is ignored.
  void setX(float value);
  void setY(float value);
  void setZ(float value);
  float getRotationX() const;
  float getRotationY() const;
  float getRotationZ() const;
  void setRotationX(float degrees);
  void setRotationY(float degrees);
  void setRotationZ(float degrees);
  float getOrientationX() const;
  float getOrientationY() const;
  float getOrientationZ() const;
  float getOrientationW() const;
  void setOrientationX(float value);
  void setOrientationY(float value);
  void setOrientationZ(float value);
  void setOrientationW(float value);

  static void initLua(lua_State* L);
};

// The one instance lives as long as the process: Lua borrows it.
template <>
struct LuaLife<ZrvCamera> {
  static constexpr bool kOutlivesLua = true;
};

}  // namespace Zorvane3D
