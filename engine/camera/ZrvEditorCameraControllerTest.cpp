// The editor's fly camera: keys accelerate it towards its top speed, it
// coasts to an exact stop, the mouse turns it while a button is held, the
// engine pauses it and hands the view to the game camera on play.
#include "engine/camera/ZrvEditorCameraController.h"
#include "engine/core/TimedEngineFixture.h"
#include "engine/input/InputEvents.h"

#include <OgreInput.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The pointer position starts from the 400, 300 at which the tests press the button, and xrel and
// yrel carry the movement itself. So drag(100, 0) arrives at 500, 300, the point where the first
// drag test then releases.
OgreBites::MouseMotionEvent drag(int dx, int dy) {
  OgreBites::MouseMotionEvent event = motion(400 + dx, 300 + dy);
  event.xrel = dx;
  event.yrel = dy;
  return event;
}

// The tests send keys, mouse events and frames through the engine rather than straight to the
// controller, so the wiring between them is tested too. The controller is shared with the engine,
// while the node is a plain pointer that must not be used after the scene is gone.
class EditorCameraTest : public TimedEngineTest {
 protected:
  void SetUp() override {
    TimedEngineTest::SetUp();
    setupScene();
    engine->setupEditorCamera();
    controller = engine->getCameraController();
    node = engine->getCamNode();
  }
  void hold(int code) { engine->keyPressed(key(code, true)); }
  void release(int code) { engine->keyReleased(key(code, false)); }
  // The expected numbers below count on a frame lasting 1/60 s: 60 frames make one second of
  // flight.
  void frames(int count) {
    for (int i = 0; i < count; ++i) engine->wholeFrame();
  }
  float speed() const { return controller->getVelocity().length(); }
  float yawDegrees() const { return node->getOrientation().getYaw().valueDegrees(); }

  std::shared_ptr<ZrvEditorCameraController> controller;
  Ogre::SceneNode* node = nullptr;
};

// Speed grows by 33.333 a frame, so it is 166.667 after five frames and 200 after six. Each frame
// moves by the speed already raised in it: the first five cover 500 / 60 = 8.333, the other 55
// cover 55 * 200 / 60 = 183.333, together 191.667.
TEST_F(EditorCameraTest, HoldingWReachesTopSpeedInSixFramesAndCoversOneSecondsFlight) {
  frames(5);
  EXPECT_EQ(speed(), 0.0f) << "no key, no motion";
  hold('w');
  frames(5);
  EXPECT_NEAR(speed(), 166.667f, 0.01f);
  frames(1);
  EXPECT_NEAR(speed(), 200.0f, 0.001f);
  frames(54);
  EXPECT_NEAR(node->getPosition().z, -191.667f, 0.5f) << "forward is the node's -Z";
  EXPECT_NEAR(node->getPosition().x, 0.0f, 1e-4f);
  EXPECT_NEAR(node->getPosition().y, 0.0f, 1e-4f);
}

// Shift has to raise the acceleration as well as the limit: at the plain 33.333 a frame, 60 frames
// would reach 2000 and not 4000. Letting go cuts the speed to 200 within one frame instead of
// slowing down gradually.
TEST_F(EditorCameraTest, LeftShiftRaisesTheLimitTwentyfoldAndLettingGoDropsAtOnce) {
  hold(OgreBites::SDLK_LSHIFT);
  hold(OgreBites::SDLK_UP);
  frames(60);
  EXPECT_NEAR(speed(), 4000.0f, 0.5f);
  release(OgreBites::SDLK_LSHIFT);
  frames(1);
  EXPECT_NEAR(speed(), 200.0f, 0.001f);
}

TEST_F(EditorCameraTest, KeysMoveAlongTheNodesOwnAxes) {
  struct Case {
    int code;
    Ogre::Vector3 direction;
  };
  const Case cases[] = {
      {'w', {0, 0, -1}},
      {OgreBites::SDLK_DOWN, {0, 0, 1}},
      {'s', {0, 0, 1}},
      {'a', {-1, 0, 0}},
      {OgreBites::SDLK_LEFT, {-1, 0, 0}},
      {'d', {1, 0, 0}},
      {OgreBites::SDLK_RIGHT, {1, 0, 0}},
      {OgreBites::SDLK_PAGEUP, {0, 1, 0}},
      {OgreBites::SDLK_PAGEDOWN, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    // Switching off and on drops the velocity and the held keys, so a case does not inherit motion
    // from the one before.
    controller->setEnabled(false);
    controller->setEnabled(true);
    node->setPosition(Ogre::Vector3::ZERO);
    // Turned a quarter to the left: the node's -Z points along world -X.
    node->setOrientation(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y));
    hold(c.code);
    frames(1);
    release(c.code);
    // The expected direction is turned with the node: for 'w', (0, 0, -1) becomes (-1, 0, 0) under
    // the quarter turn. A controller moving along world axes would fail here. The position is
    // normalised because the case checks the direction and not the length of the first step.
    const Ogre::Vector3 expected = node->getOrientation() * c.direction;
    EXPECT_TRUE(node->getPosition().normalisedCopy().positionEquals(expected, 1e-4f))
        << "key " << c.code << " moved to " << node->getPosition();
  }
}

