/*
 * Registers on-ready actions from Lua and from native code, runs them by hand and reads the
 * outcome back through Lua globals, the pending list and the log. The callback test passes a Lua
 * table through callScriptCallback in the same way.
 */
#include "engine/core/TimedEngineFixture.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using OnReadyTest = TimedEngineTest;
using CallbackTest = TimedEngineTest;

}  // namespace

// pcall's first result is false when the call raised an error, so a refusal is an error in the
// calling script, not a silent skip.
TEST_F(OnReadyTest, registerOnReadyRefusesNonFunctions) {
  for (const std::string argument : {"nil", "42", "{}", "'f'"}) {
    SCOPED_TRACE(argument);
    EXPECT_EQ(eval("pcall(engine.registerOnReady, " + argument + ")"), "false");
  }
  EXPECT_TRUE(engine->onReadyActions.empty());
}

TEST_F(OnReadyTest, registerOnReadyAcceptsCallableTables) {
  run("calls = 0; engine.registerOnReady(setmetatable({}, {__call = function() calls = calls + 1 end}))");
  engine->runOnReadyActions();
  EXPECT_EQ(eval("calls"), "1");
}

// Native callers get no error for an empty reference, unlike scripts passing nil.
TEST_F(OnReadyTest, nilFromNativeCodeIsIgnored) {
  engine->registerOnReady(LuaFunction());
  EXPECT_TRUE(engine->onReadyActions.empty());
}

// The second run must find an empty list; otherwise the text would be "abab".
TEST_F(OnReadyTest, actionsRunOnceInRegistrationOrder) {
  run("order = ''; engine.registerOnReady(function() order = order .. 'a' end);"
      " engine.registerOnReady(function() order = order .. 'b' end)");
  engine->runOnReadyActions();
  engine->runOnReadyActions();
  EXPECT_EQ(eval("order"), "ab");
}

TEST_F(OnReadyTest, failingActionIsLoggedCriticalAndNextStillRuns) {
  run("engine.registerOnReady(function() error('boom') end); engine.registerOnReady(function() second = true end)");
  engine->runOnReadyActions();
  EXPECT_EQ(eval("second"), "true");
  EXPECT_EQ(logCount("Error in OnReady action: "), 1);
  EXPECT_EQ(logCount("boom"), 1);
  EXPECT_EQ(logCount("stack traceback"), 1);
}

// The inner action lands in the list already emptied by the first run, hence one entry pending and
// a count still at 0.
TEST_F(OnReadyTest, actionRegisteredByAnActionWaitsForTheNextLoad) {
  run("count = 0; engine.registerOnReady(function()"
      " engine.registerOnReady(function() count = count + 1 end) end)");
  engine->runOnReadyActions();
  EXPECT_EQ(eval("count"), "0");
  EXPECT_EQ(engine->onReadyActions.size(), 1u);
  engine->runOnReadyActions();
  EXPECT_EQ(eval("count"), "1");
}

// The final run must be harmless with nothing pending.
TEST_F(OnReadyTest, luaStateResetDropsPendingActions) {
  run("engine.registerOnReady(function() end)");
  engine->resetLuaState();
  EXPECT_TRUE(engine->onReadyActions.empty());
  engine->runOnReadyActions();
}

// Lua compares tables by identity, so "seen == t" proves that the callback got the very table and
// no copy.
TEST_F(CallbackTest, callbackGetsItsTableAndErrorsAreLoggedWithContext) {
  run("t = {}; function ok(arg) seen = arg end; function bad() error('kaput') end");
  const LuaTable globals = LuaTable::globals(engine->getLua());
  const auto table = globals.get<LuaTable>("t");
  engine->callScriptCallback(globals.get<LuaFunction>("ok"), table, "timeout");
  EXPECT_EQ(eval("seen == t"), "true");
  engine->callScriptCallback(globals.get<LuaFunction>("bad"), table, "animation onComplete");
  EXPECT_EQ(logCount("⚠️ Lua Error (animation onComplete): "), 1);
  EXPECT_EQ(logCount("kaput"), 1);
}
