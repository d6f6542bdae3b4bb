/*
 * Draws the numbers for ZrvRandom and publishes the class to Lua. A read either scales a fresh
 * generator output into the range or, in unique mode, takes the next entry of a pool shuffled in
 * advance. The pool depends on seed, min and max, so their setters rebuild it while unique mode is
 * on. The shuffle uses the same generator as the plain draws and therefore moves its sequence on.
 */
#include "engine/script/ZrvRandom.h"

#include "engine/script/binding/LuaBinding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace Zorvane3D {
namespace {

// Whole numbers out of floats saturate instead of overflowing: a range such
// as ±1e10 is legal input from a game document.
std::int32_t toInt32(float value) {
  // 2^31 is exact as a float while 2^31 - 1 is not, hence `>=` here and a strict `<` for the lower
  // end, which fits. NaN passes both tests, so callers must exclude it first.
  if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (value < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

LuaInteger toLuaInteger(float value) {
  // NaN would fail both range checks below and reach the cast, where its result is undefined.
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775808.0f) return std::numeric_limits<LuaInteger>::max();
  if (value < -9223372036854775808.0f) return std::numeric_limits<LuaInteger>::min();
  return static_cast<LuaInteger>(value);
}

}  // namespace

ZrvRandom::ZrvRandom() : ZrvRandom(0u) {}

ZrvRandom::ZrvRandom(unsigned seed) : generator(seed), seed(seed) {}

float ZrvRandom::drawInRange() {
  float unit = static_cast<float>(generator()) * 2.3283064e-10f;
  if (unit >= 1.0f) unit = 0.99999994f;  // rounding can reach 1: keep the top open
  // An inverted range is not rejected: min 5 and max 2 run from 5 down towards 2.
  return (max - min) * unit + min;
}

std::int32_t ZrvRandom::deal() {
  const std::int32_t value = uniquePool[uniqueIndex];
  // Wrapping to the start without a new shuffle is what repeats the same order. An empty pool
  // would make this a division by zero, so both callers check first.
  uniqueIndex = (uniqueIndex + 1) % uniquePool.size();
  return value;
}

float ZrvRandom::getRandom() {
  // Unique mode takes precedence over integerNumbers. With an empty pool min is returned unrounded
  // and the generator does not advance.
  if (uniqueNumbers) return uniquePool.empty() ? min : static_cast<float>(deal());
  const float value = drawInRange();
  return integerNumbers ? std::round(value) : value;
}

LuaValue ZrvRandom::getRandomLua(lua_State* L) {
  if (uniqueNumbers) {
    if (!uniquePool.empty()) return LuaValue::make(L, static_cast<LuaInteger>(deal()));
    // Truncates where ordinary draws round: min -2.5 gives -2 here, while std::round would give
    // -3.
    if (integerNumbers) return LuaValue::make(L, toLuaInteger(std::trunc(min)));
    return LuaValue::make(L, static_cast<double>(min));
  }
  const float value = drawInRange();
  if (integerNumbers) return LuaValue::make(L, toLuaInteger(std::round(value)));
  return LuaValue::make(L, static_cast<double>(value));
}

void ZrvRandom::setSeed(unsigned value) {
  seed = value;
  generator.seed(value);
  // Must follow the reseeding, since the shuffle consumes the generator; this way the same seed
  // and range deal the same order again.
  if (uniqueNumbers) initUniqueNumbersArray();
}

void ZrvRandom::setSeedFromNumber(double value) {
  if (!std::isfinite(value)) {
    setSeed(0u);
    return;
  }
  // fmod keeps the sign of its first operand, so -2.9 becomes -2 and then -2 + 2^32 = 4294967294.
  // Adding 2^32 first matters because casting a negative double to an unsigned type is undefined.
  const double wrapped = std::fmod(std::trunc(value), 4294967296.0);
  setSeed(static_cast<unsigned>(static_cast<std::uint32_t>(wrapped < 0 ? wrapped + 4294967296.0 : wrapped)));
}

void ZrvRandom::setMin(float value) {
  min = value;
  // Rebuilds at once, even if max is to be changed next. Setting both bounds in unique mode thus
  // shuffles up to twice, and the pool may be empty in between.
  if (uniqueNumbers) initUniqueNumbersArray();
}

void ZrvRandom::setMax(float value) {
  max = value;
  if (uniqueNumbers) initUniqueNumbersArray();
}

void ZrvRandom::setIntegerNumbers(int enabled) { integerNumbers = enabled != 0; }

void ZrvRandom::setUniqueNumbers(int enabled) {
  uniqueNumbers = enabled != 0;
  if (uniqueNumbers) {
    initUniqueNumbersArray();
  } else {
    uniquePool.clear();
    uniqueIndex = 0;
  }
}

void ZrvRandom::initUniqueNumbersArray() {
  uniquePool.clear();
  uniqueIndex = 0;
  const float low = std::round(min);
  const float high = std::round(max);
  if (std::isnan(low) || std::isnan(high)) return;
  const std::int32_t first = toInt32(low);
  // Computed in 64 bits: bounds of ±1e10 saturate to the 32-bit limits, whose difference of
  // 4294967295 would overflow an int32. The next line then rejects it as too wide.
  const std::int64_t span = static_cast<std::int64_t>(toInt32(high)) - first;
  if (span < 0 || span >= std::numeric_limits<std::int32_t>::max()) return;
  uniquePool.resize(static_cast<std::size_t>(span) + 1);
  std::iota(uniquePool.begin(), uniquePool.end(), first);
  std::shuffle(uniquePool.begin(), uniquePool.end(), generator);
}

void ZrvRandom::initLua(lua_State* L) {
  if (!L) return;
  // `random` is registered as a property, so each read of `r.random` in Lua calls getRandomLua and
  // takes a new number.
  LuaClass<ZrvRandom>(L, "ZrvRandom")
      .constructors<ZrvRandom(), ZrvRandom(unsigned)>()
      .readOnly("random", &ZrvRandom::getRandomLua)
      .property("seed", &ZrvRandom::getSeed, &ZrvRandom::setSeedFromNumber)
      .property("min", &ZrvRandom::getMin, &ZrvRandom::setMin)
      .property("max", &ZrvRandom::getMax, &ZrvRandom::setMax)
      .property("integerNumbers", &ZrvRandom::getIntegerNumbers, &ZrvRandom::setIntegerNumbers)
      .property("uniqueNumbers", &ZrvRandom::getUniqueNumbers, &ZrvRandom::setUniqueNumbers);
}

}  // namespace Zorvane3D
