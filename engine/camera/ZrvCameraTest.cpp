// The script camera objects: "camera" reads and places the live camera
// through the Z-axis flip, "setCamera" places it and sets the lens while a
// game runs, announcing far-clip changes to the scene.
#include "engine/app/ZrvEvent.h"
#include "engine/app/ZrvFarClipChangedEvent.h"
#include "engine/camera/ZrvEditorCameraController.h"
#include "engine/camera/ZrvGameCameraController.h"
#include "engine/models/CharacterTestFixture.h"

#include <OgreCamera.h>
#include <OgreMatrix3.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Each test drives the camera with a line of Lua through run or eval and then checks the Ogre
// camera node itself, so a script reading that merely echoes the written value cannot hide a wrong
// node.
class CameraObjectsTest : public TimedEngineTest {
 protected:
  void SetUp() override {
    TimedEngineTest::SetUp();
    setupScene();
    // The tests below fetch the editor controller from the engine and change its type, so it is
    // set up for each of them, after the scene.
    engine->setupEditorCamera();
  }
  Ogre::SceneNode& node() { return *engine->getCamNode(); }
  // std::stof throws on text that is not a number, so a member that reads as nil ends the test
  // instead of passing as 0.
  float number(const std::string& code) { return std::stof(eval(code)); }
  float pitchOfNode() { return node().getOrientation().getPitch().valueDegrees(); }
  // The node's own yaw-pitch-roll reading, unflipped.
  Ogre::Vector3 yawPitchRoll() {
    Ogre::Matrix3 r;
    node().getOrientation().ToRotationMatrix(r);
    Ogre::Radian yaw, pitch, roll;
    // The YXZ order puts yaw outermost, so a yaw of -30 and a roll of 10 come back as those two
    // numbers, unmixed.
    r.ToEulerAnglesYXZ(yaw, pitch, roll);
    return {yaw.valueDegrees(), pitch.valueDegrees(), roll.valueDegrees()};
  }
};

TEST_F(CameraObjectsTest, cameraRotationsAreSeenThroughTheFlip) {
  engine->enableZAxisFlip = true;
  run("camera.rotationY = 30");
  EXPECT_NEAR(number("camera.rotationY"), 30.0f, 1e-3f);
  EXPECT_NEAR(yawPitchRoll().x, -30.0f, 1e-3f);
  // Mirroring Z reverses turns about X and Y but not about Z: the roll of 10 reaches the node as
  // 10, while the yaw of 30 became -30.
  run("camera.rotationZ = 10");
  EXPECT_NEAR(yawPitchRoll().z, 10.0f, 1e-3f);
  EXPECT_NEAR(yawPitchRoll().x, -30.0f, 1e-3f);
  EXPECT_NEAR(number("camera.rotationY"), 30.0f, 1e-3f) << "the other angles survive";
}

TEST_F(CameraObjectsTest, cameraZIsMirroredUnderTheFlip) {
  for (const bool flip : {true, false}) {
    engine->enableZAxisFlip = flip;
    run("camera.x = 1; camera.y = 2; camera.z = 5");
    // With the flip on, 5 is stored as -5 and the script still reads 5.0; with it off, both sides
    // hold 5.
    EXPECT_EQ(node().getPosition(), Ogre::Vector3(1, 2, flip ? -5 : 5));
    EXPECT_EQ(eval("camera.z"), "5.0");
  }
}

TEST_F(CameraObjectsTest, aPositionThatIsNotFiniteLeavesTheCameraWhereItIs) {
  run("camera.x = 1; camera.y = 2; camera.z = 3");
  // The node's own position is the reference, so the check holds whichever way the flip is set.
  const Ogre::Vector3 before = node().getPosition();
  for (const char* object : {"camera", "setCamera"}) {
    for (const char* axis : {"x", "y", "z"}) {
      // 1e39 is finite as a Lua number but beyond the float range of about 3.4e38. It turns
      // infinite once narrowed, so a check on the double alone would let it through.
      for (const char* value : {"0/0", "math.huge", "-math.huge", "1e39"}) {
        run(std::string(object) + "." + axis + " = " + value);
        EXPECT_EQ(node().getPosition(), before) << object << "." << axis << " = " << value;
      }
    }
  }
}

TEST_F(CameraObjectsTest, setCameraPitchesTheNodeTheOppositeWayWhateverTheFlip) {
  for (const bool flip : {true, false}) {
    engine->enableZAxisFlip = flip;
    // Without this the second pass would start from the -30 degree pitch the first one left.
    node().resetOrientation();
    run("setCamera.rotationX = 30");
    EXPECT_NEAR(pitchOfNode(), -30.0f, 1e-3f) << "flip " << flip;
    // The reading does follow the flip: the same node pitch of -30 reads as 30 with it on and as
    // -30 with it off.
    EXPECT_NEAR(number("camera.rotationX"), flip ? 30.0f : -30.0f, 1e-3f);
  }
}

