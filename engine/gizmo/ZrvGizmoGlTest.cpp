// Selecting objects with the gizmo: clicks, pick modes, events, the size it
// keeps on screen and the engine's hooks.
#include "engine/gizmo/GizmoTestFixture.h"

#include "engine/core/Zorvane3DEngine.h"
#include "testing/GlTestWindow.h"

#include <OgreCamera.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>
#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// 15 is fired on attaching and 16 on detaching. The order in kReattached matters: the old object
// is let go before the new one is taken.
const std::vector<int> kAttached{15};
const std::vector<int> kReattached{16, 15};

}  // namespace

// A click is a press and a release at nearly the same place. Two pixels to the side are too far,
// while one pixel in both directions still counts, though that is 1.41 pixels on the diagonal.
TEST_P(GizmoGlTest, aClickAttachesAndAReleaseTwoPixelsAwaySelectsNothing) {
  auto box = cube();
  frame();
  click(centre());
  EXPECT_EQ(events, kAttached);
  EXPECT_EQ(gizmo->getAttachedObj(), box.get());
  EXPECT_TRUE(box->isGizmoSelected());

  gizmo->detach();
  // With the gizmo detached and a frame drawn, the next press reaches the cube and not a handle.
  // Clearing then drops the event the detach fired.
  frame();
  events.clear();
  press(centre());
  release(centre() + Ogre::Vector2(2, 0));
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(gizmo->getAttachedObj(), nullptr);
  press(centre());
  release(centre() + Ogre::Vector2(1, -1));
  EXPECT_EQ(events, kAttached) << "within a pixel it is a click";
}

// The handles stand over the cube they hold. After Escape they must stop taking clicks at once,
// and no frame is drawn between the detach and the click to help them.
TEST_P(GizmoGlTest, aClickWhereTheDetachedGizmoStoodSelectsTheObjectThere) {
  auto box = cube();
  frame();
  click(centre());
  frames(2);
  EXPECT_TRUE(gizmo->isAnyGizmoUnderScreenPoint(cx, cy));
  key("Esc", true);
  key("Esc", false);
  ASSERT_EQ(gizmo->getAttachedObj(), nullptr);
  EXPECT_FALSE(gizmo->isAnyGizmoUnderScreenPoint(cx, cy));
  events.clear();
  click(centre());
  EXPECT_EQ(events, kAttached);
  EXPECT_EQ(gizmo->getAttachedObj(), box.get());
}

// The right button goes by the object's own selection: the engine reports the cube as selected
// while the gizmo holds nothing and no handles appear.
TEST_P(GizmoGlTest, aRightClickSelectsWithoutTheGizmo) {
  auto box = cube();
  frame();
  engine->dispatchSyntheticMouseButton(cx, cy, OgreBites::BUTTON_RIGHT, true);
  engine->dispatchSyntheticMouseButton(cx, cy, OgreBites::BUTTON_RIGHT, false);
  EXPECT_TRUE(box->isSelected());
  EXPECT_EQ(engine->getSelectedObject(), box.get());
  EXPECT_EQ(gizmo->getAttachedObj(), nullptr);
  // Given up by hand, because detaching the gizmo would not end this selection.
  box->setSelected(false);
}

