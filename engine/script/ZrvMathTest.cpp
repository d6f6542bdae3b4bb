/*
 * Exercises the math library through Lua chunks, as a game script would use it. The fixture opens
 * the standard libraries and then installs the engine's table over Lua's own, so the tests see the
 * replacement and not a mixture. Most checks are Lua expressions that evaluate to true; the others
 * look at result types, the range of random, argument errors and a null state.
 */
#include "engine/script/ZrvMath.h"

#include "engine/script/binding/LuaBinding.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zorvane3D;

namespace {

class ZrvMathTest : public ::testing::Test {
 protected:
  ZrvMathTest() {
    // Lua's own math library is opened first on purpose: the later checks that math.fmod or
    // math.type is nil hold only if initLua replaces the whole table instead of adding to it.
    LuaState::openLibraries(lua, {LuaLibrary::Base, LuaLibrary::Math, LuaLibrary::String});
    ZrvMath::initLua(lua);
  }

  LuaCallResult run(const std::string& code) { return LuaState::run(lua, code); }

  LuaState lua;
};

// Each expression is run as its own chunk and compared exactly, without a tolerance. The `v ~= v`
// functions detect NaN, the one value unequal to itself. The line `-7 % 3 == 2` records that Lua's
// operator follows the sign of the divisor, unlike math.mod, which gives -1.
TEST_F(ZrvMathTest, luaExpressionsHold) {
  for (const char* expression : {
           "math.sin(90) == 1",
           "math.cos(180) == -1",
           "math.sin(30) == 0.5",
           "sin(30) == 0.5",
           "sin == math.sin and cos == math.cos",
           "math.asin(1) == 1.5707963705062866",
           "math.atan2(1, 0) == math.asin(1)",
           "tostring(math.floor(2.5)) == '2.0'",
           "math.floor(-2.5) == -3 and math.ceil(-2.5) == -2 and math.ceil(2.1) == 3",
           "math.floor(1e10) == 1e10 and math.floor(math.huge) == math.huge",
           "math.round(2.5) == 3 and math.round(-2.5) == -3",
           "math.div(1, 0) == 0 and math.mod(1, 0) == 0",
           "math.div(7, 2) == 3.5 and math.mul(3, 4) == 12",
           "math.mod(-7, 3) == -1",
           "-7 % 3 == 2",
           "(function() local v = math.min(0/0, 1) return v ~= v end)()",
           "math.min(1, 0/0) == 1 and math.max(1, 0/0) == 1",
           "math.min(2, 1) == 1 and math.max(2, 1) == 2",
           "math.abs(-3) == 3 and math.sqrt(16) == 4 and math.pow(2, 10) == 1024",
           "(function() local v = math.sqrt(-1) return v ~= v end)()",
           "math.exp(0) == 1 and math.log(1) == 0 and math.log10(1000) == 3",
           "math.distance(1, 1, 1, 4, 5, 1) == 5",
           "math.angleBetween(1, 0, 0, 0, 1, 0) == math.pi / 2",
           "math.angleBetween(0, 2, 0, 0, 5, 0) == 0",
           "math.angleBetween(1, 0, 0, -1, 0, 0) == math.pi",
           "math.angleBetween(0, 0, 0, 0, 0, 0) == math.pi / 2",
           "math.pi == 3.1415927410125732 and math.PI == math.pi",
           "math.e == 2.7182817459106445 and math.E == math.e",
           "math.huge == 1/0",
           "math.maxinteger == nil and math.tointeger == nil and math.type == nil",
           "math.fmod == nil and math.randomseed == nil",
       }) {
    LuaCallResult result = run(std::string("return ") + expression);
    // Stops the test on a chunk that fails, before its first value is read.
    ASSERT_TRUE(result.ok) << expression << ": " << result.error;
    EXPECT_TRUE(result.values[0].as<bool>()) << expression;
  }
}

// Whole results must still carry Lua's float subtype: math.abs(-3) is 3.0, not the integer 3,
// which a value comparison alone would not reveal.
TEST_F(ZrvMathTest, resultsAreAlwaysFloats) {
  for (const char* expression : {"math.abs(-3)", "math.floor(2)", "math.mul(2, 3)", "math.pi"}) {
    LuaCallResult result = run(std::string("return ") + expression);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.values[0].type(), LuaType::Float) << expression;
  }
}

TEST_F(ZrvMathTest, randomIgnoresArgumentsAndStaysBelowOne) {
  // With Lua's standard library these arguments would ask for whole numbers from 1 to 10, and the
  // first draw would already fail the `v >= 1` check.
  LuaCallResult result = run("for i = 1, 1000 do local v = math.random(1, 10)\n"
                             "  if v < 0 or v >= 1 then return false end end return true");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(result.values[0].as<bool>());
}

TEST_F(ZrvMathTest, argumentsMustBeNumbers) {
  // Covers a numeric string, which is not converted, then absent arguments, an explicit nil and a
  // table. Arguments beyond the expected ones are accepted, as the last check shows.
  for (const char* code : {"math.sin('90')", "math.sin()", "math.pow(2)", "math.min(1, nil)",
                           "math.distance(1, 2, 3, 4, 5, {})"}) {
    LuaCallResult result = run(code);
    EXPECT_FALSE(result.ok) << code;
    EXPECT_NE(result.error.find("bad argument #"), std::string::npos) << result.error;
  }
  EXPECT_TRUE(run("return math.sin(90, 'surplus')").ok);
}

TEST_F(ZrvMathTest, aNullStateIsIgnoredAndTheLibraryOfAStateStays) {
  // The fixture has already set up its state, so this call must return without effect; the values
  // below show that the library installed earlier still works.
  ZrvMath::initLua(nullptr);
  const LuaCallResult result = run("return math.sin(90), sin(30), math.round(2.5)");
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(result.values.size(), 3u);
  EXPECT_EQ(result.values[0].as<double>(), 1.0);
  EXPECT_EQ(result.values[1].as<double>(), 0.5);
  EXPECT_EQ(result.values[2].as<double>(), 3.0);
}

}  // namespace
