/*
 * Drives the engine's script loops with made-up frame times and checks from Lua and C++ when they
 * ran and which deltaTime they saw. Loops are added through the Lua global, and frame() numbers a
 * pass and then hands its microseconds to loopFrame. Recorder functions write into the Lua tables
 * calls and order, which the tests read back with eval. An added loop first waits in a pending
 * list and joins at the end of a pass, so the expected runs start in pass 2 at the earliest.
 */
#include "engine/core/TimedEngineFixture.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class LoopTest : public TimedEngineTest {
 protected:
  void SetUp() override {
    TimedEngineTest::SetUp();
    play();
    installRecorder();
  }
  // Each call records the pass it ran in and the deltaTime it saw.
  void installRecorder() {
    // These are globals of the current Lua state, so a test that calls resetLuaState must install
    // them again before using recorder.
    run("pass = 0; calls = {}; order = {}"
        "function recorder(name) return function()"
        "  calls[#calls + 1] = {pass = pass, delta = engine.deltaTime}; order[#order + 1] = name end end");
  }
  void frame(std::int64_t micros) {
    // Counted before the frame, so the first frame is pass 1.
    run("pass = pass + 1");
    engine->loopFrame(micros);
  }
};

}  // namespace

TEST_F(LoopTest, loopsRunEveryFrameOrOnTheSixtyHertzTick) {
  struct Case {
    int maxFps;
    std::int64_t frameMicros;
    int frames;
    const char* passes;  // the passes in which the loop ran
    // For a positive maxFps this is the seconds since the last run times maxFps, otherwise the
    // plain seconds. At 7 the loop runs each 60 / 7 = 8 ticks: 8 * 0.016667 * 7 = 0.933352.
    double lastDelta;
  };
  // Ticks count from the clock reset, not from when the loop joined: the loop at 7 joins after
  // pass 1 yet runs in passes 8 and 16. In the 144 Hz row three frames add up to 20832
  // microseconds, enough for a tick in pass 3, and the remainder carries over, so the next tick
  // needs only two.
  const Case cases[] = {
      {0, 16667, 5, "2 3 4 5", 0.016667},
      {-5, 16667, 3, "2 3", 0.016667},
      {30, 16667, 6, "2 4 6", 1.00002},    // every second tick, delta near 1
      {30, 33333, 6, "2 4 6", 1.99998},    // 30 Hz frames: every frame ticks
      {45, 16667, 4, "2 3 4", 0.750015},   // 60 / 45 = 1: every tick
      {120, 16667, 3, "2 3", 2.00004},     // above 60: every tick
      {7, 16667, 17, "8 16", 0.933352},    // every eighth tick
      {60, 6944, 8, "3 5 8", 1.24992},     // 144 Hz: only frames that tick
      {0, 6944, 3, "2 3", 0.006944},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxFps) + " at " + std::to_string(c.frameMicros));
    engine->resetLuaState();
    // Without this a case would inherit the tick phase of the one before, and its passes would
    // shift.
    engine->resetLoopClock();
    installRecorder();
    run("addScriptLoop(recorder('l'), 'l', " + std::to_string(c.maxFps) + ", 0)");
    for (int i = 0; i < c.frames; ++i) frame(c.frameMicros);
    EXPECT_EQ(eval("(function() local t = {} for _, c in ipairs(calls) do t[#t + 1] = c.pass end"
                   " return table.concat(t, ' ') end)()"),
              c.passes);
    EXPECT_NEAR(std::stod(eval("calls[#calls].delta")), c.lastDelta, 1e-5);
  }
}

TEST_F(LoopTest, loopsNeitherRunNorAgeNorJoinUnlessTheGameSimulates) {
  struct Case {
    bool running;
    bool paused;
    PlayStatus status;
  };
  // Each row fails at least one condition; the last shows that running without pause is not enough
  // while the status is still Starting.
  const Case cases[] = {{false, false, Stopped}, {true, true, Paused}, {true, false, Starting}};
  run("addScriptLoop(recorder('active'), 'active', 0, 0)");
  // Lets 'active' join, so the cases below test a joined loop and a pending one together.
  frame(10000);
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    run("addScriptLoop(recorder('pending'), 'pending', 0, 0)");
    engine->setGameState(c.running, c.paused, c.status);
    frame(50000);
    EXPECT_EQ(eval("#calls"), "0");
    EXPECT_EQ(engine->getLoopFunctionsToAdd().size(), 1u);
    // Leaves the pending list empty, so the next case again expects exactly one entry.
    run("removeScriptLoop('pending')");
  }
  play();
  frame(20000);
  EXPECT_EQ(eval("#calls"), "1");
  // Counting the three idle frames of 50 ms would give 0.17 instead.
  EXPECT_NEAR(std::stod(eval("calls[1].delta")), 0.02, 1e-6);  // the idle frames did not count
}

TEST_F(LoopTest, loopAddedFromALoopFirstRunsInTheNextPass) {
  run("addScriptLoop(function() if pass == 2 then addScriptLoop(recorder('child'), 'child', 0, 0) end end,"
      " 'parent', 0, 0)");
  frame(16667);
  frame(16667);
  EXPECT_EQ(eval("#calls"), "0");
  EXPECT_EQ(engine->getLoopFunctions().size(), 2u);  // joined at the end of the pass
  frame(16667);
  EXPECT_EQ(eval("#calls"), "1");
}

