/*
 * Checks ZrvRandom mostly through Lua chunks that create an object, set its properties and return
 * what they read. The fixture's helpers run a chunk that must succeed or one that must fail, and
 * the tests inspect the values or the message. Distribution tests use fixed seeds with statistical
 * bounds; the others cover seeding, the pool of unique mode, type checks on assignment and sharing
 * one object between C++ and Lua.
 */
#include "engine/script/ZrvRandom.h"

#include "engine/script/binding/LuaBinding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Zorvane3D;

namespace {

// Gives every test a fresh Lua state with the class registered. Globals a chunk sets, such as `r`,
// last until the end of that test and are visible to its later chunks.
class ZrvRandomTest : public ::testing::Test {
 protected:
  ZrvRandomTest() {
    LuaState::openLibraries(lua, {LuaLibrary::Base});
    ZrvRandom::initLua(lua);
  }

  // The values a chunk returns.
  std::vector<LuaValue> run(const std::string& code) {
    LuaCallResult result = LuaState::run(lua, code);
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and cannot
    // be used in a function that returns one. The test goes on after a failure.
    EXPECT_TRUE(result.ok) << code << ": " << result.error;
    return result.values;
  }

  // The counterpart for chunks that must fail: success is itself reported as a test failure, and
  // the message is returned for matching.
  std::string errorOf(const std::string& code) {
    LuaCallResult result = LuaState::run(lua, code);
    EXPECT_FALSE(result.ok) << code;
    return result.error;
  }

