// Mouse events of scene objects, fired at window pixels of a real scene.
#include "engine/app/ZrvEventManager.h"
#include "engine/app/ZrvMouseEvent.h"
#include "engine/core/SuiteEngineWindow.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/primitives/ZrvCube.h"
#include "engine/primitives/ZrvTorus.h"
#include "engine/script/binding/LuaBinding.h"

#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// SetUp puts small Lua helpers into the engine's state: count(key) makes a callback that adds one
// to calls[key], called(key) reads the count, and place() builds an object, adds it to the scene
// and remembers it in the objects table. A test fires events at window pixels and then compares
// those counts, or counters of native listeners. TearDown clears whatever objects still holds.
class ObjectMouseGlTest : public SuiteEngineTest {
 protected:
  void SetUp() override {
    SuiteEngineTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it must be tested
    // here before run() uses the engine.
    if (HasFatalFailure()) return;
    run("calls = {}\n"
        "function count(key) return function() calls[key] = (calls[key] or 0) + 1 end end\n"
        "function called(key) return calls[key] or 0 end\n"
        "objects = {}\n"
        "function place(type, name, z)\n"
        "  local object = _G[type].new()\n"
        "  object.name = name\n"
        "  object:init()\n"
        "  object:addToScene(nil)\n"
        "  object.z = z\n"
        "  objects[#objects + 1] = object\n"
        "  return object\n"
        "end");
    // Start-up lines are dropped so that logged() counts just what the test itself causes.
    window->log.recorder().clear();
  }
  void TearDown() override {
    // GoogleTest calls TearDown even after a fatal failure in SetUp, when there may be no engine.
    if (!engine) return;
    // A test may have reset the Lua state.
    run("for _, object in ipairs(objects or {}) do object:clear() end\nobjects = {}");
    frame();
  }

  // ASSERT_TRUE leaves this helper, not the calling test: a script error marks the test as failed,
  // but the lines after the call still run.
  void run(const std::string& code) {
    auto result = LuaState::run(engine->getLua(), code);
    ASSERT_TRUE(result) << result.error;
  }
  // A script error gives -1, which cannot pass for a count of zero.
  long called(const std::string& key) {
    auto result = LuaState::run(engine->getLua(), "return called('" + key + "')");
    return result ? static_cast<long>(result.values.front().as<LuaInteger>()) : -1;
  }
  template <class T>
  std::shared_ptr<T> object(const std::string& global) {
    return LuaTable::globals(engine->getLua()).get<std::shared_ptr<T>>(global);
  }
  // One whole frame: placed objects get their bounds, picking caches empty.
  void frame() { engine->getRoot()->renderOneFrame(); }
  // Listeners run inside this call; the release test reads its counters right after it, with no
  // frame between.
  void fire(ZrvEventEnum type, int x, int y) {
    engine->fireEvents(type, std::make_shared<ZrvMouseEvent>(type, x, y, x, y, 0, 0, OgreBites::BUTTON_LEFT));
  }
  // The frame after the event empties the picking caches, so the next press at the same pixel
  // picks afresh.
  void press(int x, int y) {
    fire(ZrvEventEnum::MousePressed, x, y);
    frame();
  }
  // As the mouse manager sends a move: moved, then out, then over.
  void move(int x, int y) {
    fire(ZrvEventEnum::MouseMoved, x, y);
    fire(ZrvEventEnum::MouseOut, x, y);
    fire(ZrvEventEnum::MouseOver, x, y);
    frame();
  }
  // Counts lines, not occurrences: a line holding the fragment twice adds one. The lines are kept
  // in a local so that both iterators come from the same container.
  long logged(const std::string& fragment) {
    const auto lines = window->log.recorder().lines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
  }

};

}  // namespace

TEST_F(ObjectMouseGlTest, aCubeBehindAnotherMissesScriptPressesButNotAnyHitNativeOnes) {
  run("one = place('ZrvCube', 'One', 0)\n"
      "two = place('ZrvCube', 'Two', 0)\n"
      "one:onMousePressed(count('one'))\n"
      "two:onMousePressed(count('two'))");
  // Both cubes stay on the z axis, 200 units apart, so the centre pixel's ray passes through both.
  object<ZrvCube>("one")->getNode()->setPosition(0, 0, 100);
  object<ZrvCube>("two")->getNode()->setPosition(0, 0, -100);
  frame();
  // The camera may mirror z: the pick tells which cube is in front.
  const auto names = engine->getEntitiesUnderScreenPoint(cx, cy, SceneObject, true, 0, true);
  // Both must be under the pixel, or the choice of a hidden cube below would mean nothing.
  ASSERT_EQ(names.size(), 2u);
  const bool oneInFront = names.front() == object<ZrvCube>("one")->getEntityName();
  const std::string hidden = oneInFront ? "two" : "one";
  int native = 0;
  // The third argument 0 accepts a hit at any depth, so this listener runs although the other cube
  // is nearer. The final false appends it instead of replacing.
  object<ZrvCube>(hidden)->onMousePressed([&](std::shared_ptr<ZrvMouseEvent>) { ++native; }, true, 0, true, false);
  press(cx, cy);
  EXPECT_EQ(called(hidden), 0);
  EXPECT_EQ(called(oneInFront ? "one" : "two"), 1);
  EXPECT_EQ(native, 1);
}