TEST_F(LoopTest, removalByNameEndsActiveAndPendingLoopsOfThatName) {
  run("addScriptLoop(recorder('a'), 'a', 0, 0);"
      "addScriptLoop(function() order[#order + 1] = 'killer'; removeScriptLoop('b'); removeScriptLoop('a') end,"
      " 'killer', 0, 0);"
      "addScriptLoop(recorder('b'), 'b', 0, 0);"
      "addScriptLoop(recorder('b2'), 'b', 0, 0)");
  frame(16667);
  run("addScriptLoop(recorder('late b'), 'b', 0, 0); addScriptLoop(recorder('keep'), 'Keep', 0, 0);"
      "removeScriptLoop('B'); removeScriptLoop('nobody')");
  frame(16667);
  // 'a' ran before it was removed; both loops named 'b' were skipped in
  // that pass; the pending 'b' never joined.
  EXPECT_EQ(eval("table.concat(order, ' ')"), "a killer");
  // An ASSERT, because the indexing below needs both entries.
  ASSERT_EQ(engine->getLoopFunctions().size(), 2u);
  EXPECT_EQ(engine->getLoopFunctions()[0].name, "killer");
  EXPECT_EQ(engine->getLoopFunctions()[1].name, "Keep");
  EXPECT_TRUE(engine->getLoopFunctionsToAdd().empty());
}

TEST_F(LoopTest, deltaTimeIsTheLoopsOwnInsideAndTheFramesAfterThePass) {
  run("addScriptLoop(recorder('l'), 'l', 30, 0)");
  frame(16667);
  frame(16667);
  // Proves that the loop ran; deltaTime starts at 1.0, so the next check alone would pass without
  // any call.
  EXPECT_EQ(eval("#calls"), "1");
  EXPECT_EQ(eval("engine.deltaTime"), "1.0");  // the engine's own value, not 0.5
}

TEST_F(LoopTest, failingLoopIsLoggedOnceAndKeepsRunning) {
  run("runs = 0; addScriptLoop(function() runs = runs + 1; error('loop broke') end, 'bad', 0, 0);"
      "addScriptLoop(function() error('other broke') end, 'worse', 0, 0)");
  for (int i = 0; i < 6; ++i) frame(16667);
  // Six frames give five runs, since the first only lets the loops join.
  EXPECT_EQ(eval("runs"), "5");
  EXPECT_EQ(logCount("⚠️ Lua Error (script loop 'bad'): "), 1);
  EXPECT_EQ(logCount("loop broke"), 1);
  EXPECT_EQ(logCount("⚠️ Lua Error (script loop 'worse'): "), 1);
  EXPECT_EQ(engine->getLoopFunctions().size(), 2u);
}

TEST_F(LoopTest, luaArgumentsAreCheckedStrictly) {
  // Even 30.0 is refused, as the integer parameters take no floats, and a missing argument is not
  // filled in.
  const char* refused[] = {
      "addScriptLoop(nil, 'x', 0, 0)",          "addScriptLoop(print, 7, 0, 0)",
      "addScriptLoop(print, 'x', 30.0, 0)",     "addScriptLoop(print, 'x', 0, 1.5)",
      "addScriptLoop(print, 'x', 0)",           "removeScriptLoop(3)",
  };
  for (const char* code : refused) {
    // rfind with position 0 matches only at the start of the text.
    EXPECT_EQ(eval(code).rfind("error:", 0), 0u) << code;
  }
  EXPECT_TRUE(engine->getLoopFunctionsToAdd().empty());
  run("addScriptLoop(setmetatable({}, {__call = function() called = true end}), 'callable', 0, 0)");
  frame(1000);
  frame(1000);
  EXPECT_EQ(eval("called"), "true");
}

TEST_F(LoopTest, loopWithoutAFunctionIsKeptButNeverCalled) {
  // An empty function handed in from C++, past the argument checks of the Lua binding.
  engine->addScriptLoop(LuaFunction(), "native", 0);
  frame(16667);
  frame(16667);
  EXPECT_EQ(engine->getLoopFunctions().size(), 1u);
  EXPECT_FALSE(ogre.log().contains("native"));
}

TEST_F(LoopTest, resetLuaStateAndShutdownDropEveryLoop) {
  run("addScriptLoop(recorder('a'), 'a', 0, 0)");
  frame(16667);
  // Stays pending while 'a' is active, so the reset has to clear both lists.
  run("addScriptLoop(recorder('b'), 'b', 0, 0)");
  engine->resetLuaState();
  EXPECT_TRUE(engine->getLoopFunctions().empty());
  EXPECT_TRUE(engine->getLoopFunctionsToAdd().empty());

  installRecorder();
  run("addScriptLoop(recorder('c'), 'c', 0, 0)");
  engine->onClose();
  EXPECT_TRUE(engine->getLoopFunctionsToAdd().empty());
  // Destroys the engine inside the test, after onClose has emptied the pending list.
  engine.reset();
}
