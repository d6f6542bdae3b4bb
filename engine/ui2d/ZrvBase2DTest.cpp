/*
 * Drives 2D objects through the engine's mouse entry points and through Lua code, then checks
 * counters, log lines and the engine's object list. Plain tests cover coordinate conversion,
 * packed colours and cached bounds without an engine. The fixture tests compile small Lua
 * functions as hooks, send presses, releases and moves, and read the results back with eval. Tests
 * of removal also step whole frames, because a removal takes effect later than the call that asks
 * for it.
 */
#include "engine/ui2d/ZrvBase2D.h"

#include "engine/app/ZrvEventManager.h"
#include "engine/app/ZrvListenerMode.h"
#include "engine/core/TimedEngineFixture.h"
#include "engine/input/InputEvents.h"
#include "engine/script/binding/LuaBinding.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A square hit-tested by its cached bounds while visible, as widgets do.
class Square2D : public ZrvBase2D {
 public:
  // The bounds run from 100 to 150 in both directions, so a click at (120, 120) hits and one at
  // (10, 10) misses.
  Square2D() { updateCachedBounds(100, 100, 50, 50); }
  bool isPointInside(float px, float py) override { return visible && isPointInsideCachedBounds(px, py); }
};

// An object laid out on a viewport of the test's choosing.
class Placed2D : public ZrvBase2D {
 public:
  explicit Placed2D(Viewport2D rect) { viewport = rect; }
};

class Base2DTest : public TimedEngineTest {
 protected:
  // The "return " prefix turns an expression into a chunk, whose first result is taken as the
  // function.
  LuaFunction function(const std::string& code) {
    auto result = LuaState::run(engine->getLua(), "return " + code);
    EXPECT_TRUE(result) << result.error;
    return result.values.at(0).as<LuaFunction>();
  }
  LuaValue value(const std::string& code) {
    auto result = LuaState::run(engine->getLua(), "return " + code);
    EXPECT_TRUE(result) << result.error;
    return result.values.at(0);
  }
  // Press and release go in at the same point, so a handler left over from an earlier step would
  // also see them.
  void click(int x, int y) {
    engine->mousePressed(button(x, y, true));
    engine->mouseReleased(button(x, y, false));
  }
};

}  // namespace

// Screen and canvas units agree here, so a real x of 200 reads back as 200.
TEST(Base2D, defaultViewportMapsCanvasUnitsOneToOne) {
  ZrvBase2D object;
  EXPECT_FLOAT_EQ(object.convertXToScreen(640), 640);
  EXPECT_FLOAT_EQ(object.convertYToScreen(360), 360);
  object.setRealX(200);
  EXPECT_FLOAT_EQ(object.getX(), 200);
}

// The scale is 1920 / 1280 = 1080 / 720 = 1.5, and the offset is added after scaling: 640 * 1.5 +
// 100 = 1060 and 360 * 1.5 + 50 = 590. The way back must subtract the offset before dividing.
TEST(Base2D, anOffsetViewportConvertsBothWays) {
  Placed2D object({100, 50, 1920, 1080});
  EXPECT_FLOAT_EQ(object.convertXToScreen(640), 1060);
  EXPECT_FLOAT_EQ(object.convertRealXTo1280(1060), 640);
  EXPECT_FLOAT_EQ(object.convertYToScreen(360), 590);
  EXPECT_FLOAT_EQ(object.convertRealYTo720(590), 360);
  object.setRealY(590);
  EXPECT_FLOAT_EQ(object.getY(), 360);
  EXPECT_FLOAT_EQ(object.getRealY(), 590);
}