  LuaState lua;
};

// Converts to double so that whole sequences can be compared with one assertion, whether the Lua
// values are integers or floats.
std::vector<double> numbers(const std::vector<LuaValue>& values) {
  std::vector<double> result;
  for (const LuaValue& value : values) result.push_back(value.as<double>());
  return result;
}

TEST_F(ZrvRandomTest, equalSeedsGiveEqualSequences) {
  const char* reads = "return r.random, r.random, r.random, r.random, r.random";
  const std::vector<double> first = numbers(run(std::string("r = ZrvRandom.new(42); ") + reads));
  const std::vector<double> second = numbers(run(std::string("r = ZrvRandom.new(42); ") + reads));
  EXPECT_EQ(first, second);
  // The default constructor delegates to seed 0, so both objects must produce the same five
  // numbers. The next check guards against a generator that ignores its seed.
  EXPECT_EQ(numbers(run(std::string("r = ZrvRandom.new(); ") + reads)),
            numbers(run(std::string("r = ZrvRandom.new(0); ") + reads)));
  EXPECT_NE(first, numbers(run(std::string("r = ZrvRandom.new(43); ") + reads)));
}

TEST_F(ZrvRandomTest, assigningTheSameSeedRestartsTheSequence) {
  // Takes two draws, assigns the same seed and draws twice more. The second pair must match the
  // first, which fails if the setter merely stores the number without reseeding the generator.
  const auto values = numbers(run(
      "local r = ZrvRandom.new(); r.seed = 7; local a, b = r.random, r.random\n"
      "r.seed = 7; return a, b, r.random, r.random, r.seed"));
  EXPECT_EQ(values[0], values[2]);
  EXPECT_EQ(values[1], values[3]);
  EXPECT_EQ(values[4], 7);
}

// The seed is fixed, so the outcome never varies; the bounds are still
// several standard errors wide, so another seed would pass as well.
TEST_F(ZrvRandomTest, floatReadsSpreadEvenlyOverMinUpToMax) {
  const struct {
    const char* setup;
    double min;
    double max;
  } cases[] = {
      {"", 0.0, 1.0},
      {"r.min = -3; r.max = 5", -3.0, 5.0},
      {"r.min = 100; r.max = 100.5", 100.0, 100.5},
  };
  constexpr int kReads = 10000;
  for (const auto& row : cases) {
    // The loop runs inside Lua and returns one table, so a single chunk delivers all the reads of
    // a row.
    const auto values = run(std::string("local r = ZrvRandom.new(3); ") + row.setup +
                            "\nlocal t = {} for i = 1, " + std::to_string(kReads) + " do t[i] = r.random end return t");
    ASSERT_EQ(values.size(), 1u);
    LuaTable reads = values[0].as<LuaTable>();
    const double width = row.max - row.min;
    const double middle = (row.min + row.max) / 2;
    double lowest = row.max;
    double highest = row.min;
    double sum = 0;
    double squares = 0;
    for (int i = 1; i <= kReads; ++i) {
      const LuaValue read = reads.get(i);
      ASSERT_EQ(read.type(), LuaType::Float) << row.setup;
      const double value = read.as<double>();
      ASSERT_GE(value, row.min) << row.setup;
      ASSERT_LT(value, row.max) << row.setup;
      lowest = std::min(lowest, value);
      highest = std::max(highest, value);
      // Sums deviations from the middle instead of raw values, which keeps the sums small for a
      // range such as 100 to 100.5 and lets the mean be tested against 0.
      sum += value - middle;
      squares += (value - middle) * (value - middle);
    }
    // With 10000 even draws, the chance that none falls in the lowest hundredth of the range is
    // 0.99^10000, which is practically zero.
    EXPECT_LT(lowest - row.min, 0.01 * width) << row.setup;
    EXPECT_LT(row.max - highest, 0.01 * width) << row.setup;
    const double offset = sum / kReads;
    // A uniform distribution has a standard deviation of width / sqrt(12), about 0.289 widths. The
    // mean of 10000 reads then has a standard error near 0.0029 widths, so the tolerance of 0.02
    // is about seven of them.
    EXPECT_NEAR(offset, 0.0, 0.02 * width) << row.setup << ": mean";
    EXPECT_NEAR(std::sqrt(squares / kReads - offset * offset), width / std::sqrt(12.0), 0.02 * width)
        << row.setup << ": standard deviation";
  }
}

// Rounding gives the two ends half a unit each, the values between a whole one.
TEST_F(ZrvRandomTest, wholeNumbersAreRoundedHalvesAwayAndReachTheTop) {
  constexpr int kReads = 6000;
  const auto values = run("local r = ZrvRandom.new(5); r.min = 1; r.max = 6; r.integerNumbers = 1\n"
                          "local t = {} for i = 1, " + std::to_string(kReads) + " do t[i] = r.random end\n"
                          "return t, r.integerNumbers");
  EXPECT_TRUE(values[1].as<bool>());
  LuaTable reads = values[0].as<LuaTable>();
  // Keyed by the value drawn, so a number outside 1 to 6 would appear as an extra key and fail the
  // set comparison below.
  std::map<LuaInteger, int> counts;
  for (int i = 1; i <= kReads; ++i) {
    const LuaValue read = reads.get(i);
    ASSERT_EQ(read.type(), LuaType::Integer);
    ++counts[read.as<LuaInteger>()];
  }
  std::set<LuaInteger> seen;
  for (const auto& [value, count] : counts) seen.insert(value);
  EXPECT_EQ(seen, (std::set<LuaInteger>{1, 2, 3, 4, 5, 6}));
  for (const auto& [value, count] : counts) {
    // The range 1 to 6 is 5 wide. Only 1 to 1.5 rounds to 1, a share of 0.5 / 5 = 0.1 or 600
    // reads; 2 collects 1.5 to 2.5, a share of 0.2 or 1200 reads. The tolerance is 15 percent, so
    // 90 and 180 reads.
    const double expected = (value == 1 || value == 6 ? 0.1 : 0.2) * kReads;
    EXPECT_NEAR(count, expected, 0.15 * expected) << value;
  }
}

TEST_F(ZrvRandomTest, aUniquePoolDealsEveryNumberOnceThenRepeats) {
  // The pool holds 1, 2 and 3, so six reads are two full rounds. Unique mode is switched on last,
  // which means the pool is built once, from the final bounds.
  const auto values = run("local r = ZrvRandom.new(9); r.min = 1; r.max = 3; r.uniqueNumbers = 1\n"
                          "return r.random, r.random, r.random, r.random, r.random, r.random");
  ASSERT_EQ(values.size(), 6u);
  std::set<LuaInteger> firstRound;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(values[i].type(), LuaType::Integer);
    firstRound.insert(values[i].as<LuaInteger>());
    // Compares position by position: the second round must repeat the order as well as the set.
    EXPECT_EQ(values[i + 3].as<LuaInteger>(), values[i].as<LuaInteger>());
  }
  EXPECT_EQ(firstRound, (std::set<LuaInteger>{1, 2, 3}));
}

TEST_F(ZrvRandomTest, poolBoundsAreRounded) {
  ZrvRandom random(1);
  random.setMin(1.5f);
  random.setMax(3.4f);
  random.setUniqueNumbers(1);
  // 1.5 rounds away from zero to 2 and 3.4 rounds down to 3, which leaves a pool of two. The third
  // read repeats the first and the set absorbs it.
  std::set<float> dealt{random.getRandom(), random.getRandom(), random.getRandom()};
  EXPECT_EQ(dealt, (std::set<float>{2.0f, 3.0f}));
}

// The first three rows have max below min, and the last has a range too wide for the pool. The
// type follows integerNumbers, and -2.5 comes back as -2 because the minimum is truncated, not
// rounded.
TEST_F(ZrvRandomTest, anEmptyPoolGivesTheMinimum) {
  const struct {
    const char* setup;
    LuaType type;
    double value;
  } cases[] = {
      {"r.min = 5; r.max = 2", LuaType::Float, 5},
      {"r.min = 5; r.max = 2; r.integerNumbers = 1", LuaType::Integer, 5},
      {"r.min = -2.5; r.max = -4; r.integerNumbers = 1", LuaType::Integer, -2},
      {"r.min = -1e10; r.max = 1e10", LuaType::Float, -1e10},
  };
  for (const auto& row : cases) {
    // Unique mode is on before the bounds change, so the pool of the default range, 0 and 1,
    // already exists. The setters must empty it, or the reads would still deal from it.
    const auto values = run(std::string("local r = ZrvRandom.new(); r.uniqueNumbers = 1; ") +
                            row.setup + "; return r.random, r.random");
    for (const LuaValue& value : values) {
      EXPECT_EQ(value.type(), row.type) << row.setup;
      EXPECT_FLOAT_EQ(static_cast<float>(value.as<double>()), static_cast<float>(row.value))
          << row.setup;
    }
  }
}