// Mode 1 refuses child objects and mode 2 takes them. A held modifier swaps the mode, so with
// children picked by default the same key makes the gizmo refuse them.
TEST_P(GizmoGlTest, pickModesDecideWhichObjectsAttach) {
  auto parent = cube(Ogre::Vector3(-200, 0, 0));
  auto child = cube(Ogre::Vector3(0, 100, 0), parent->getNode());
  // The refusals below rest on this mask; without it the child would count as an object at the
  // root.
  ASSERT_EQ(child->getMask(), ChildObject);
  for (const char* modifier : {"Ctrl", "MacCtrl", "Cmd", "Shift"}) {
    SCOPED_TRACE(modifier);
    gizmo->detach();
    gizmo->attach(child.get());
    EXPECT_EQ(gizmo->getAttachedObj(), nullptr) << "refused in mode 1";
    key(modifier, true);
    EXPECT_EQ(gizmo->getPickMode(), 2);
    gizmo->attach(child.get());
    EXPECT_EQ(gizmo->getAttachedObj(), child.get()) << "while the key is held";
    key(modifier, false);
    EXPECT_EQ(gizmo->getPickMode(), 1);
    // Detached first, so that a null afterwards means the attach was refused and not that the
    // child had been let go on the key's release.
    gizmo->detach();
    gizmo->attach(child.get());
    EXPECT_EQ(gizmo->getAttachedObj(), nullptr) << "refused again after the release";
  }

  gizmo->setPickChildObjectsByDefault(true);
  gizmo->attach(child.get());
  EXPECT_EQ(gizmo->getAttachedObj(), child.get());
  gizmo->detach();
  key("Shift", true);
  gizmo->attach(child.get());
  EXPECT_EQ(gizmo->getAttachedObj(), nullptr) << "a modifier inverts the default";
  key("Shift", false);

  // Its mask is neither an ordinary root object's nor a child's, so the pick mode must not decide
  // about it.
  auto stand = cube(Ogre::Vector3(200, 0, 0));
  stand->setMask(LightDebugModel);
  for (const bool children : {false, true}) {
    gizmo->setPickChildObjectsByDefault(children);
    gizmo->detach();
    gizmo->attach(stand.get());
    EXPECT_EQ(gizmo->getAttachedObj(), stand.get()) << "a light stand-in attaches in either mode";
  }
}

