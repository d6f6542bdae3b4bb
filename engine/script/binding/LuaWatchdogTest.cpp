#include "engine/script/binding/LuaWatchdog.h"

#include "engine/script/binding/LuaBinding.h"
#include "utils/core/ZrvStopSignal.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <chrono>
#include <string>

using namespace Zorvane3D;

namespace {

class LuaWatchdogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = LuaWatchdog::limits();
    LuaWatchdog::Limits limits;
    limits.step = std::chrono::milliseconds(300);
    limits.memoryBytes = 16u << 20;
    LuaWatchdog::setLimits(limits);
    state = LuaWatchdog::gameState();
    LuaState::openLibraries(state, {LuaLibrary::Base, LuaLibrary::Coroutine, LuaLibrary::String, LuaLibrary::Table});
    LuaWatchdog::beginFrameStep();
  }
  void TearDown() override {
    ZrvStopSignal::clearForTest();
    LuaWatchdog::setLimits(saved);
  }
  LuaCallResult run(const std::string& code) {
    LuaWatchdog::beginFrameStep();
    return LuaState::run(state, code, "=game");
  }

  LuaWatchdog::Limits saved;
  LuaState state;
};

TEST_F(LuaWatchdogTest, aChunkThatNeverYieldsIsStoppedAtTheLimitAndTheStateGoesOn) {
  const struct {
    const char* what;
    const char* code;
  } cases[] = {
      {"a plain loop", "local n = 0 while true do n = n + 1 end"},
      {"a loop that catches the error", "while true do pcall(function() while true do end end) end"},
      {"a coroutine resumed from the chunk", "local c = coroutine.create(function() while true do end end) "
                                             "local ok, e = coroutine.resume(c) error(e, 0)"},
      {"a loop inside a metamethod", "local t = setmetatable({}, {__index = function() while true do end end}) "
                                     "return t.x"},
  };
  for (const auto& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    const LuaCallResult result = run(c.code);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(result) << c.what;
    EXPECT_NE(result.error.find(LuaWatchdog::timeLimitMessage()), std::string::npos) << c.what << ": " << result.error;
    EXPECT_GE(took, std::chrono::milliseconds(300)) << c.what;
    EXPECT_LT(took, std::chrono::seconds(20)) << c.what;
    // The next frame step's Lua runs as before.
    const LuaCallResult next = run("local n = 0 for i = 1, 100000 do n = n + i end return n");
    ASSERT_TRUE(next) << c.what << ": " << next.error;
    EXPECT_EQ(next.values[0].as<double>(), 5000050000.0) << c.what;
  }
  EXPECT_EQ(LuaWatchdog::timeLimitMessage(),
            "script stopped: it ran longer than the script time limit of 0.3 s in one frame without yielding");
}

TEST_F(LuaWatchdogTest, theBudgetIsTheFrameStepsWholeLuaTime) {
  // Two entries of the same step share it: the second is stopped at once.
  LuaWatchdog::Limits limits = LuaWatchdog::limits();
  limits.step = std::chrono::milliseconds(1500);
  LuaWatchdog::setLimits(limits);
  LuaWatchdog::beginFrameStep();
  ASSERT_FALSE(LuaState::run(state, "while true do end", "=first"));
  const auto started = std::chrono::steady_clock::now();
  ASSERT_FALSE(LuaState::run(state, "while true do end", "=second"));
  EXPECT_LT(std::chrono::steady_clock::now() - started, limits.step) << "the step's budget was already spent";
}

TEST_F(LuaWatchdogTest, aStopSignalStopsEveryChunkAtOnce) {
  ZrvStopSignal::request();
  const LuaCallResult result = run("while true do end");
  ASSERT_FALSE(result);
  EXPECT_NE(result.error.find(LuaWatchdog::kClosingMessage), std::string::npos) << result.error;
}

TEST_F(LuaWatchdogTest, theMemoryLimitFailsTheScriptNotTheProgram) {
  // Only the memory may stop this one, however busy the machine.
  LuaWatchdog::Limits limits = LuaWatchdog::limits();
  limits.step = std::chrono::minutes(10);
  LuaWatchdog::setLimits(limits);
  const LuaCallResult result = run("local t = {} for i = 1, 1e8 do t[i] = string.rep('x', 64) .. i end");
  ASSERT_FALSE(result);
  EXPECT_NE(result.error.find("not enough memory"), std::string::npos) << result.error;
  EXPECT_LE(state.memoryInUse(), (16u << 20) + (1u << 20));
  // The garbage goes and the state works again.
  lua_gc(state, LUA_GCCOLLECT);
  const LuaCallResult next = run("return #string.rep('y', 1000)");
  ASSERT_TRUE(next) << next.error;
  EXPECT_EQ(next.values[0].as<double>(), 1000.0);
}

TEST(LuaWatchdogLimits, theEnvironmentSetsBothLimitsAndBadValuesAreIgnored) {
  const struct {
    const char* time;
    const char* memory;
    long long ms;
    std::size_t bytes;
  } cases[] = {
      {nullptr, nullptr, 5000, std::size_t{1} << 30},
      {"2.5", "64M", 2500, std::size_t{64} << 20},
      {"0", "0", 5000, std::size_t{1} << 30},
      {"soon", "1T", 5000, std::size_t{1} << 30},
      {"1", "4096", 1000, 4096},
  };
  for (const auto& c : cases) {
    if (c.time) setenv("ZRV_SCRIPT_TIME_LIMIT", c.time, 1); else unsetenv("ZRV_SCRIPT_TIME_LIMIT");
    if (c.memory) setenv("ZRV_SCRIPT_MEMORY_LIMIT", c.memory, 1); else unsetenv("ZRV_SCRIPT_MEMORY_LIMIT");
    const LuaWatchdog::Limits limits = LuaWatchdog::limitsFromEnvironment();
    EXPECT_EQ(limits.step.count(), c.ms) << (c.time ? c.time : "-");
    EXPECT_EQ(limits.memoryBytes, c.bytes) << (c.memory ? c.memory : "-");
  }
  unsetenv("ZRV_SCRIPT_TIME_LIMIT");
  unsetenv("ZRV_SCRIPT_MEMORY_LIMIT");
}

}  // namespace