TEST_F(CameraObjectsTest, setCameraPlacesTheNodeAndIsWriteOnly) {
  engine->enableZAxisFlip = true;
  run("setCamera.x = 3; setCamera.y = 4; setCamera.z = 5");
  EXPECT_EQ(node().getPosition(), Ogre::Vector3(3, 4, -5));
  // pcall gives false first when the function raises an error, so reading setCamera.x must fail
  // loudly and not yield nil.
  EXPECT_EQ(eval("pcall(function() return setCamera.x end)"), "false");
}

TEST_F(CameraObjectsTest, orientationComponentsAreNormalisedAndAZeroQuaternionIsRefused) {
  // From the identity, setting Y to 1 gives (1, 0, 1, 0) of length sqrt(2), and dividing by that
  // leaves about 0.7071 in both W and Y.
  run("camera.orientationW = 1; camera.orientationY = 1");
  EXPECT_NEAR(number("camera.orientationW"), std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(number("camera.orientationY"), std::sqrt(0.5f), 1e-5f);
  // Only Z is non-zero here, so writing 0 to it would leave a quaternion of length zero, which has
  // no direction to normalise to.
  node().setOrientation(Ogre::Quaternion(0, 0, 0, 1));
  run("camera.orientationZ = 0");
  EXPECT_EQ(node().getOrientation(), Ogre::Quaternion(0, 0, 0, 1)) << "no orientation from nothing";
}

TEST_F(CameraObjectsTest, rotationsThatAreNoFiniteNumberLeaveTheCameraAsItWas) {
  // A start that is turned about two axes makes a silent reset to the identity show up as a
  // failure.
  const Ogre::Quaternion start = Ogre::Quaternion(Ogre::Degree(20), Ogre::Vector3::UNIT_Y) *
                                 Ogre::Quaternion(Ogre::Degree(10), Ogre::Vector3::UNIT_X);
  // Both modes are tried because the first-person preview turns the camera by differences, where a
  // NaN would spread into the node's orientation.
  for (const char* mode : {"", "firstPerson"}) {
    engine->getCameraController()->setControllerType(mode);
    for (const char* member : {"camera.rotationX", "camera.rotationY", "camera.rotationZ", "setCamera.rotationX",
                               "setCamera.rotationY", "setCamera.rotationZ"}) {
      for (const char* value : {"0/0", "math.huge", "-math.huge"}) {
        // Set anew for each value, so that one failing case does not make the following ones fail
        // too.
        node().setOrientation(start);
        run(std::string(member) + " = " + value);
        EXPECT_EQ(node().getOrientation(), start) << member << " = " << value << " in mode '" << mode << "'";
      }
    }
  }
  engine->getCameraController()->setControllerType("");
  run("camera.rotationY = 45");
  EXPECT_NEAR(number("camera.rotationY"), 45.0f, 1e-3f) << "a finite angle still turns it";
}

TEST_F(CameraObjectsTest, theLensIsOnlySetWhileTheGameRuns) {
  Ogre::Camera* camera = engine->getCamera();
  camera->setFOVy(Ogre::Degree(60));
  camera->setNearClipDistance(15);
  camera->setFarClipDistance(1000);
  // Still in edit mode: all three writes must be ignored without an error, leaving 60, 15 and
  // 1000.
  run("setCamera.fov = 90; setCamera.minDistance = 3; setCamera.maxDistance = 50");
  EXPECT_NEAR(camera->getFOVy().valueDegrees(), 60.0f, 1e-3f);
  EXPECT_EQ(camera->getNearClipDistance(), 15.0f);
  EXPECT_EQ(camera->getFarClipDistance(), 1000.0f);

  play();
  // The cases run in order on one camera, so each row lists the whole lens after its line,
  // including what earlier rows set. Moving or inserting a row changes the expectations of those
  // after it.
  struct Case {
    const char* code;
    float fov, nearClip, farClip;
  };
  // The field of view is held to 1 to 179 degrees, the near distance to at least 0.01 and the far
  // one to at least 1. A NaN field of view lands on the lower bound, and autoMaxDistance changes
  // none of the three.
  const Case cases[] = {
      {"setCamera.fov = 0", 1, 15, 1000},
      {"setCamera.fov = 500", 179, 15, 1000},
      {"setCamera.fov = 0/0", 1, 15, 1000},
      {"setCamera.fov = 45", 45, 15, 1000},
      {"setCamera.minDistance = 0", 45, 0.01f, 1000},
      {"setCamera.minDistance = 0/0", 45, 0.01f, 1000},
      {"setCamera.minDistance = 2", 45, 2, 1000},
      {"setCamera.autoMaxDistance = 7", 45, 2, 1000},
      {"setCamera.maxDistance = 0", 45, 2, 1},
      {"setCamera.maxDistance = 5000", 45, 2, 5000},
  };
  for (const Case& c : cases) {
    run(c.code);
    EXPECT_NEAR(camera->getFOVy().valueDegrees(), c.fov, 1e-3f) << c.code;
    EXPECT_NEAR(camera->getNearClipDistance(), c.nearClip, 1e-6f) << c.code;
    EXPECT_EQ(camera->getFarClipDistance(), c.farClip) << c.code;
  }
}

TEST_F(CameraObjectsTest, aFarClipChangeIsAnnouncedWithTheClampedDistance) {
  std::vector<float> heard;
  const int id = engine->addEventListener(
      ZrvEventEnum::FarClipChanged,
      [&](std::shared_ptr<ZrvEvent> event) {
        // The cast is unchecked: it relies on events announced under FarClipChanged being of this
        // type.
        heard.push_back(std::static_pointer_cast<ZrvFarClipChangedEvent>(event)->getFarClip());
      },
      ZrvListenerMode::Always);
  run("setCamera.maxDistance = 10; setCamera.autoMaxDistance = 20");
  EXPECT_TRUE(heard.empty()) << "not in edit mode, never for the automatic distance";
  play();
  // The 0 is announced as the clamped 1, the automatic distance adds nothing, and 800 arrives
  // unchanged.
  run("setCamera.maxDistance = 0; setCamera.autoMaxDistance = 20; setCamera.maxDistance = 800");
  EXPECT_EQ(heard, (std::vector<float>{1, 800}));
  // The listener holds a reference to the local vector, so it must be gone before the vector is.
  engine->removeEventListener(ZrvEventEnum::FarClipChanged, id);
}

TEST_F(CameraObjectsTest, theEditorsFirstPersonPreviewTurnsByDifferences) {
  engine->enableZAxisFlip = true;
  engine->getCameraController()->setControllerType("firstPerson");
  node().setOrientation(Ogre::Quaternion(Ogre::Degree(20), Ogre::Vector3::UNIT_Y) *
                        Ogre::Quaternion(Ogre::Degree(10), Ogre::Vector3::UNIT_X));
  const Ogre::Quaternion before = node().getOrientation();
  // Writing back the value just read is a difference of zero. The comparison is exact, so a
  // rebuild of the orientation from angles, with its rounding, would fail.
  run("camera.rotationX = camera.rotationX; camera.rotationY = camera.rotationY; camera.rotationZ = camera.rotationZ");
  EXPECT_EQ(node().getOrientation(), before);
  EXPECT_NEAR(number("camera.rotationY"), -20.0f, 1e-3f);
  // The node's pitch of 10 reads as -10 under the flip, so reaching -25 takes a further turn of 15
  // degrees.
  run("camera.rotationX = -25");
  EXPECT_NEAR(number("camera.rotationX"), -25.0f, 1e-3f);
}

class FirstPersonCameraTest : public CharacterTest {};

TEST_F(FirstPersonCameraTest, placingTheCameraMovesTheGamesCharacterWithTheValueAsGiven) {
  engine->initGameMode();
  const auto controller = engine->getGameCameraController();
  controller->setCollision(1);
  controller->setControllerType("firstPerson");
  engine->wholeFrame();
  // The character is fetched only after a whole frame has run in first-person mode. The assertion
  // then stops the test, since the pointer is dereferenced below.
  ZrvModel* body = controller->getCharacterMesh();
  ASSERT_NE(body, nullptr);
  engine->enableZAxisFlip = true;
  // The node gets the mirrored -5 but the character reads 5, as the script wrote it.
  run("camera.z = 5");
  EXPECT_FLOAT_EQ(engine->getCamNode()->getPosition().z, -5.0f);
  EXPECT_FLOAT_EQ(body->getZ(), 5.0f);
  run("setCamera.x = 7");
  EXPECT_FLOAT_EQ(body->getX(), 7.0f);
}

TEST_F(CameraObjectsTest, anEngineMadeAfterAnotherIsTheOneReached) {
  run("camera.x = 3");
  // Destroyed before the next one is built; assigning the new engine directly would construct it
  // while the old one still lived.
  engine.reset();
  engine = std::make_unique<TimedEngine>();
  engine->setupHeadless();
  engine->setupView(ogre.root().createSceneManager());
  run("camera.x = 12");
  EXPECT_EQ(engine->getCamNode()->getPosition().x, 12.0f);
  // Script access must look up the current engine each time, for both writing and reading; a
  // pointer kept from the first would dangle here.
  EXPECT_EQ(eval("camera.x"), "12.0");
}

}  // namespace