TEST(Base2D, packedColoursAndVisibilityAndAlpha) {
  // Red ends up in the lowest byte and alpha in the highest. Half alpha is 127.5, cut to 0x7F, so
  // 0xFF8000 becomes 7F 00 80 FF.
  EXPECT_EQ(ZrvBase2D::colorToImU32(0xFF8000, 0.5f), 0x7F0080FFu);
  EXPECT_EQ(ZrvBase2D::colorToImU32(0x123456, 2.0f), 0xFF563412u);
  // Bits above the 24 colour bits are dropped, so the AB does not leak into the alpha byte, which
  // is 0 for a negative alpha.
  EXPECT_EQ(ZrvBase2D::colorToImU32(0xAB123456, -1.0f), 0x00563412u);
  ZrvBase2D object;
  // A fraction below one counts as hidden, while a negative whole number counts as shown.
  object.setVisible(0.9f);
  EXPECT_EQ(object.getVisible(), 0.0f);
  object.setVisible(-2.0f);
  EXPECT_EQ(object.getVisible(), 1.0f);
  object.setAlpha(1.5f);
  EXPECT_EQ(object.getAlpha(), 1.0f);
  object.setAlpha(-3.0f);
  EXPECT_EQ(object.getAlpha(), 0.0f);
}

// Position plus size gives the far corner, 10 + 30 = 40 and 20 + 40 = 60, and that corner still
// counts as inside. NaN must be refused, as no comparison with it holds.
TEST(Base2D, cachedBoundsIncludeTheirEdgesAndRefuseNaN) {
  ZrvBase2D object;
  object.updateCachedBounds(10, 20, 30, 40);
  EXPECT_TRUE(object.isPointInsideCachedBounds(40, 60));
  EXPECT_TRUE(object.isPointInsideCachedBounds(10, 20));
  EXPECT_FALSE(object.isPointInsideCachedBounds(40.01f, 60));
  EXPECT_FALSE(object.isPointInsideCachedBounds(NAN, 30));
}

// Listeners are not merged by function: the same hook added twice adds two per press. Hiding the
// square stops the calls without dropping the hooks, so showing it again takes the count from 2 to
// 4.
TEST_F(Base2DTest, oneHookAddedTwiceRunsTwicePerPressAndNeverWhileHidden) {
  auto square = std::make_shared<Square2D>();
  run("presses = 0");
  const LuaFunction hook = function("function(event) presses = presses + 1 end");
  square->onMousePressedLua(hook);
  square->onMousePressedLua(hook);
  click(120, 120);
  EXPECT_EQ(eval("presses"), "2");
  click(10, 10);
  EXPECT_EQ(eval("presses"), "2");
  square->setVisible(0);
  click(120, 120);
  EXPECT_EQ(eval("presses"), "2");
  square->setVisible(1);
  click(120, 120);
  EXPECT_EQ(eval("presses"), "4");
}

// The click lies within the cached bounds, yet nothing is called: a class has to override
// isPointInside before it gets presses.
TEST_F(Base2DTest, theBaseHitTestNeverCallsBack) {
  auto object = std::make_shared<ZrvBase2D>();
  object->updateCachedBounds(0, 0, 1000, 1000);
  int calls = 0;
  object->onMousePressed([&](std::shared_ptr<ZrvMouseEvent>) { ++calls; }, false);
  click(5, 5);
  EXPECT_EQ(calls, 0);
}