TEST_P(GizmoGlTest, aClickCountsTheModifierHeldWhenItsButtonWentDown) {
  // A child in front of its parent, both under the window's centre.
  auto parent = cube();
  auto child = cube(Ogre::Vector3(0, 0, 0), parent->getNode());
  // Both cubes share one centre, so the larger child encloses its parent and its face is the first
  // one the click meets. Picking the parent therefore depends on the mode and not on which is
  // nearer.
  child->setScale(Ogre::Vector3(1.5f, 1.5f, 1.5f));
  frame();
  struct Case {
    const char* name;
    std::vector<std::string> steps;
    ZrvBase3D* picked;
  };
  // The two middle rows tell press from release. With Shift let go before the button comes up, the
  // child is still picked; with Shift pressed only after the button went down, the parent is.
  const Case cases[] = {
      {"Shift around the click", {"shift down", "press", "release", "shift up"}, child.get()},
      {"Shift let go before the button", {"shift down", "press", "shift up", "release"}, child.get()},
      {"Shift pressed after the button", {"press", "shift down", "release", "shift up"}, parent.get()},
      {"no Shift", {"press", "release"}, parent.get()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves the centre free of handles, which would otherwise take the next press.
    gizmo->detach();
    for (const std::string& step : c.steps) {
      if (step == "press") press(centre());
      if (step == "release") release(centre());
      if (step == "shift down") key("Shift", true);
      if (step == "shift up") key("Shift", false);
    }
    EXPECT_EQ(gizmo->getAttachedObj(), c.picked);
  }
}

// attachChosen does not ask the pick mode, unlike attach. The parent is attached first, so a
// refused child would show as the gizmo staying where it was.
TEST_P(GizmoGlTest, anObjectChosenByItsElementAttachesInEitherPickMode) {
  auto parent = cube(Ogre::Vector3(-200, 0, 0));
  auto child = cube(Ogre::Vector3(0, 100, 0), parent->getNode());
  for (const bool children : {false, true}) {
    SCOPED_TRACE(children ? "child objects picked by default" : "objects at the root picked by default");
    gizmo->setPickChildObjectsByDefault(children);
    gizmo->attachChosen(parent.get());
    ASSERT_EQ(gizmo->getAttachedObj(), parent.get());
    events.clear();
    gizmo->attachChosen(child.get());
    EXPECT_EQ(gizmo->getAttachedObj(), child.get()) << "the gizmo stayed on the object held before";
    EXPECT_EQ(events, kReattached);
    EXPECT_TRUE(child->isGizmoSelected());
    EXPECT_FALSE(parent->isGizmoSelected()) << "the outline stayed on the object held before";
  }
  gizmo->setPickChildObjectsByDefault(false);
  // Playing still wins over an explicit choice: the child held until now is let go and cannot be
  // taken again.
  engine->setRunning(true);
  gizmo->attachChosen(child.get());
  EXPECT_EQ(gizmo->getAttachedObj(), nullptr) << "nothing attaches while the game plays";
  engine->setRunning(false);
}

TEST_P(GizmoGlTest, attachingFiresDetachedBeforeAttachedOnlyForAChange) {
  auto one = cube(Ogre::Vector3(-200, 0, 0));
  auto two = cube(Ogre::Vector3(200, 0, 0));
  struct Step {
    ZrvBase3D* object;
    bool force;
    std::vector<int> fired;
  };
  // The steps build on one another. Attaching the held object again fires 15 alone; with force it
  // is let go and taken again, which fires 16 and then 15; another object gives the same pair
  // without force.
  const Step steps[] = {
      {one.get(), false, kAttached},
      {one.get(), false, kAttached},
      {one.get(), true, kReattached},
      {two.get(), false, kReattached},
  };
  for (const Step& step : steps) {
    events.clear();
    gizmo->attach(step.object, step.force);
    EXPECT_EQ(events, step.fired);
    EXPECT_EQ(gizmo->getAttachedObj(), step.object);
  }
  EXPECT_FALSE(one->isGizmoSelected());
  EXPECT_TRUE(two->isGizmoSelected());
  events.clear();
  // Attaching null fires neither event, so listeners do not hear of it.
  gizmo->attach(nullptr);
  EXPECT_TRUE(events.empty());
}

// The gizmo is drawn 50 units from the eye on the line to its object, so its size does not depend
// on how far away the object is. With the target at 30 it lies beyond the object, with 3000 far in
// front of it.
TEST_P(GizmoGlTest, theGizmoKeepsItsSizeOnScreenAtAnyDistance) {
  // An arrow of 100 of the gizmo's units, 10 world units at 50 before the
  // eye, spans this share of the window's height whatever the window.
  const float fovY = engine->getCamera()->getFOVy().valueRadians();
  // At distance d the view is 2 * d * tan(fovY / 2) high. With a field of view of 60 degrees that
  // makes 57.7 units at 50, so an arrow of 10 units would take up about 0.17 of the height.
  const float arrowShare = 10.0f / (2.0f * 50.0f * std::tan(fovY / 2.0f));
  const float height = static_cast<float>(engine->getWindow()->getHeight());
  float reach[2] = {0, 0};
  const float distances[2] = {30, 3000};
  for (int i = 0; i < 2; ++i) {
    const ZrvViewpoint eye = view();
    auto target = cube(eye.eye + distances[i] * eye.forward);
    gizmo->attach(target.get());
    frames(2);
    const Ogre::Vector3 at = gizmo->getNode()->_getDerivedPosition();
    EXPECT_NEAR(at.distance(eye.eye), 50.0f, 1e-3f);
    // A point 50 units behind the eye would pass the distance check too; only the sign along the
    // view direction tells them apart.
    EXPECT_GT((at - eye.eye).dotProduct(eye.forward), 49.9f) << "before the eye, not behind it";
    reach[i] = onGizmo(Ogre::Vector3(100, 0, 0)).distance(screenOf(at));
    EXPECT_NEAR(reach[i], arrowShare * height, 0.02f * height) << "at " << distances[i];
  }
  // Compared with each other more strictly than with the computed share, as the constant size is
  // what counts.
  EXPECT_NEAR(reach[0], reach[1], 1.0f);
}

// Under a moved and turned parent the camera's local position is no longer its place in the world.
// A gizmo placed from the local one would miss both the distance and the line checked below.
TEST_P(GizmoGlTest, theGizmoStaysFiftyUnitsFromAParentedCamera) {
  Ogre::SceneNode* camNode = engine->getCamNode();
  Ogre::SceneNode* rig = engine->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(300, 40, -200));
  rig->yaw(Ogre::Degree(35));
  // A scene node has one parent at a time, so the camera leaves the root before it joins the rig.
  engine->getRootSceneNode()->removeChild(camNode);
  rig->addChild(camNode);
  auto target = cube(Ogre::Vector3(100, 0, 0));
  gizmo->attach(target.get());
  frames(2);
  const Ogre::Vector3 eye = view().eye;
  const Ogre::Vector3 at = gizmo->getNode()->_getDerivedPosition();
  EXPECT_NEAR(at.distance(eye), 50.0f, 1e-3f);
  // Two unit vectors with a dot product of 1 point the same way.
  EXPECT_NEAR((at - eye).normalisedCopy().dotProduct((Ogre::Vector3(100, 0, 0) - eye).normalisedCopy()), 1.0f, 1e-5f)
      << "on the line from the camera to the target";
  // The camera goes back under the root before the rig is destroyed, so that it does not hang on a
  // node that is gone.
  rig->removeChild(camNode);
  engine->getRootSceneNode()->addChild(camNode);
  engine->getSceneManager()->destroySceneNode(rig);
}