// Ten frames are enough for the top speed of 200, and the first frame without keys leaves 200 * (1
// - 10 / 60) = 166.667. The later comparisons are exact on purpose: a tiny leftover velocity would
// keep moving the node.
TEST_F(EditorCameraTest, ReleasedItSlowsByTenTimesTheFrameTimeAndStopsExactly) {
  hold('w');
  frames(10);
  release('w');
  const float before = speed();
  frames(1);
  EXPECT_NEAR(speed(), before * (1.0f - 10.0f / 60.0f), 1e-3f);
  frames(200);
  EXPECT_EQ(controller->getVelocity(), Ogre::Vector3::ZERO);
  const Ogre::Vector3 resting = node->getPosition();
  frames(3);
  EXPECT_EQ(node->getPosition(), resting);
}

// The factor for a frame is 1 - 10 * frame time, held at zero or above. At 10 fps it is exactly 0;
// at 5 fps it would be -1 and throw the camera backwards at full speed if it were not held. At 60
// fps, 200 * (5 / 6)^117 is still about 1e-7, so the exact zero needs a cut-off and does not come
// from the multiplying alone.
TEST_F(EditorCameraTest, ReleasedItSlowsWithoutEverReversingAtAnyFrameRate) {
  struct Case {
    float fps;
    float firstFactor;  // speed after the first frame without keys, per speed before
    int framesToStop;
  };
  const Case cases[] = {{60, 1.0f - 10.0f / 60.0f, 117}, {10, 0.0f, 1}, {5, 0.0f, 1}};
  for (const Case& c : cases) {
    controller->setEnabled(false);
    controller->setEnabled(true);
    node->setPosition(Ogre::Vector3::ZERO);
    node->resetOrientation();
    // The frame time is set by hand and handleCamera is called directly, which lets the test
    // choose frame rates other than the fixture's.
    Ogre::FrameEvent event{};
    event.timeSinceLastFrame = 1.0f / c.fps;
    hold('w');
    // Two seconds of frames at the given rate: 120, 20 or 10 calls.
    for (int i = 0; i < 2 * c.fps; ++i) controller->handleCamera(event);
    ASSERT_NEAR(speed(), 200.0f, 1e-3f) << c.fps << " fps";
    release('w');
    controller->handleCamera(event);
    EXPECT_NEAR(speed(), 200.0f * c.firstFactor, 1e-3f) << c.fps << " fps";
    int frames = 1;
    float lastZ = node->getPosition().z;
    float lastSpeed = speed();
    // The bound of 1000 ends the loop with a failed count if the velocity does not reach zero.
    while (controller->getVelocity() != Ogre::Vector3::ZERO && frames < 1000) {
      controller->handleCamera(event);
      ++frames;
      EXPECT_LE(controller->getVelocity().z, 0.0f) << c.fps << " fps: it flies forward (-z) or not at all";
      EXPECT_LE(speed(), lastSpeed) << c.fps << " fps";
      EXPECT_LE(node->getPosition().z, lastZ) << c.fps << " fps: never back";
      lastZ = node->getPosition().z;
      lastSpeed = speed();
    }
    EXPECT_EQ(frames, c.framesToStop) << c.fps << " fps";
  }
}

// Keys that cancel out count as no key at all: the speed falls from 200 to 166.667 in one frame,
// just as after a release.
TEST_F(EditorCameraTest, OppositeKeysTogetherDecelerate) {
  hold('w');
  frames(10);
  hold('s');
  const float before = speed();
  frames(1);
  EXPECT_NEAR(speed(), before * (1.0f - 10.0f / 60.0f), 1e-3f);
}