TEST_F(ObjectMouseGlTest, theEditorsClickSelectsWhatIsDrawnAndNeverAHiddenObject) {
  // Made as the edit view makes them, so that a click selects them.
  run("function editable(name, z)\n"
      "  local object = ZrvCube.new()\n"
      "  object.name = name\n"
      "  object.gizmoEnabled = 1\n"
      "  object:init()\n"
      "  object:addToScene(nil)\n"
      "  objects[#objects + 1] = object\n"
      "  return object\n"
      "end\n"
      "near = editable('Near', 0)\n"
      "far = editable('Far', 0)\n"
      "ghost = editable('Ghost', 0)");
  auto nearCube = object<ZrvCube>("near");
  auto farCube = object<ZrvCube>("far");
  auto ghost = object<ZrvCube>("ghost");
  // Near and Far share the centre pixel, 300 units apart in z; the names say nothing about which
  // one the camera sees first.
  nearCube->getNode()->setPosition(0, 0, 150);
  farCube->getNode()->setPosition(0, 0, -150);
  // Beside the others, where nothing else is drawn.
  ghost->getNode()->setPosition(300, 0, 0);
  frame();
  // The camera may mirror z: the pick tells which cube is in front, and
  // that one is hidden.
  const auto names = engine->getEntitiesUnderScreenPoint(cx, cy, SceneObject, true, 0, true);
  ASSERT_EQ(names.size(), 2u);
  const bool nearInFront = names.front() == nearCube->getEntityName();
  ZrvCube& front = nearInFront ? *nearCube : *farCube;
  ZrvCube& behind = nearInFront ? *farCube : *nearCube;
  front.setVisibility(0);
  ghost->setVisibility(0);
  // The pixel comes from the node's position, which hiding leaves alone, so the same pixel serves
  // for the clicks before and after the ghost is shown.
  const Ogre::Vector2 ghostAt = engine->getGizmo()->projectWorldPositionToScreen(ghost->getNode()->getPosition());
  frame();
  ZrvGizmo& gizmo = *engine->getGizmo();
  const auto click = [&](int x, int y) {
    fire(ZrvEventEnum::MousePressed, x, y);
    fire(ZrvEventEnum::MouseReleased, x, y);
    frame();
  };
  click(cx, cy);
  EXPECT_EQ(gizmo.getAttachedObj(), &behind) << "the click did not select the cube drawn behind the hidden one";
  // Without this detach the first selection would still be attached, and the check for nullptr
  // after the next click could not tell an ignored click from an old selection.
  gizmo.detach();
  click(static_cast<int>(ghostAt.x), static_cast<int>(ghostAt.y));
  EXPECT_EQ(gizmo.getAttachedObj(), nullptr) << "a click on empty-looking space selected the hidden cube";
  // Shown again, each takes its click.
  front.setVisibility(1);
  ghost->setVisibility(1);
  frame();
  click(cx, cy);
  EXPECT_EQ(gizmo.getAttachedObj(), &front);
  gizmo.detach();
  click(static_cast<int>(ghostAt.x), static_cast<int>(ghostAt.y));
  EXPECT_EQ(gizmo.getAttachedObj(), ghost.get());
  gizmo.detach();
}

// The two listeners differ in their second argument alone: true tests the mesh itself, false is
// content with the bounding box. The centre ray passes through the hole, so it enters the box but
// meets no surface.
TEST_F(ObjectMouseGlTest, aPressThroughTheHoleOfATorusHitsOnlyItsBounds) {
  run("ring = place('ZrvTorus', 'Ring', 0)\nring.yUp = 0");
  int precise = 0;
  int bounds = 0;
  auto ring = object<ZrvTorus>("ring");
  ring->onMousePressed([&](std::shared_ptr<ZrvMouseEvent>) { ++precise; }, true, 1, true, false);
  ring->onMousePressed([&](std::shared_ptr<ZrvMouseEvent>) { ++bounds; }, false, 1, true, false);
  frame();
  press(cx, cy);
  EXPECT_EQ(precise, 0);
  EXPECT_EQ(bounds, 1);
}

// A pass makes two moves on the box and two off it; the second of each pair, one pixel on, must
// not repeat the event. The counts of over and out go 1/0, 1/1 in the first pass and 2/1, 2/2 in
// the second.
TEST_F(ObjectMouseGlTest, overAndOutOnOneObjectEachRunOncePerPass) {
  run("box = place('ZrvCube', 'Box', 0)\n"
      "box:onMouseOver(count('over'))\n"
      "box:onMouseOut(count('out'))");
  frame();
  for (int pass = 1; pass <= 2; ++pass) {
    move(cx, cy);
    move(cx + 1, cy);
    EXPECT_EQ(called("over"), pass);
    EXPECT_EQ(called("out"), pass - 1);
    move(5, 5);
    move(6, 5);
    EXPECT_EQ(called("over"), pass);
    EXPECT_EQ(called("out"), pass);
  }
}

