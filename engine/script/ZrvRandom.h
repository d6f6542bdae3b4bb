#pragma once

#include <cstdint>
#include <random>
#include <vector>

struct lua_State;

namespace Zorvane3D {

class LuaValue;

// The games' random number source: a seeded MT19937 drawing floats in
// [min, max), optionally rounded to whole numbers, or, in unique mode,
// dealing every whole number of the range once in shuffled order before
// repeating the same order. Lua type "ZrvRandom"; the engine publishes one
// shared instance as the global `random`.
class ZrvRandom {
 public:
  ZrvRandom();
  explicit ZrvRandom(unsigned seed);

  float getRandom();
  // As getRandom, but a Lua integer where whole numbers are drawn or dealt.
  LuaValue getRandomLua(lua_State* L);

  void setSeed(unsigned seed);
  // Lua's `random.seed = n`: any number, truncated towards zero and wrapped
  // modulo 2^32 (so -1 is 4294967295); not a number or infinite gives 0.
  void setSeedFromNumber(double value);
  unsigned getSeed() const { return seed; }
  void setMin(float value);
  float getMin() const { return min; }
  void setMax(float value);
  float getMax() const { return max; }
  void setIntegerNumbers(int enabled);
  bool getIntegerNumbers() const { return integerNumbers; }
  void setUniqueNumbers(int enabled);
  bool getUniqueNumbers() const { return uniqueNumbers; }

  // Refills the pool with round(min)..round(max), shuffled by this
  // generator; an inverted or too wide range leaves it empty.
  void initUniqueNumbersArray();

  static void initLua(lua_State* L);

 private:
  float drawInRange();
  // The next pooled value; the pool must not be empty.
  std::int32_t deal();

  std::mt19937 generator;
  unsigned seed;
  float min = 0.0f;
  float max = 1.0f;
  bool integerNumbers = false;
  bool uniqueNumbers = false;
  std::vector<std::int32_t> uniquePool;
  std::uint64_t uniqueIndex = 0;
};

}  // namespace Zorvane3D