TEST_F(ZrvRandomTest, leavingUniqueModeDrawsAgain) {
  const auto values = run("local r = ZrvRandom.new(); r.min = 10; r.max = 12; r.uniqueNumbers = 1\n"
                          "r.uniqueNumbers = 0; return r.random, r.uniqueNumbers");
  // A dealt number would be an integer, so the float type shows that the read no longer comes from
  // the pool.
  EXPECT_EQ(values[0].type(), LuaType::Float);
  EXPECT_FALSE(values[1].as<bool>());
}

// Each fragment names the property or constructor, so an unrelated error cannot satisfy the check.
// `ZrvRandom.new(1.5)` is refused although `seed = 1.5` would be accepted: the constructor takes
// an unsigned, the property any number.
TEST_F(ZrvRandomTest, assignmentsAreTypeChecked) {
  const struct {
    const char* code;
    const char* fragment;
  } cases[] = {
      {"ZrvRandom.new().integerNumbers = 'yes'", "'ZrvRandom.integerNumbers'"},
      {"ZrvRandom.new().uniqueNumbers = 1.0", "'ZrvRandom.uniqueNumbers'"},
      {"ZrvRandom.new().seed = 'seven'", "'ZrvRandom.seed'"},
      {"ZrvRandom.new().min = '1'", "'ZrvRandom.min'"},
      {"ZrvRandom.new().random = 1", "property 'ZrvRandom.random' is read-only"},
      {"ZrvRandom.new(1.5)", "no form of 'ZrvRandom.new' takes (float)"},
  };
  for (const auto& row : cases) {
    EXPECT_NE(errorOf(row.code).find(row.fragment), std::string::npos) << row.code;
  }
  // The matching success case: a whole number such as 4 is accepted for a float property.
  EXPECT_FLOAT_EQ(static_cast<float>(run("local r = ZrvRandom.new(); r.max = 4; return r.max")[0]
                                         .as<double>()),
                  4.0f);
  // A flag also takes true and false, as a checkbox gives them.
  EXPECT_TRUE(run("local r = ZrvRandom.new(); r.integerNumbers = true; return r.integerNumbers")[0].as<bool>());
  // Sets true first, so that false has to clear the flag; starting from the default, an ignored
  // assignment would pass unnoticed.
  EXPECT_FALSE(
      run("local r = ZrvRandom.new(); r.integerNumbers = true; r.integerNumbers = false; return r.integerNumbers")[0]
          .as<bool>());
}

// 4294967301 is 2^32 + 5 and wraps to 5, and 2^53 is a multiple of 2^32 and wraps to 0. The
// fractional rows show truncation before wrapping: -2.9 becomes -2, then 4294967294. NaN and both
// infinities give 0.
TEST_F(ZrvRandomTest, anyNumberSeedsTruncatedAndWrappedToThirtyTwoBits) {
  const struct {
    const char* seed;
    unsigned expected;
  } cases[] = {{"42", 42u},         {"1.0", 1u},         {"2.9", 2u},          {"-2.9", 4294967294u},
               {"-1", 4294967295u}, {"-5", 4294967291u}, {"4294967301", 5u},   {"2^53", 0u},
               {"0/0", 0u},         {"1/0", 0u},        {"-1/0", 0u}};
  for (const auto& row : cases) {
    const auto values = run(std::string("local r = ZrvRandom.new(); r.seed = ") + row.seed + "; return r.seed");
    EXPECT_EQ(values[0].as<double>(), static_cast<double>(row.expected)) << row.seed;
  }
  // A wrapped seed is the same seed: the same draws follow.
  const auto draws = run(
      "local a, b = ZrvRandom.new(), ZrvRandom.new(); a.seed = -5; b.seed = 4294967291\n"
      "return a.random == b.random and a.random == b.random");
  EXPECT_TRUE(draws[0].as<bool>());
}

TEST_F(ZrvRandomTest, theEnginesSharedInstanceIsTheSameObjectForLua) {
  // Lua receives the shared pointer, not a new object. The assignment in the chunk must therefore
  // show up through the C++ pointer; a copy would leave its seed at 0.
  auto shared = std::make_shared<ZrvRandom>(0u);
  LuaTable::globals(lua).set("random", shared);
  run("random.seed = 11");
  EXPECT_EQ(shared->getSeed(), 11u);
}

}  // namespace