// The final argument true replaces the earlier listener of that event on the object, so the first
// counter stays at 0.
TEST_F(Base2DTest, replaceModeKeepsOnlyTheLastListener) {
  auto square = std::make_shared<Square2D>();
  int first = 0;
  int second = 0;
  square->onMousePressed([&](std::shared_ptr<ZrvMouseEvent>) { ++first; }, true);
  square->onMousePressed([&](std::shared_ptr<ZrvMouseEvent>) { ++second; }, true);
  click(120, 120);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

// The first move starts outside, the second crosses in, and the third stays inside and must not
// count again. The same holds on the way out. Without an over hook the object still has to notice
// the entry, or the later exit would go unseen.
TEST_F(Base2DTest, overAndOutFireOncePerCrossingAlsoWithAnOutHookAlone) {
  struct Case {
    bool withOver;
  };
  for (const Case& c : {Case{true}, Case{false}}) {
    auto square = std::make_shared<Square2D>();
    run("overs = 0 outs = 0");
    if (c.withOver) square->onMouseOverLua(function("function() overs = overs + 1 end"));
    square->onMouseOutLua(function("function() outs = outs + 1 end"));
    engine->mouseMoved(motion(10, 10));
    engine->mouseMoved(motion(120, 120));
    engine->mouseMoved(motion(125, 125));
    EXPECT_EQ(eval("overs"), c.withOver ? "1" : "0");
    EXPECT_EQ(eval("outs"), "0");
    engine->mouseMoved(motion(300, 300));
    engine->mouseMoved(motion(310, 310));
    EXPECT_EQ(eval("outs"), "1") << "with over hook: " << c.withOver;
    square->clear();
  }
}

// Two clicks raise the same error twice. The hook stays registered and runs both times, but the
// log gets one line, which names the event and the object.
TEST_F(Base2DTest, aHookThatRaisesIsLoggedOnceAndKeepsFiring) {
  auto square = std::make_shared<Square2D>();
  square->setName("box");
  run("calls = 0");
  square->onMousePressedLua(function("function() calls = calls + 1 error('bad hook') end"));
  click(120, 120);
  click(120, 120);
  EXPECT_EQ(eval("calls"), "2");
  EXPECT_EQ(logCount("Lua Error (onMousePressed of 'box'): "), 1);
  EXPECT_EQ(logCount("bad hook"), 1);
}

TEST_F(Base2DTest, removeTwiceQueuesOneRemovalAtTheFramesEnd) {
  auto square = std::make_shared<Square2D>();
  engine->add2DObject(square.get(), nullptr);
  int presses = 0;
  square->onMousePressed([&](std::shared_ptr<ZrvMouseEvent>) { ++presses; }, false);
  // The test compares with this count, so work that was already queued does not matter.
  const std::size_t queued = engine->deferredCount();
  square->remove();
  square->remove();
  EXPECT_EQ(engine->deferredCount(), queued + 1);
  EXPECT_EQ(engine->getObjectList2D().size(), 1u);
  click(120, 120);
  EXPECT_EQ(presses, 1) << "still hit-testable in the frame of the call";
  // The engine runs deferred work one whole frame after the request.
  engine->wholeFrame();
  // The first whole frame leaves the object listed and the second takes it out. From then on its
  // press handler is silent too, although the test still holds the object.
  EXPECT_EQ(engine->getObjectList2D().size(), 1u);
  engine->wholeFrame();
  EXPECT_TRUE(engine->getObjectList2D().empty());
  click(120, 120);
  EXPECT_EQ(presses, 1);
  // The object can be listed again, but its one removal is spent, so the second remove() changes
  // nothing even after two frames.
  engine->add2DObject(square.get(), nullptr);
  square->remove();
  engine->wholeFrame();
  engine->wholeFrame();
  EXPECT_EQ(engine->getObjectList2D().size(), 1u) << "a removed object is never removed again";
}

// The square dies at the end of the block without ever being in the engine's list, so its hooks
// must go with the object itself. The click and the move would otherwise reach them.
TEST_F(Base2DTest, aHookedObjectCollectedWithoutBeingAddedLeavesNoListener) {
  run("presses = 0");
  {
    auto square = std::make_shared<Square2D>();
    square->onMousePressedLua(function("function() presses = presses + 1 end"));
    square->onMouseOutLua(function("function() presses = presses + 1 end"));
  }
  click(120, 120);
  engine->mouseMoved(motion(400, 400));
  EXPECT_EQ(eval("presses"), "0");
}

// The square leaves the list and loses the test's reference while its removal is still queued.
// Running that removal must neither touch the dead object nor take out the other one.
TEST_F(Base2DTest, anObjectGoneBeforeItsRemovalRunsIsLeftAlone) {
  auto other = std::make_shared<Square2D>();
  engine->add2DObject(other.get(), nullptr);
  {
    auto square = std::make_shared<Square2D>();
    engine->add2DObject(square.get(), nullptr);
    square->onMousePressed([](std::shared_ptr<ZrvMouseEvent>) {}, false);
    square->remove();
    // This removal is immediate, unlike remove(), which only queues.
    engine->remove2DObject(square.get());
  }
  engine->wholeFrame();
  engine->wholeFrame();
  ASSERT_EQ(engine->getObjectList2D().size(), 1u);
  EXPECT_EQ(engine->getObjectList2D().front().get(), other.get());
}

TEST_F(Base2DTest, anEngineDestroyedWhileListingHookedObjectsDropsTheirScriptHooks) {
  const auto events = ZrvEventManager::getInstance();
  auto kept = std::make_shared<Square2D>();
  engine->add2DObject(kept.get(), nullptr);
  // Listener ids grow by one: the hook's is the one after this.
  const int probe = events->addEventListener(ZrvEventEnum::MousePressed, [](auto) {}, ZrvListenerMode::Always);
  events->removeEventListener(ZrvEventEnum::MousePressed, probe);
  kept->onMousePressedLua(function("function() end"));
  const int hook = probe + 1;
  ASSERT_TRUE(events->isCallbackRegistered(ZrvEventEnum::MousePressed, hook));
  // A pending removal at shutdown is part of the case: the engine goes away before the queued work
  // can run.
  kept->remove();
  for (int i = 0; i < 3; ++i) {
    // The test's own reference ends with each pass, which leaves these squares to the engine's
    // list.
    auto listed = std::make_shared<Square2D>();
    listed->onMousePressed([](std::shared_ptr<ZrvMouseEvent>) {}, true);
    engine->add2DObject(listed.get(), nullptr);
  }
  engine.reset();
  EXPECT_FALSE(events->isCallbackRegistered(ZrvEventEnum::MousePressed, hook))
      << "the engine dropped the hook before closing its Lua state";
  // The object outlives its engine here, so clearing and destroying it must work without one.
  kept->clear();
  kept.reset();
}

TEST_F(Base2DTest, callScriptFunctionRunsEveryEntryWithOneParamsTable) {
  auto object = std::make_shared<ZrvBase2D>();
  // globalVars exists but has no functions table, the case that stays silent for both calls below.
  run("main = {globalVars = {}}");
  object->callScriptFunction("");
  object->callScriptFunction("x");
  EXPECT_EQ(logCount("ZrvBase2D: script function"), 0) << "no function blocks: no message";
  run(R"(
    seen = {}
    main = {globalVars = {functions = {
      go = {
        {event = function(self, params) params.n = 1; seen[#seen + 1] = 'a' end},
        {event = function(self, params) seen[#seen + 1] = 'b' .. params.n; error('late') end},
        {event = function(self, params) seen[#seen + 1] = 'c' end},
        {event = 3},
      }}}}
  )");
  // The first entry sets n to 1 and the second reads it, giving "b1", before it raises. The third
  // still runs, and the entry whose event is the number 3 is skipped without a message, so one
  // error is logged.
  object->callScriptFunction("go");
  EXPECT_EQ(eval("table.concat(seen, ' ')"), "a b1 c");
  EXPECT_EQ(logCount("ZrvBase2D: error calling 'go': "), 1);
  object->callScriptFunction("x");
  EXPECT_EQ(logCount("ZrvBase2D: script function 'x' not found"), 1);
}

// The fallback of -1 marks what cannot be read: booleans, nil, tables, text without a leading
// number and overflow. Leading spaces and hexadecimal text are accepted.
TEST_F(Base2DTest, luaValuesReadAsNumbers) {
  struct Case {
    const char* code;
    float expected;
  };
  for (const Case& c : {Case{"'  3.5'", 3.5f}, Case{"'12.5px'", 12.5f}, Case{"true", -1.0f}, Case{"''", -1.0f},
                        Case{"7", 7.0f}, Case{"nil", -1.0f}, Case{"'abc'", -1.0f}, Case{"'1e99'", -1.0f},
                        Case{"{}", -1.0f}, Case{"'0x10'", 16.0f}}) {
    EXPECT_FLOAT_EQ(ZrvBase2D::solObjectToFloat(value(c.code), -1.0f), c.expected) << c.code;
  }
}

// A boolean by itself reads as empty text, but inside a table it is joined as "true". Fractions
// are cut to six decimals without trailing zeros.
TEST_F(Base2DTest, luaValuesReadAsText) {
  struct Case {
    const char* code;
    const char* expected;
  };
  for (const Case& c : {Case{"3", "3"}, Case{"3.25", "3.25"}, Case{"nil", ""}, Case{"{1, 2}", "1,2"},
                        Case{"'x y'", "x y"}, Case{"-42", "-42"}, Case{"1/3", "0.333333"}, Case{"true", ""},
                        Case{"{'a', 2, true}", "a,2,true"}}) {
    EXPECT_EQ(ZrvBase2D::solObjectToStringWithDecimal(value(c.code)), c.expected) << c.code;
  }
}
