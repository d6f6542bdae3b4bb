/*
 * Checks the engine's one-shot time-outs and periodic timers against a clock that moves only when
 * a test advances it. A time-out is armed from Lua, the clock is advanced, and a call to
 * `handleTimeouts` then fires whatever is due, so nothing happens between those calls. Results are
 * read back from Lua globals, from the engine's own lists and from the log.
 */
#include "engine/core/TimedEngineFixture.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;

namespace {

class TimeoutTest : public TimedEngineTest {
 protected:
  // Arms a time-out whose event counts its calls in the global `fired`.
  void arm(const std::string& seconds, const std::string& name = "t") {
    // `seconds` is pasted in as Lua source, so expressions such as 0/0 work. Each table also keeps
    // its own count, which tells two time-outs apart, and arming the same name again replaces the
    // table.
    run(name + " = {fired = 0}; function " + name + ".event(self) self.fired = self.fired + 1; fired = fired + 1 end;"
        " engine.setTimeOut(" + name + ", " + seconds + ")");
  }
  void SetUp() override {
    TimedEngineTest::SetUp();
    // The events add to `fired`, so it must be a number before the first one runs.
    run("fired = 0");
  }
};

}  // namespace

TEST_F(TimeoutTest, timeOutIsIgnoredUnlessAGameRuns) {
  arm("0");
  EXPECT_TRUE(engine->timeouts.empty());
  // Starting a game afterwards does not bring the time-out back, as it was dropped when set rather
  // than parked.
  play();
  engine->handleTimeouts();
  EXPECT_EQ(eval("fired"), "0");
}

TEST_F(TimeoutTest, timeOutFiresOnceWithItsTableWhenDue) {
  play();
  run("t = {}; function t.event(self) seen = self end; engine.setTimeOut(t, 0.5)");
  engine->advance(499ms);
  engine->handleTimeouts();
  EXPECT_EQ(eval("seen"), "nil");
  // The clock now stands exactly at the due time, 500 ms, and that counts as due.
  engine->advance(1ms);
  engine->handleTimeouts();
  EXPECT_EQ(eval("seen == t"), "true");
  EXPECT_TRUE(engine->timeouts.empty());
}

TEST_F(TimeoutTest, delayIsCountedInWholeMilliseconds) {
  struct Case {
    const char* seconds;
    std::chrono::milliseconds notYet;  // negative: due at once
    std::chrono::milliseconds due;
  };
  // Fractions of a millisecond are cut off: 0.0015 s is 1.5 ms and becomes 1 ms. A negative delay
  // gives a due time already past, and 0/0 is NaN, which counts as no delay.
  const Case cases[] = {
      {"0", -1ms, 0ms},
      {"-3", -1ms, 0ms},
      {"0.0015", 0ms, 1ms},
      {"0.25", 249ms, 250ms},
      {"2", 1999ms, 2000ms},
      {"0/0", -1ms, 0ms},
  };
  play();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    run("fired = 0");
    arm(c.seconds);
    if (c.notYet >= 0ms) {
      engine->advance(c.notYet);
      engine->handleTimeouts();
      EXPECT_EQ(eval("fired"), "0");
      // Only the remainder is added, for example 250 - 249 = 1 ms, so the firing is pinned to a
      // single millisecond.
      engine->advance(c.due - c.notYet);
    } else {
      engine->advance(c.due);
    }
    engine->handleTimeouts();
    EXPECT_EQ(eval("fired"), "1");
    EXPECT_TRUE(engine->timeouts.empty());
  }
}

TEST_F(TimeoutTest, hugeDelayNeverWrapsAroundTheClock) {
  play();
  arm("1e30");
  arm("-1e30", "u");
  // Both delays are clamped to 100 years of 365 days, one ahead and one back. After 50 such years
  // the first is still waiting and the second is long due.
  engine->advance(24h * 365 * 50);
  engine->handleTimeouts();
  EXPECT_EQ(eval("t.fired"), "0");
  EXPECT_EQ(eval("u.fired"), "1");
}

TEST_F(TimeoutTest, timeOutSetFromATimeOutWaitsForTheNextPass) {
  play();
  run("inner = {event = function() fired = fired + 1 end};"
      "outer = {event = function() engine.setTimeOut(inner, 0) end};"
      "engine.setTimeOut(outer, 0)");
  // While the pass runs, `inner` is parked in a separate list and joins `timeouts` only at the
  // end. Otherwise a time-out that re-arms itself with no delay would keep the pass going forever.
  engine->handleTimeouts();
  EXPECT_EQ(eval("fired"), "0");
  ASSERT_EQ(engine->timeouts.size(), 1u);
  engine->handleTimeouts();
  EXPECT_EQ(eval("fired"), "1");
}