// The release arrives while the controller is paused and must still be recorded, or 'w' would push
// on after the pause with no key down.
TEST_F(EditorCameraTest, PausedItHoldsStillAndAKeyReleasedMeanwhileStillCounts) {
  hold('w');
  frames(10);
  engine->setCameraControllerPaused(true);
  const Ogre::Vector3 held = node->getPosition();
  frames(5);
  EXPECT_TRUE(controller->getPaused());
  EXPECT_EQ(node->getPosition(), held);
  release('w');
  engine->setCameraControllerPaused(false);
  frames(1);
  EXPECT_FALSE(controller->getPaused());
  EXPECT_LT(speed(), 200.0f) << "the key let go during the pause no longer pushes";
  frames(200);
  EXPECT_EQ(controller->getVelocity(), Ogre::Vector3::ZERO);
}

// Presses are treated the other way round from releases: one made during the pause is dropped, and
// the key has no effect afterwards even though it was not let go.
TEST_F(EditorCameraTest, KeysPressedWhilePausedAreIgnored) {
  engine->setCameraControllerPaused(true);
  frames(1);
  hold('w');
  engine->setCameraControllerPaused(false);
  frames(10);
  EXPECT_EQ(node->getPosition(), Ogre::Vector3::ZERO);
}

// One pixel turns the camera by 0.15 degrees: 100 pixels to the right give a yaw of -15, 40 pixels
// down a pitch of -6. The orientation is reset before each button so that the turns do not add up.
TEST_F(EditorCameraTest, DraggingWithAnyButtonTurnsTheCamera) {
  for (const int which : {OgreBites::BUTTON_LEFT, OgreBites::BUTTON_MIDDLE, OgreBites::BUTTON_RIGHT}) {
    node->resetOrientation();
    engine->mousePressed(button(400, 300, true, which));
    engine->mouseMoved(drag(100, 0));
    engine->mouseReleased(button(500, 300, false, which));
    EXPECT_NEAR(yawDegrees(), -15.0f, 1e-3f) << "button " << which;
  }
  node->resetOrientation();
  engine->mouseMoved(drag(100, 40));
  EXPECT_EQ(node->getOrientation(), Ogre::Quaternion::IDENTITY) << "no button, no turn";

  engine->mousePressed(button(400, 300, true));
  engine->mouseMoved(drag(0, 40));
  engine->mouseReleased(button(400, 340, false));
  EXPECT_NEAR(node->getOrientation().getPitch().valueDegrees(), -6.0f, 1e-3f);
}

// The grid jumps in steps of 100 and sits 25 past the cell's start, at a fixed height of -50. The
// division cuts towards zero: 1234 gives 1200 + 25, and -150 gives -100 + 25 = -75, not -175.
// Under the flip z is negated first, so 567 gives -500 + 25 = -475.
TEST_F(EditorCameraTest, TheGridFollowsTheCameraInHundredUnitCells) {
  struct Case {
    bool flip;
    Ogre::Vector3 camera;
    Ogre::Vector3 grid;
  };
  const Case cases[] = {
      {true, {1234, 0, 567}, {1225, -50, -475}},
      {false, {1234, 0, 567}, {1225, -50, 525}},
      {false, {-150, 7, -20}, {-75, -50, 25}},
  };
  for (const Case& c : cases) {
    engine->setEnableZAxisFlip(c.flip);
    node->setPosition(c.camera);
    frames(1);
    EXPECT_TRUE(engine->getGridNode()->getPosition().positionEquals(c.grid, 1e-3f))
        << c.camera << " flip " << c.flip << " gave " << engine->getGridNode()->getPosition();
  }
}

TEST_F(EditorCameraTest, PlayHandsTheViewToTheGameCameraAndStopGivesItBack) {
  hold('w');
  frames(3);
  engine->initGameMode();
  EXPECT_FALSE(controller->getEnabled());
  EXPECT_EQ(controller->getVelocity(), Ogre::Vector3::ZERO) << "disabling forgets the flight";
  EXPECT_EQ(eval("engine.camera.cameraController.name"), "cameraController") << "the game's controller";

  engine->stop(nullptr);
  EXPECT_TRUE(controller->getEnabled());
  EXPECT_TRUE(engine->editorCameraEnabled());
  // The same Lua path named the game's controller during play; after the stop it leads to the
  // editor's again.
  EXPECT_EQ(eval("engine.camera.cameraController.enabled"), "true");
  run("engine.camera.cameraController.paused = 1");
  EXPECT_TRUE(controller->getPaused());
  frames(5);
  EXPECT_EQ(controller->getVelocity(), Ogre::Vector3::ZERO) << "w was held before play: not any more";
}

}  // namespace
