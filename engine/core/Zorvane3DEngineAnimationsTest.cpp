/*
 * Starts property animations from Lua and advances them by calling updateAnimations with chosen
 * frame lengths, so the results follow from arithmetic and not from a clock. A script sets up
 * tables and calls engine.PlayAnimation, `frame` moves time on, and the outcome is read back from
 * Lua globals, the log or the engine's animation map. A frame counts only while the game runs
 * unpaused, which SetUp arranges. The last test stands apart: it checks the cached lookup of
 * animation names in a document node.
 */
#include "engine/core/TimedEngineFixture.h"

#include <pugixml.hpp>

#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class AnimationTest : public TimedEngineTest {
 protected:
  void SetUp() override {
    TimedEngineTest::SetUp();
    play();
    // `done` counts onComplete calls; `arg` is the table the last one got.
    run("target = {x = 0}; done = 0; cb = {onComplete = function(t) done = done + 1; arg = t end}");
  }
  void frame(float seconds) { engine->updateAnimations(seconds); }
  double x() { return LuaTable::globals(engine->getLua()).get<LuaTable>("target").get<double>("x"); }
  // Counts properties, not targets: the outer map is keyed by target and each inner one by
  // property name.
  std::size_t running() const {
    std::size_t count = 0;
    for (const auto& [identity, inner] : engine->animations) count += inner.size();
    return count;
  }
};

}  // namespace

TEST_F(AnimationTest, linearAnimationAtSixtyFramesReachesTheEndValueThenCompletesOnce) {
  run("engine.PlayAnimation(target, 'x', 10, 'linear', 2, 1, cb, 0)");
  frame(1.0f / 60.0f);
  EXPECT_NEAR(x(), 10.0 / 120.0, 1e-5);
  int frames = 1;
  // The bound of 130 ends the loop if completion never comes. Summed float steps of 1/60 may reach
  // 2 seconds a frame early or late, hence the tolerance of 1 below.
  while (eval("done") == "0" && frames < 130) {
    frame(1.0f / 60.0f);
    ++frames;
  }
  EXPECT_NEAR(frames, 120, 1);
  // Exact despite the rounding, since progress is held at 1 once the time is up: (10 - 0) * 1 + 0.
  EXPECT_EQ(x(), 10.0);
  EXPECT_EQ(eval("arg == cb"), "true");
  frame(1.0f / 60.0f);
  EXPECT_EQ(eval("done"), "1");
  EXPECT_TRUE(engine->animations.empty());
}

TEST_F(AnimationTest, completionCallbacksRunAfterEveryAnimationOfTheFrameAdvanced) {
  run("other = {y = 0}; cb = {onComplete = function() seenX = target.x; seenY = other.y end};"
      "engine.PlayAnimation(target, 'x', 4, 'linear', 1, 1, cb, 0);"
      "engine.PlayAnimation(other, 'y', 8, 'linear', 1, 1, {onComplete = function() seenX2 = target.x; seenY2 = other.y end}, 0)");
  // Both animations end in this frame. Callbacks are collected during the pass and run after it,
  // so each sees 4 and 8 whichever target was advanced first. The values are written as doubles,
  // so Lua prints them with ".0".
  frame(1.0f);
  EXPECT_EQ(eval("seenX .. ',' .. seenY .. ',' .. seenX2 .. ',' .. seenY2"), "4.0,8.0,4.0,8.0");
}

