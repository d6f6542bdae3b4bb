/*
 * Backs the script-side `math` table with static functions that work in single precision. initLua
 * builds the table, adds the constants and installs it as a global; after that Lua calls the
 * functions directly. They keep no state between calls except random, which advances one generator
 * shared by every Lua state in the process. unproject is the one function that reaches into the
 * running engine, and it falls back to the origin when no ray can be had.
 */
#include "engine/script/ZrvMath.h"

#include "engine/core/ScreenMapping.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/binding/LuaBinding.h"
#include "utils/core/ZrvAngles.h"

#include <OgreCamera.h>
#include <OgreRay.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace Zorvane3D {
namespace {

// Built and seeded on the first call, then reused, so successive draws continue one sequence.
// ZrvRandom objects own separate generators; seeding one of those does not affect math.random.
std::mt19937& generator() {
  static std::mt19937 shared{std::random_device{}()};
  return shared;
}

float length(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

}  // namespace

float ZrvMath::sin(float degrees) { return std::sin(degrees * kDegreesToRadians); }

float ZrvMath::cos(float degrees) { return std::cos(degrees * kDegreesToRadians); }

float ZrvMath::tan(float degrees) { return std::tan(degrees * kDegreesToRadians); }

// The inverse functions return radians although sin, cos and tan take degrees: asin(1) is about
// 1.5708, not 90, so a script must convert before feeding the result back to sin.
float ZrvMath::asin(float x) { return std::asin(x); }

float ZrvMath::acos(float x) { return std::acos(x); }

float ZrvMath::atan(float x) { return std::atan(x); }

float ZrvMath::atan2(float y, float x) { return std::atan2(y, x); }

float ZrvMath::abs(float x) { return std::fabs(x); }

float ZrvMath::round(float x) { return std::round(x); }

float ZrvMath::floor(float x) {
  // From 2^23 upwards a float has no fraction bits left. The negated comparison is also true for
  // NaN, which a plain `>=` would let through to the integer cast below, where NaN or a huge value
  // would be undefined.
  if (!(std::fabs(x) < 8388608.0f)) return x;
  const float whole = static_cast<float>(static_cast<std::int32_t>(x));
  // The cast truncates towards zero, which is already the floor for positive input. For -2.5 it
  // gives -2, which is greater than x, so one is subtracted to reach -3.
  return whole > x ? whole - 1.0f : whole;
}

float ZrvMath::ceil(float x) {
  if (!(std::fabs(x) < 8388608.0f)) return x;
  const float whole = static_cast<float>(static_cast<std::int32_t>(x));
  // The mirror case of floor: 2.1 truncates to 2, which is below x and becomes 3, while -2.5
  // truncates to -2 and stays.
  return whole < x ? whole + 1.0f : whole;
}

float ZrvMath::sqrt(float x) { return std::sqrt(x); }

float ZrvMath::pow(float base, float exponent) { return std::pow(base, exponent); }

float ZrvMath::exp(float x) { return std::exp(x); }

float ZrvMath::log(float x) { return std::log(x); }

float ZrvMath::log10(float x) { return std::log10(x); }

float ZrvMath::min(float a, float b) { return b < a ? b : a; }

float ZrvMath::max(float a, float b) { return b > a ? b : a; }

float ZrvMath::div(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

float ZrvMath::mod(float a, float b) { return b == 0.0f ? 0.0f : std::fmod(a, b); }

float ZrvMath::mul(float a, float b) { return a * b; }

float ZrvMath::random() {
  // Scales a 32-bit draw by 2^-32. The highest draws round up to 2^32 on conversion to float and
  // would give exactly 1, so the next line replaces that by the largest float below 1.
  const float unit = static_cast<float>(generator()()) * 2.3283064e-10f;
  return unit >= 1.0f ? 0.99999994f : unit;
}

float ZrvMath::distance(float x1, float y1, float z1, float x2, float y2, float z2) {
  return length(x2 - x1, y2 - y1, z2 - z1);
}

LuaTable ZrvMath::unproject(lua_State* L, float screenX, float screenY, float distance) {
  Ogre::Vector3 point = Ogre::Vector3::ZERO;
  const auto* engine = Zorvane3DEngine::getEngine();
  Ogre::Ray ray;
  // The checks run left to right, so the camera is dereferenced only once it is known to exist. If
  // one of them fails, point keeps its zero value and the script still gets a complete table.
  if (engine && engine->getCamera() && ScreenMapping::windowRay(*engine->getCamera(), screenX, screenY, ray)) {
    point = ray.getPoint(distance);
  }
  LuaTable table = LuaTable::create(L);
  table.set("x", point.x);
  table.set("y", point.y);
  table.set("z", point.z);
  return table;
}

float ZrvMath::angleBetween(float x1, float y1, float z1, float x2, float y2, float z2) {
  const float dot = x1 * x2 + y1 * y2 + z1 * z2;
  // The lower limit on the divisor turns a zero vector into 0 / 1e-6 = 0, whose arc cosine is pi /
  // 2. The clamp below is needed because rounding can push the cosine of parallel vectors slightly
  // past 1, where acos returns NaN.
  const float cosine = dot / std::max(1e-6f, length(x1, y1, z1) * length(x2, y2, z2));
  return std::acos(std::clamp(cosine, -1.0f, 1.0f));
}

void ZrvMath::initLua(lua_State* L) {
  if (!L) return;
  LuaTable math = LuaTable::create(L);
  math.setFunction("sin", &ZrvMath::sin);
  math.setFunction("cos", &ZrvMath::cos);
  math.setFunction("tan", &ZrvMath::tan);
  math.setFunction("asin", &ZrvMath::asin);
  math.setFunction("acos", &ZrvMath::acos);
  math.setFunction("atan", &ZrvMath::atan);
  math.setFunction("atan2", &ZrvMath::atan2);
  math.setFunction("abs", &ZrvMath::abs);
  math.setFunction("round", &ZrvMath::round);
  math.setFunction("floor", &ZrvMath::floor);
  math.setFunction("ceil", &ZrvMath::ceil);
  math.setFunction("sqrt", &ZrvMath::sqrt);
  math.setFunction("pow", &ZrvMath::pow);
  math.setFunction("exp", &ZrvMath::exp);
  math.setFunction("log", &ZrvMath::log);
  math.setFunction("log10", &ZrvMath::log10);
  math.setFunction("min", &ZrvMath::min);
  math.setFunction("max", &ZrvMath::max);
  math.setFunction("div", &ZrvMath::div);
  math.setFunction("mod", &ZrvMath::mod);
  math.setFunction("mul", &ZrvMath::mul);
  math.setFunction("random", &ZrvMath::random);
  math.setFunction("distance", &ZrvMath::distance);
  math.setFunction("angleBetween", &ZrvMath::angleBetween);
  math.setFunction("unproject", &ZrvMath::unproject);
  // Narrowed to float before widening to double, so that math.pi equals what the float functions
  // return: the angle between opposite vectors compares equal to it, which the full double value
  // would not.
  const double pi = static_cast<float>(3.14159265358979323846);
  const double e = static_cast<float>(2.71828182845904523536);
  math.set("pi", pi);
  math.set("PI", pi);
  math.set("e", e);
  math.set("E", e);
  math.set("huge", std::numeric_limits<double>::infinity());

  LuaTable globals = LuaTable::globals(L);
  globals.set("math", math);
  // Read back from the filled table, so this must follow the setFunction calls above.
  globals.set("sin", math.get("sin"));
  globals.set("cos", math.get("cos"));
}

}  // namespace Zorvane3D
