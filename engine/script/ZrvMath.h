#pragma once

struct lua_State;

namespace Zorvane3D {

class LuaTable;

// The engine's math library, the global `math` of games: angles in degrees
// for the trigonometric functions, no failure on a zero divisor, distances
// and angles between 3D points and a uniform random number. Everything is
// computed in single precision and returned to Lua as a float.
class ZrvMath {
 public:
  static float sin(float degrees);
  static float cos(float degrees);
  static float tan(float degrees);
  static float asin(float x);
  static float acos(float x);
  static float atan(float x);
  static float atan2(float y, float x);
  static float abs(float x);
  // Halves away from zero.
  static float round(float x);
  // Magnitudes of 2^23 and more (already whole), infinities and NaN come
  // back unchanged.
  static float floor(float x);
  static float ceil(float x);
  static float sqrt(float x);
  static float pow(float base, float exponent);
  static float exp(float x);
  static float log(float x);
  static float log10(float x);
  // b when b < a, else a (so a NaN first argument wins).
  static float min(float a, float b);
  static float max(float a, float b);
  // 0 when b is 0.
  static float div(float a, float b);
  // The remainder with the sign of a (C fmod); 0 when b is 0.
  static float mod(float a, float b);
  static float mul(float a, float b);
  // Uniform in [0, 1) from one process-wide generator seeded by the system.
  static float random();
  static float distance(float x1, float y1, float z1, float x2, float y2, float z2);
  // Radians between the two vectors; pi / 2 when either is zero.
  static float angleBetween(float x1, float y1, float z1, float x2, float y2, float z2);

  // The point `distance` along the camera ray through the window pixel
  // (screenX, screenY), as a table {x, y, z}; all 0 before the engine has a
  // camera and a window.
  static LuaTable unproject(lua_State* L, float screenX, float screenY, float distance);

  // Replaces the global `math` by a new table of the functions above plus
  // pi, PI, e, E and huge, and sets the globals `sin` and `cos` to the same
  // functions as math.sin and math.cos. A null state does nothing.
  static void initLua(lua_State* L);
};

}  // namespace Zorvane3D