TEST_F(AnimationTest, repeatsAndGoBackFollowThePassPattern) {
  struct Case {
    std::string repeatCount;
    std::string goBack;
    std::vector<double> values;  // x after each half-second frame until done
  };
  // Two frames make a pass. A repeat jumps back to the pass's start value, so 10 is followed by 5.
  // With goBack the forward passes are followed by as many from 10 to 0: a count of 3 gives six
  // passes, twelve values. The count is compared after a pass ends, so zero, negative and NaN
  // counts still play one.
  const std::vector<Case> cases{
      {"1", "0", {5, 10}},
      {"0", "0", {5, 10}},
      {"-2", "0", {5, 10}},
      {"2", "0", {5, 10, 5, 10}},
      {"1", "1", {5, 10, 5, 0}},
      {"3", "1", {5, 10, 5, 10, 5, 10, 5, 0, 5, 0, 5, 0}},
      // A count of any number is truncated toward zero.
      {"2.5", "0", {5, 10, 5, 10}},
      {"5 / 2", "1", {5, 10, 5, 10, 5, 0, 5, 0}},
      {"0.9", "0", {5, 10}},
      {"0 / 0", "0", {5, 10}},
      {"-1e300", "0", {5, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("repeatCount " + c.repeatCount + ", goBack " + c.goBack);
    run("target.x = 0; done = 0; engine.PlayAnimation(target, 'x', 10, 'linear', 1, " + c.repeatCount + ", cb, " +
        c.goBack + ")");
    std::vector<double> seen;
    // The longest case takes 12 frames; the limit of 20 stops one that never completes.
    while (eval("done") == "0" && seen.size() < 20) {
      frame(0.5f);
      seen.push_back(x());
    }
    EXPECT_EQ(seen, c.values);
  }
}

TEST_F(AnimationTest, startingAgainOnTheSamePropertyFinishesTheOldOneAndGoesOnFromHere) {
  run("engine.PlayAnimation(target, 'x', 10, 'linear', 1, 1, cb, 0)");
  frame(0.5f);
  // The old onComplete runs inside this call, with no frame needed. The new animation starts from
  // the current 5, so half its second gives 5 + (0 - 5) * 0.5 = 2.5.
  run("engine.PlayAnimation(target, 'x', 0, 'linear', 1, 1, {}, 0)");
  EXPECT_EQ(eval("done"), "1");
  EXPECT_EQ(eval("arg == cb"), "true");
  EXPECT_EQ(running(), 1u);
  frame(0.5f);
  EXPECT_EQ(x(), 2.5);
}

TEST_F(AnimationTest, onCompleteMayStartTheNextAnimationOfTheSameProperty) {
  run("cb = {onComplete = function() done = done + 1; if done == 1 then"
      " engine.PlayAnimation(target, 'x', 0, 'linear', 1, 1, cb, 0) end end};"
      "engine.PlayAnimation(target, 'x', 10, 'linear', 1, 1, cb, 0)");
  // The callback runs after the pass, so the animation it starts waits in the map for the next
  // frame and x stays at 10. Its `done == 1` test keeps the second completion from starting a
  // third.
  frame(1.0f);
  EXPECT_EQ(x(), 10.0);
  EXPECT_EQ(running(), 1u);
  frame(1.0f);
  EXPECT_EQ(x(), 0.0);
  EXPECT_EQ(eval("done"), "2");
}

TEST_F(AnimationTest, targetWithoutANumericPropertyStartsNothing) {
  // The string '5' is refused too: the value's type decides, not whether Lua could convert it to a
  // number.
  for (const std::string value : {"'5'", "nil", "{}", "true"}) {
    SCOPED_TRACE(value);
    ogre.log().clear();
    run("target.x = " + value + "; engine.PlayAnimation(target, 'x', 10, 'linear', 1, 1, cb, 0)");
    EXPECT_EQ(logCount("Property 'x' not found in target object"), 1);
    EXPECT_TRUE(engine->animations.empty());
  }
}

TEST_F(AnimationTest, mistypedArgumentsRaiseALuaErrorAndStartNothing) {
  // Numeric strings are not converted, and a callback table is required even if it is empty.
  for (const std::string arguments : {
           "nil, 'x', 10, 'linear', 1, 1, cb, 0",
           "5, 'x', 10, 'linear', 1, 1, cb, 0",
           "target, 'x', 10, 'linear', 1, 1, nil, 0",
           "target, 'x', 10, 'linear', 1, 1, cb, true",
           "target, 'x', 10, 'linear', 1, '2', cb, 0",
           "target, 'x', '10', 'linear', 1, 1, cb, 0",
           "target, 1, 10, 'linear', 1, 1, cb, 0",
       }) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(eval("pcall(engine.PlayAnimation, " + arguments + ")"), "false");
  }
  EXPECT_TRUE(engine->animations.empty());
}

TEST_F(AnimationTest, zeroSecondsWritesTheEndValueAndCompletesAtOnce) {
  run("engine.PlayAnimation(target, 'x', 7, 'easeInOut', 0, 1, cb, 0)");
  // Zero elapsed over zero seconds is NaN; the check for a positive length sets progress to 1
  // instead, and 0 >= 0 ends the animation in the same frame.
  frame(0.0f);
  EXPECT_EQ(x(), 7.0);
  EXPECT_EQ(eval("done"), "1");
}

TEST_F(AnimationTest, unknownTransitionAnimatesLinearly) {
  run("engine.PlayAnimation(target, 'x', 8, 'noSuchEasing', 1, 1, cb, 0)");
  frame(0.25f);
  EXPECT_EQ(x(), 2.0);
}

TEST_F(AnimationTest, animationsHoldStillUnlessTheGameSimulates) {
  run("engine.PlayAnimation(target, 'x', 8, 'linear', 1, 1, cb, 0)");
  engine->setGameState(true, true, Paused);
  frame(0.5f);
  engine->setGameState(false, false, Stopped);
  frame(0.5f);
  EXPECT_EQ(x(), 0.0);
  play();
  // Neither idle frame added to the elapsed time, so this is the first half second: 8 * 0.5 = 4.
  frame(0.5f);
  EXPECT_EQ(x(), 4.0);
}

TEST_F(AnimationTest, objectsAreReachedThroughTheirMetamethods) {
  run("store = {x = 1}; proxy = setmetatable({}, {__index = store, __newindex = store});"
      "engine.PlayAnimation(proxy, 'x', 3, 'linear', 1, 1, cb, 0)");
  // The proxy holds no x itself. The start value 1 is read through __index and the result 1 + (3 -
  // 1) * 0.5 = 2 is written through __newindex.
  frame(0.5f);
  EXPECT_EQ(eval("store.x"), "2.0");
}

TEST_F(AnimationTest, failedWriteDropsTheAnimationWithoutCallback) {
  run("proxy = setmetatable({}, {__index = function() return 1 end, __newindex = function() error('read only') end});"
      "engine.PlayAnimation(proxy, 'x', 3, 'linear', 1, 1, cb, 0)");
  // The full second has passed, but the failed write removes the entry before the completion
  // check, so onComplete is not called.
  frame(1.0f);
  EXPECT_EQ(logCount("Error updating animated property: "), 1);
  EXPECT_EQ(logCount("read only"), 1);
  EXPECT_TRUE(engine->animations.empty());
  EXPECT_EQ(eval("done"), "0");
}

TEST_F(AnimationTest, failingOnCompleteIsLoggedAndTheNextStillRuns) {
  run("engine.PlayAnimation(target, 'x', 1, 'linear', 1, 1, {onComplete = function() error('oops') end}, 0);"
      "other = {y = 0}; engine.PlayAnimation(other, 'y', 1, 'linear', 1, 1, cb, 0)");
  // Both callbacks fall due in this frame, and the counts hold whichever of them runs first.
  frame(1.0f);
  EXPECT_EQ(logCount("⚠️ Lua Error (animation onComplete): "), 1);
  EXPECT_EQ(logCount("oops"), 1);
  EXPECT_EQ(eval("done"), "1");
}

TEST_F(AnimationTest, writeThatRestartsItsOwnAnimationKeepsThePassSound) {
  // The property write runs Lua that replaces the animation being advanced.
  run("store = {x = 0}; restarted = false;"
      "proxy = setmetatable({}, {__index = store, __newindex = function(_, k, v) store[k] = v;"
      " if not restarted then restarted = true;"
      " engine.PlayAnimation(proxy, 'x', 100, 'linear', 1, 1, {}, 0) end end});"
      "engine.PlayAnimation(proxy, 'x', 10, 'linear', 1, 1, cb, 0)");
  // The write stores 5 and then starts 5 to 100 in the member map, while the pass walks its own
  // map. When the two are merged, the walked animation counts as replaced and its onComplete runs,
  // hence `done` is 1. The next frame gives 5 + 95 * 0.5 = 52.5.
  frame(0.5f);
  EXPECT_EQ(eval("done"), "1");
  EXPECT_EQ(running(), 1u);
  frame(0.5f);
  EXPECT_EQ(eval("store.x"), "52.5");
}

TEST_F(AnimationTest, luaStateResetDropsAnimationsWithoutCallbacks) {
  run("engine.PlayAnimation(target, 'x', 1, 'linear', 1, 1, cb, 0)");
  // The entries hold references into the Lua state, so they have to go with it; the frame
  // afterwards finds none to advance.
  engine->resetLuaState();
  EXPECT_TRUE(engine->animations.empty());
  frame(1.0f);
}

TEST_F(AnimationTest, animationExistsMatchesNamesCaseInsensitivelyAndCaches) {
  pugi::xml_document document;
  document.load_string(R"(<Model><Animation name="Player_run_01"/><Animation/></Model>)");
  pugi::xml_node model = document.child("Model");
  EXPECT_TRUE(engine->animationExists(model, "Run"));
  EXPECT_FALSE(engine->animationExists(model, "jump"));
  // An empty name is found in any string, so it matches as soon as the node has an Animation
  // child.
  EXPECT_TRUE(engine->animationExists(model, ""));
  // "Run" no longer matches any name, so the true below can only be the stored answer.
  model.first_child().attribute("name") = "Idle";
  EXPECT_TRUE(engine->animationExists(model, "Run"));  // answered from the cache
  pugi::xml_node none;
  EXPECT_FALSE(engine->animationExists(none, "Run"));
  // One entry each for "Run", "jump" and the empty name; the repeated query adds none, and the
  // null node returns before the cache is touched.
  EXPECT_EQ(engine->animationExistsCache.size(), 3u);
}