// Starting the game lets the object go with a single 16, and attach does nothing until the game
// stops. Stopping does not bring the object back; it has to be attached again.
TEST_P(GizmoGlTest, playingDetachesAndRefusesAttach) {
  auto box = cube();
  gizmo->attach(box.get());
  events.clear();
  engine->setRunning(true);
  EXPECT_EQ(events, std::vector<int>{16});
  EXPECT_FALSE(engine->isGizmoAttached());
  gizmo->attach(box.get());
  EXPECT_EQ(gizmo->getAttachedObj(), nullptr);
  engine->setRunning(false);
  gizmo->attach(box.get());
  EXPECT_TRUE(engine->isGizmoAttached());
}

// The gizmo has to let go as part of the removal, or it would go on pointing at an object that has
// left the scene.
TEST_P(GizmoGlTest, removingTheHeldObjectDetaches) {
  auto box = cube();
  gizmo->attach(box.get());
  events.clear();
  engine->remove3DObject(box.get());
  EXPECT_EQ(events, std::vector<int>{16});
  EXPECT_EQ(gizmo->getAttachedObj(), nullptr);
}

// An explicit selection comes before the gizmo's object. Once the selected object is gone, the
// engine must answer with the held one and not with a pointer to what was destroyed.
TEST_P(GizmoGlTest, theSelectedObjectFallsBackToTheGizmosOnceTheSelectionIsGone) {
  auto held = cube(Ogre::Vector3(200, 0, 0));
  // Made by hand and not added to the fixture's list, so that the reset below gives up the test's
  // only share of it.
  auto chosen = std::make_shared<ZrvCube>();
  chosen->init();
  chosen->addToScene(nullptr);
  chosen->setSelected(true);
  gizmo->attach(held.get());
  EXPECT_EQ(engine->getSelectedObject(), chosen.get());
  chosen->clear();
  chosen.reset();
  EXPECT_EQ(engine->getSelectedObject(), held.get());
  gizmo->detach();
  EXPECT_EQ(engine->getSelectedObject(), nullptr);
}

