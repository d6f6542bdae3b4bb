/*
 * Checks how view settings reach the scene: camera placement, the Z-axis mirror, the edit-mode
 * grid, resize events and the answers given when there is no window. The fixture builds a scene
 * without a render window and hangs a probe object on the grid node. Tests change settings through
 * Lua or directly on the engine, then read the camera node, the camera or the probe.
 */
#include "engine/app/ZrvEvent.h"
#include "engine/core/TimedEngineFixture.h"

#include <OgreCamera.h>
#include <OgreManualObject.h>

#include <cmath>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Turns in local space multiply on the right, so the product reads in the order in which
// `setCamera` applies them. Swapping factors would give another orientation as soon as two angles
// are non-zero.
Ogre::Quaternion turned(float yaw, float pitch, float roll) {
  // Each turn in the node's own space: yaw first, then pitch, then roll.
  return Ogre::Quaternion(Ogre::Degree(yaw), Ogre::Vector3::UNIT_Y) *
         Ogre::Quaternion(Ogre::Degree(pitch), Ogre::Vector3::UNIT_X) *
         Ogre::Quaternion(Ogre::Degree(roll), Ogre::Vector3::UNIT_Z);
}

class ViewTest : public TimedEngineTest {
 protected:
  void SetUp() override {
    TimedEngineTest::SetUp();
    // The camera node, the scene manager and the grid node used below need the scene to be set up
    // first.
    setupScene();
    // An Ogre scene node passes visibility on to its attached objects and offers no way to read it
    // back, so this empty object serves as the probe.
    grid = engine->getSceneManager()->createManualObject();
    engine->getGridNode()->attachObject(grid);
  }
  bool gridObjectShown() const { return grid->getVisible(); }

  // Created by the scene manager, which also owns it; the fixture must not delete it.
  Ogre::ManualObject* grid = nullptr;
};

// One Lua call, the state of the flip before it, and the placement expected of the camera node.
struct CameraCase {
  const char* call;
  bool flip;
  Ogre::Vector3 position;
  Ogre::Quaternion orientation;
};

}  // namespace

TEST_F(ViewTest, setCameraMirrorsZAndYawOnlyWhileTheFlipIsOnAndASeventhArgumentTakesOverTheTurns) {
  // With the flip, z 10 becomes -10 and yaw 90 becomes -90, while pitch and roll keep their signs.
  // A seventh argument replaces all three turns: 10 alone means pitch 10 with yaw and roll 0, and
  // a yaw given this way is not mirrored, so 50 stays 50 though z is still negated. If the seventh
  // is nil, the eighth and ninth are ignored.
  const CameraCase cases[] = {
      {"engine.setCamera(0, 0, 10, 0, 90, 0)", true, {0, 0, -10}, turned(-90, 0, 0)},
      {"engine.setCamera(0, 0, 10, 0, 90, 0)", false, {0, 0, 10}, turned(90, 0, 0)},
      {"engine.setCamera(1, 2, 3, 20, 30, 40)", true, {1, 2, -3}, turned(-30, 20, 40)},
      {"engine.setCamera(1, 2, 3, 20, 30, 40, 10)", true, {1, 2, -3}, turned(0, 10, 0)},
      {"engine.setCamera(1, 2, 3, 20, 30, 40, 10)", false, {1, 2, 3}, turned(0, 10, 0)},
      {"engine.setCamera(0, 0, 5, 20, 30, 40, 10, 50, 60)", true, {0, 0, -5}, turned(50, 10, 60)},
      {"engine.setCamera(0, 0, 5, 20, 30, 40, nil, 50, 60)", true, {0, 0, -5}, turned(-30, 20, 40)},
  };
  for (const CameraCase& c : cases) {
    SCOPED_TRACE(std::string(c.call) + (c.flip ? " with the flip" : " without the flip"));
    // Writing the flag directly leaves the camera's reflection alone; only the node's placement is
    // under test.
    engine->enableZAxisFlip = c.flip;
    // Starting from another position and a tilt shows that the call replaces the old placement: a
    // turn added to the 33 degrees would miss the expected orientation.
    engine->getCamNode()->setPosition(7, 7, 7);
    engine->getCamNode()->pitch(Ogre::Degree(33));
    run(c.call);
    EXPECT_TRUE(engine->getCamNode()->getPosition().positionEquals(c.position, 1e-4f))
        << engine->getCamNode()->getPosition();
    EXPECT_TRUE(engine->getCamNode()->getOrientation().equals(c.orientation, Ogre::Degree(0.01f)))
        << engine->getCamNode()->getOrientation();
  }
}

TEST_F(ViewTest, setCameraRefusesAStringWhereANumberBelongs) {
  // `pcall` returns false first when the call raises an error, and `tostring` looks at that value
  // only.
  EXPECT_EQ(eval("pcall(engine.setCamera, 0, 0, 0, 0, 'x', 0)"), "false");
  EXPECT_EQ(eval("pcall(engine.setCamera, 0, 0, 0, 0, 0)"), "false") << "six numbers are needed";
}

TEST_F(ViewTest, setCameraWithAValueThatIsNoFiniteNumberLeavesTheCameraAsItWas) {
  // Infinities of both signs, a NaN and an infinite optional yaw: all nine values are checked
  // before the node is touched, so one bad value rejects the whole call.
  for (const char* call : {"engine.setCamera(0, 0, -math.huge, 0, 0, 0)", "engine.setCamera(math.huge, 0, 0, 0, 0, 0)",
                           "engine.setCamera(0, 0, 0, 0/0, 0, 0)", "engine.setCamera(0, 0, 0, 0, 0, 0, 10, math.huge)"}) {
    engine->getCamNode()->setPosition(7, 7, 7);
    engine->getCamNode()->setOrientation(Ogre::Quaternion::IDENTITY);
    run(call);
    // Exact comparison is fine here because the node must not have been written at all.
    EXPECT_EQ(engine->getCamNode()->getPosition(), Ogre::Vector3(7, 7, 7)) << call;
    EXPECT_EQ(engine->getCamNode()->getOrientation(), Ogre::Quaternion::IDENTITY) << call;
  }
}