TEST_F(TimeoutTest, timeOutSetWhileLoadingCountsFromTheFirstFrameOfPlay) {
  engine->setGameState(true, false, Starting);
  arm("1");
  engine->advance(5s);
  engine->handleTimeouts();  // still loading: nothing happens
  EXPECT_EQ(eval("fired"), "0");
  play();
  // This first pass after loading restarts the delay from the present moment, so the 5 s spent
  // loading do not count and the event is due 1000 ms from here.
  engine->handleTimeouts();
  EXPECT_EQ(eval("fired"), "0");
  engine->advance(999ms);
  engine->handleTimeouts();
  EXPECT_EQ(eval("fired"), "0");
  engine->advance(1ms);
  engine->handleTimeouts();
  EXPECT_EQ(eval("fired"), "1");
}

TEST_F(TimeoutTest, timeOutsFireWhilePausedButNotInEditMode) {
  play();
  arm("0.1");
  engine->setGameState(true, true, Paused);
  engine->advance(100ms);
  engine->handleTimeouts();
  EXPECT_EQ(eval("fired"), "1");

  play();
  arm("0.1");
  engine->setGameState(false, false, Stopped);
  engine->advance(100ms);
  engine->handleTimeouts();
  // `fired` still holds the 1 from the paused half; the second time-out was not run.
  EXPECT_EQ(eval("fired"), "1");
}

TEST_F(TimeoutTest, brokenTimeOutsAreLoggedAndDroppedWhileOthersStillRun) {
  play();
  // Four ways to go wrong: an event that raises an error, one that is no function, a missing one,
  // which is skipped silently, and a lookup that itself fails. The first two are logged by the
  // script call and the last by the pass, hence the counts 2 and 1 below.
  run("engine.setTimeOut({event = function() error('boom') end}, 0);"
      "engine.setTimeOut({event = 42}, 0);"
      "engine.setTimeOut({}, 0);"
      "engine.setTimeOut(setmetatable({}, {__index = function() error('no field') end}), 0)");
  arm("0");
  engine->handleTimeouts();

  EXPECT_EQ(eval("fired"), "1");
  EXPECT_TRUE(engine->timeouts.empty());
  EXPECT_EQ(logCount("⚠️ Lua Error (timeout): "), 2);
  EXPECT_TRUE(ogre.log().contains("boom"));
  EXPECT_TRUE(ogre.log().contains("attempt to call a number value"));
  EXPECT_EQ(logCount("Error executing timeout: "), 1);
  EXPECT_TRUE(ogre.log().contains("no field"));
}

TEST_F(TimeoutTest, everySecondsFiresAtOnceThenAfterMoreThanTheInterval) {
  // Waits add up from the last firing: 500 ms is not yet more than the interval, 501 ms is. The
  // next firing again needs 499 + 2 = 501 ms.
  const std::pair<std::chrono::milliseconds, bool> asks[] = {
      {0ms, true}, {0ms, false}, {500ms, false}, {1ms, true}, {499ms, false}, {2ms, true}};
  for (const auto& [wait, expected] : asks) {
    engine->advance(wait);
    EXPECT_EQ(engine->everySeconds(0.5f, 7), expected) << wait.count();
  }
  EXPECT_TRUE(engine->everySeconds(0.5f, 8));  // another id has its own timer
  EXPECT_FALSE(engine->everySeconds(0.5f, 7));
}

TEST_F(TimeoutTest, luaArgumentsAreCheckedStrictly) {
  // Without a running game `setTimeOut` stores nothing, and the empty list at the end would prove
  // little.
  play();
  EXPECT_EQ(eval("engine.everySeconds(1, 3)"), "true");
  // The id must be a Lua integer; 3.0 is a float and is refused despite its whole value.
  EXPECT_NE(eval("engine.everySeconds(1, 3.0)").find("error:"), std::string::npos);
  EXPECT_NE(eval("engine.setTimeOut(nil, 1)").find("error:"), std::string::npos);
  EXPECT_NE(eval("engine.setTimeOut({}, 'soon')").find("error:"), std::string::npos);
  EXPECT_TRUE(engine->timeouts.empty());
}

TEST_F(TimeoutTest, resetLuaStateForgetsTimeOutsAndTimers) {
  play();
  arm("1");
  engine->everySeconds(10.0f, 1);
  engine->resetLuaState();
  EXPECT_TRUE(engine->timeouts.empty());
  EXPECT_TRUE(engine->periodicTimers.empty());
  // The timer's entry is gone, so the same id counts as new and fires at once, well within its 10
  // s.
  EXPECT_TRUE(engine->everySeconds(10.0f, 1));
  engine->advance(2s);
  engine->handleTimeouts();
  EXPECT_FALSE(ogre.log().contains("timeout"));
}

TEST_F(TimeoutTest, engineWithArmedTimeOutsShutsDownCleanly) {
  play();
  arm("1");
  engine->onClose();
  EXPECT_TRUE(engine->timeouts.empty());
  // The engine is destroyed inside the test, after closing has emptied the list.
  engine.reset();
}