// Changing the width builds the shape anew. The gizmo keeps the object, and listeners get a 15
// with no 16 before it, so they must cope with hearing of an object they already know.
TEST_P(GizmoGlTest, aRebuiltShapeStaysHeld) {
  auto box = cube();
  gizmo->attach(box.get());
  events.clear();
  box->setWidth(50);
  EXPECT_EQ(gizmo->getAttachedObj(), box.get());
  EXPECT_TRUE(box->isGizmoSelected());
  EXPECT_EQ(events, kAttached);
}

TEST_P(GizmoGlTest, attachingAndDetachingInEditModeApplyTheGridRule) {
  auto box = cube();
  engine->setShowGridInEditMode(false);
  // Set against the rule on purpose, both here and before the detach. The grid ends up right only
  // if attaching and detaching apply the edit mode setting themselves.
  engine->enableGrid(true);
  gizmo->attach(box.get());
  EXPECT_FALSE(engine->getGridNode()->getAttachedObject(0)->isVisible());
  engine->setShowGridInEditMode(true);
  engine->enableGrid(false);
  gizmo->detach();
  EXPECT_TRUE(engine->getGridNode()->getAttachedObject(0)->isVisible());
}

// Setting up again has to release the old gizmo's object and leave a new one that hears the
// keyboard: Shift changes its pick mode and Escape detaches it.
TEST_P(GizmoGlTest, setupTwiceLeavesOneWorkingGizmo) {
  auto box = cube();
  gizmo->attach(box.get());
  engine->setupGizmo();
  engine->setupGizmo();
  // Fetched again, since the pointer from before belongs to the gizmo that was replaced.
  gizmo = engine->getGizmo();
  EXPECT_FALSE(box->isGizmoSelected()) << "the old gizmo let go";
  key("Shift", true);
  EXPECT_EQ(gizmo->getPickMode(), 2);
  key("Shift", false);
  gizmo->attach(box.get());
  frames(2);
  key("Esc", true);
  key("Esc", false);
  EXPECT_EQ(gizmo->getAttachedObj(), nullptr);
}

// Reads drawn pixels and not flags, so it also fails if a handle counts as visible but never
// reaches the screen.
TEST_P(GizmoGlTest, theHandlesShowOnlyWhileAnObjectIsHeld) {
  Ogre::Viewport* viewport = engine->getWindow()->getViewport(0);
  const Ogre::ColourValue background = viewport->getBackgroundColour();
  // The handles are half transparent, so whatever lies behind them mixes in. On black, and without
  // the grid, red and green stay clear enough for the limits below.
  viewport->setBackgroundColour(Ogre::ColourValue::Black);
  engine->setShowGridInEditMode(false);
  auto box = cube();
  gizmo->attach(box.get());
  frames(3);
  // Beside the cube, on the X axis's shaft and the Y axis's.
  const Ogre::Vector2 onX = onGizmo(Ogre::Vector3(80, 0, 0));
  const Ogre::Vector2 onY = onGizmo(Ogre::Vector3(0, 80, 0));
  const auto probe = [&](const Ogre::Vector2& at) {
    return GlTestWindow::pixelOf(*engine->getWindow(), static_cast<unsigned>(px(at.x)), static_cast<unsigned>(px(at.y)));
  };
  const Ogre::ColourValue red = probe(onX);
  EXPECT_GT(red.r, 0.3f);
  EXPECT_LT(red.g, 0.1f);
  EXPECT_LT(red.b, 0.1f);
  const Ogre::ColourValue green = probe(onY);
  EXPECT_GT(green.g, 0.3f);
  EXPECT_LT(green.r, 0.1f);
  gizmo->detach();
  frames(2);
  EXPECT_LT(probe(onX).r, 0.05f);
  EXPECT_LT(probe(onY).g, 0.05f);
  // Put back because the window may serve further tests, which would otherwise start on a black
  // background with no grid.
  viewport->setBackgroundColour(background);
  engine->setShowGridInEditMode(true);
}

ZRV_BOTH_CAMERAS(GizmoGlTest);