TEST_F(ViewTest, resetCameraPutsTheCameraBackAtTheStartView) {
  run("engine.setCamera(1, 2, 3, 20, 30, 40)");
  engine->resetCamera();
  // The start position does not depend on the flip: z is set to 500, not mirrored.
  EXPECT_EQ(engine->getCamNode()->getPosition(), Ogre::Vector3(0, 100, 500));
  EXPECT_EQ(engine->getCamNode()->getOrientation(), Ogre::Quaternion::IDENTITY);
}

TEST_F(ViewTest, theZAxisFlipFromLuaSwitchesTheCamerasMirror) {
  Ogre::Camera* camera = engine->getCamera();
  run("engine.setEnableZAxisFlip(1)");
  EXPECT_EQ(eval("engine.getEnableZAxisFlip()"), "true");
  ASSERT_TRUE(camera->isReflected());
  // The mirror is the plane z = 0: its normal is the Z axis and its distance from the origin is 0.
  EXPECT_EQ(camera->getReflectionPlane().normal, Ogre::Vector3::UNIT_Z);
  EXPECT_FLOAT_EQ(camera->getReflectionPlane().d, 0.0f);

  run("engine.setEnableZAxisFlip(0)");
  EXPECT_EQ(eval("engine.getEnableZAxisFlip()"), "false");
  EXPECT_FALSE(camera->isReflected()) << "an unflipped game is not seen in a mirror";

  run("engine.setEnableZAxisFlip(-3)");
  EXPECT_TRUE(engine->getEnableZAxisFlip()) << "any non-zero value switches it on";
  EXPECT_EQ(eval("pcall(engine.setEnableZAxisFlip, 1.5)"), "false") << "an integer is required";
  // The refused call must leave the flag as the previous one set it.
  EXPECT_TRUE(engine->getEnableZAxisFlip());
}

TEST_F(ViewTest, theGridFollowsItsOptionInEditModeOnly) {
  // Turning the option off in edit mode hides the grid at once, both in the engine's own flag and
  // on the attached object.
  engine->setShowGridInEditMode(false);
  EXPECT_FALSE(engine->gridShown());
  EXPECT_FALSE(gridObjectShown());

  engine->setGameState(true, false, Playing);
  // The new value is stored, but the grid rule returns early unless the game is stopped, so the
  // grid stays hidden.
  engine->setShowGridInEditMode(true);
  EXPECT_FALSE(gridObjectShown()) << "a running game keeps its grid";
  engine->setGameState(true, true, Paused);
  engine->updateEditModeOverlays();
  EXPECT_FALSE(gridObjectShown());

  engine->setGameState(false, false, Stopped);
  // Back in edit mode, the rule applies the option stored during play.
  engine->refreshEditModeGrid();
  EXPECT_TRUE(engine->gridShown());
  EXPECT_TRUE(gridObjectShown());
}

TEST_F(ViewTest, aViewOptionSetToTheValueItHasDoesNoWork) {
  // This hides the grid while its option stays on, so any run of the grid rule would show it again
  // and give itself away.
  engine->enableGrid(false);
  engine->setShowGridInEditMode(true);
  EXPECT_FALSE(gridObjectShown()) << "unchanged option: the grid rule did not run";
  // Off is already the value of this option, so this call returns early as well.
  engine->setShowShadersInEditMode(false);
  EXPECT_FALSE(gridObjectShown());

  engine->setShowShadersInEditMode(true);
  EXPECT_TRUE(engine->getShowShadersInEditMode());
  EXPECT_TRUE(gridObjectShown()) << "a changed shader option re-applies the grid rule";
}

TEST_F(ViewTest, theResizeEventReachesEveryListenerAlsoInEditMode) {
  int calls = 0;
  const int id = engine->addEventListener(
      ZrvEventEnum::WindowResized,
      [&calls](std::shared_ptr<ZrvEvent> event) { calls += event->getType() == ZrvEventEnum::WindowResized; },
      ZrvListenerMode::GameRunning);
  engine->windowResized(nullptr);
  // The callback refers to the local `calls`, so it must be gone before the test returns.
  engine->removeEventListener(ZrvEventEnum::WindowResized, id);
  EXPECT_EQ(calls, 1);
}

TEST_F(ViewTest, withoutAWindowThereIsNoSizeAndNothingToCapture) {
  EXPECT_EQ(engine->getWindowWidth(), 0u);
  EXPECT_EQ(engine->getWindowHeight(), 0u);
  EXPECT_EQ(engine->getWindowSize(), Ogre::Vector2(0, 0));
  EXPECT_FALSE(engine->isFullScreen());
  // With no window this does nothing; the call only has to return.
  engine->setFullScreen(true);
  EXPECT_TRUE(engine->captureSceneThumbnail(200, 130).empty());
  EXPECT_TRUE(engine->captureWindowContents(200, 130).empty());
  // The position differs from the viewpoint requested next, so a camera left there would be
  // noticed.
  engine->getCamNode()->setPosition(1, 2, 3);
  EXPECT_TRUE(engine->captureSceneFromView(200, 130, {0, 0, 5}, {0, 0, 0}).empty());
  EXPECT_EQ(engine->getCamNode()->getPosition(), Ogre::Vector3(1, 2, 3)) << "the camera is put back";
  EXPECT_EQ(engine->getCamNode()->getOrientation(), Ogre::Quaternion::IDENTITY);
}