TEST_F(ObjectMouseGlTest, replaceModeKeepsOneListenerAndAppendedOnesAddUp) {
  run("box = place('ZrvCube', 'Box', 0)");
  auto box = object<ZrvCube>("box");
  std::vector<std::string> ran;
  // The listener outlives this call, so it copies the pointer to the literal and refers to the
  // test's own vector.
  const auto note = [&](const char* what) { return [&ran, what](std::shared_ptr<ZrvMouseEvent>) { ran.push_back(what); }; };
  box->onMousePressed(note("first"), true, 1, true, true);
  box->onMousePressed(note("second"), true, 1, true, true);
  box->onMousePressed(note("appended"), true, 1, true, false);
  // The appended listener survives this call. "second" is gone by the end, whether through this
  // removal or through the replacing call that follows.
  box->removeMouseListener(ZrvEventEnum::MousePressed);
  box->onMousePressed(note("third"), true, 1, true, true);
  frame();
  press(cx, cy);
  EXPECT_EQ(ran, (std::vector<std::string>{"appended", "third"}));
}

// The last argument decides: false runs the listener wherever the button is released, true needs
// the pointer on the object. Pixel (5, 5) is away from the box.
TEST_F(ObjectMouseGlTest, aReleaseWithoutRequiredHitRunsAnywhere) {
  run("box = place('ZrvCube', 'Box', 0)");
  int anywhere = 0;
  int onBox = 0;
  auto box = object<ZrvCube>("box");
  box->onMouseReleased([&](std::shared_ptr<ZrvMouseEvent>) { ++anywhere; }, false, 1, false, false, false);
  box->onMouseReleased([&](std::shared_ptr<ZrvMouseEvent>) { ++onBox; }, false, 1, false, false, true);
  frame();
  fire(ZrvEventEnum::MouseReleased, 5, 5);
  EXPECT_EQ(anywhere, 1);
  EXPECT_EQ(onBox, 0);
}

// The box is still listed in objects, so TearDown clears it a second time; clear() has to bear
// being repeated.
TEST_F(ObjectMouseGlTest, afterClearNothingRuns) {
  run("box = place('ZrvCube', 'Box', 0)\n"
      "box:onMousePressed(count('press'))\n"
      "box:onMouseReleased(count('release'))\n"
      "box:onMouseOver(count('over'))\n"
      "box:clear()");
  frame();
  press(cx, cy);
  fire(ZrvEventEnum::MouseReleased, cx, cy);
  move(cx, cy);
  EXPECT_EQ(called("press") + called("release") + called("over"), 0);
}

TEST_F(ObjectMouseGlTest, aFailingScriptCallbackIsLoggedOnceAndKeepsRunning) {
  // The count goes up before the error is raised, so it shows that the callback ran on both
  // presses while the log took a single line.
  run("box = place('ZrvCube', 'Box', 0)\n"
      "box:onMousePressed(function() calls.press = called('press') + 1; error('boom') end)");
  frame();
  press(cx, cy);
  press(cx, cy);
  EXPECT_EQ(called("press"), 2);
  EXPECT_EQ(logged("Lua Error (onMousePressed of 'Box'): "), 1);
  EXPECT_EQ(logged("boom"), 1);
}

TEST_F(ObjectMouseGlTest, aPressCallbackMayClearAndDropItsOwnObject) {
  // Emptying objects leaves the global box as the script's reference, and the callback reads that
  // global instead of capturing the object. Setting it to nil and collecting can therefore destroy
  // the object while its own press is being delivered.
  run("box = place('ZrvCube', 'Box', 0)\n"
      "objects = {}\n"
      "box:onMousePressed(function() box:clear(); box = nil; collectgarbage() end)\n"
      "box:onMousePressed(count('later'))");
  frame();
  press(cx, cy);
  press(cx, cy);
  EXPECT_EQ(called("later"), 0) << "the clear removed the listener after it";
}

TEST_F(ObjectMouseGlTest, scriptListenersOfObjectsNeverInitialisedLeaveWithTheirState) {
  run("loose = ZrvCube.new()\n"
      "loose:onMousePressed(count('loose'))\n"
      "loose:onMouseOut(count('looseOut'))");
  // This native reference keeps the object alive through the reset, so the listeners must go
  // because their Lua state goes, not because the object is destroyed.
  auto loose = object<ZrvCube>("loose");
  // Shows that the listener was registered, without which the check after the reset would prove
  // nothing.
  ASSERT_TRUE(ZrvEventManager::getInstance()->hasListeners(ZrvEventEnum::MouseOut));
  engine->resetLuaState();
  EXPECT_FALSE(ZrvEventManager::getInstance()->hasListeners(ZrvEventEnum::MouseOut));
  // No callback into the discarded state may be left for these events to reach.
  press(cx, cy);
  move(cx, cy);
  loose->clear();
  loose.reset();
}
