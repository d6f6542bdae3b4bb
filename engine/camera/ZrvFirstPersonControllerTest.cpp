// The camera controller base's trace lines and the first-person controller:
// free movement, mouse look, and walking its character.
#include "engine/camera/FirstPersonSettingsTesting.h"
#include "engine/camera/ZrvFirstPersonController.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/input/ZrvMouseManager.h"
#include "engine/models/CharacterTestFixture.h"
#include "engine/scene/OfferedMembersProbe.h"

#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using V = Ogre::Vector3;

// The smallest concrete controller: update does nothing, so what a test sees comes from the base
// class alone.
class TracingController : public ZrvCameraControllerBase {
 public:
  TracingController() : ZrvCameraControllerBase("tracer") {}
  void update(float) override {}
};

// Adds a first-person controller to the character fixture's engine and lets tests press keys and
// run whole frames. The controller must be made after the engine and destroyed before it.
class FirstPersonTest : public CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    // Controllers take the engine as they are made.
    controller = std::make_unique<ZrvFirstPersonController>();
  }
  void TearDown() override {
    // The controller goes first, while the engine that may still hold its character exists. The
    // mouse manager is reached through getInstance and outlives the test, so a held button or
    // unused movement would leak into the next one.
    controller.reset();
    releaseKeys();
    auto mouse = ZrvMouseManager::getInstance();
    mouse->setMouseButtonDown(OgreBites::BUTTON_LEFT, false);
    mouse->resetMouseMovement();
    CharacterTest::TearDown();
  }
  // The key stays down over every following update until releaseKeys is called.
  void hold(const std::string& key) {
    ZrvKeyboard& keyboard = *engine->getKeyboard();
    keyboard.setKeyDown(keyboard.getKeyCode(key), true);
  }
  void releaseKeys() { engine->getKeyboard()->clearKeys(); }
  Ogre::SceneNode& camera() { return *engine->getCamNode(); }
  // One frame as the engine will run it: the controller, physics, then the
  // camera placed after physics.
  void frame() {
    // This order matters: the keys steer the character before the physics step, and the camera can
    // only be placed on it once physics has moved it.
    controller->update(1.0f / 60);
    engine->wholeFrame();
    controller->onFrameRenderingEnd();
  }

  std::unique_ptr<ZrvFirstPersonController> controller;
};

}  // namespace

TEST(CameraControllerBase, movesAndTurnsOnlyWriteTraceLines) {
  TracingController tracer;
  testing::internal::CaptureStdout();
  tracer.moveBackward(3);
  tracer.moveLeft(0);
  tracer.moveDown(2.5f);
  tracer.rotateY(90);
  tracer.init();
  // Backward, left and down arrive as negated forward, right and up moves: 3 becomes -3, and a
  // left move of 0 prints as -0 because negating a float zero keeps the sign.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Moving forward: -3\nMoving right: -0\nMoving up: -2.5\nRotating Y: 90\n"
            "Initializing CameraController: tracer\n");
  EXPECT_FALSE(tracer.isCollidingWith("anything"));
  EXPECT_EQ(tracer.getCameraNode(), nullptr);
}

// Sixty updates of 1/60 s make one second, in which the default walk speed of 5 covers 500 units.
// A yaw of 90 turns -Z to -X; applying the rotation twice would give +Z instead, which the second
// case would catch.
TEST_F(FirstPersonTest, wMovesTheFreeCameraAlongItsViewTurnedOnce) {
  struct Case {
    float yaw;
    V along;
  };
  for (const Case& c : {Case{0, V(0, 0, -1)}, Case{90, V(-1, 0, 0)}}) {
    SCOPED_TRACE(c.yaw);
    camera().setPosition(0, 100, 500);
    camera().setOrientation(Ogre::Quaternion(Ogre::Degree(c.yaw), V::UNIT_Y));
    hold("W");
    for (int frame = 0; frame < 60; ++frame) controller->update(1.0f / 60);
    releaseKeys();
    EXPECT_TRUE((camera().getPosition() - V(0, 100, 500)).positionEquals(c.along * 500, 1.0f))
        << camera().getPosition();
  }
}

TEST_F(FirstPersonTest, withoutFlyModeTheCameraKeepsItsHeightLookingDownAndFliesAlongTheView) {
  // The camera looks 45 degrees down and 0.1 s covers 50 units. Without fly mode the whole 50 goes
  // into the level part, so z falls from 500 to 450 at height 100. In fly mode the 50 splits into
  // about 35.36 down and 35.36 forward.
  camera().setPosition(0, 100, 500);
  camera().setOrientation(Ogre::Quaternion(Ogre::Degree(-45), V::UNIT_X));
  hold("Up");
  controller->update(0.1f);
  EXPECT_TRUE(camera().getPosition().positionEquals(V(0, 100, 450), 1e-3f)) << camera().getPosition();
  controller->setFlyMode(1);
  controller->update(0.1f);
  const float leg = 50 / std::sqrt(2.0f);
  EXPECT_TRUE(camera().getPosition().positionEquals(V(0, 100 - leg, 450 - leg), 1e-3f)) << camera().getPosition();
}

TEST_F(FirstPersonTest, mouseLookTurnsAndClampsTheTilt) {
  auto mouse = ZrvMouseManager::getInstance();
  mouse->setMouseButtonDown(OgreBites::BUTTON_LEFT, true);
  mouse->setMouseMovement(0, 0);
  controller->update(1.0f / 60);
  EXPECT_EQ(camera().getOrientation(), Ogre::Quaternion::IDENTITY);

  // A movement of 10 at the look sensitivity of 0.3 turns the pan by 3 degrees.
  mouse->setMouseMovement(10, 0);
  controller->update(1.0f / 60);
  EXPECT_FLOAT_EQ(controller->getPanAngle(), 3);
  EXPECT_EQ(mouse->getMouseMovementX(), 0) << "the movement is used up";

  // With the limits reversed the minimum wins: the tilt ends at 10, not -10. std::clamp is
  // undefined for such bounds, so it cannot simply replace the clamping here.
  controller->setMinTiltAngle(10);
  controller->setMaxTiltAngle(-10);
  mouse->setMouseMovement(0, 5);
  controller->update(1.0f / 60);
  EXPECT_FLOAT_EQ(controller->getTiltAngle(), 10);
}

TEST_F(FirstPersonTest, collisionBuildsAWalkingCharacterOnlyWhileRunning) {
  floor();
  // In a stopped game the collision setting is only stored; the character appears with a frame of
  // a running game.
  engine->setGameState(false, false, Stopped);
  controller->setCollision(1);
  controller->update(1.0f / 60);
  EXPECT_EQ(controller->getCharacterMesh(), nullptr);
  engine->setGameState(true, false, Playing);
  // Set before the frame because the character is built where the camera stands.
  camera().setPosition(0, 200, 500);
  frame();
  ZrvModel* body = controller->getCharacterMesh();
  ASSERT_NE(body, nullptr);
  ASSERT_NE(body->getCharacterController(), nullptr);
  EXPECT_EQ(body->getCharacterShape()->getShapeType(), CAPSULE_SHAPE_PROXYTYPE);
  EXPECT_FLOAT_EQ(body->getCapsuleShift(), 12);
  for (int settle = 0; settle < 60; ++settle) frame();
  // The character's node holds z with the opposite sign to the camera node, and the camera stands
  // above it by the capsule shift of 12.
  const V node = body->getNode()->getPosition();
  EXPECT_TRUE(camera().getPosition().positionEquals(V(node.x, node.y + 12, -node.z), 1e-3f));

  // Turning enableMove off does not hold the character: with W down it still walks about 400 units
  // in these 60 frames.
  controller->setEnableMove(0);
  const float startZ = camera().getPosition().z;
  hold("W");
  for (int second = 0; second < 60; ++second) frame();
  EXPECT_NEAR(startZ - camera().getPosition().z, 400, 10);

  // 0.2 is raised to the minimum of 1, so setting 1 afterwards changes nothing and must keep the
  // same character.
  controller->setCharacterHeight(0.2f);
  EXPECT_FLOAT_EQ(controller->getCharacterHeight(), 1);
  ZrvModel* rebuilt = controller->getCharacterMesh();
  controller->setCharacterHeight(1);
  EXPECT_EQ(controller->getCharacterMesh(), rebuilt);
  // Only "box" and "Box" select the box collider, so "BOX" still gives a capsule.
  controller->setCollisionShape("BOX");
  EXPECT_EQ(controller->getCharacterMesh()->getCharacterShape()->getShapeType(), CAPSULE_SHAPE_PROXYTYPE);
  controller->setCollisionShape("box");
  EXPECT_EQ(controller->getCharacterMesh()->getCharacterShape()->getShapeType(), BOX_SHAPE_PROXYTYPE);
}

TEST_F(FirstPersonTest, buildingAndDroppingCharactersLeavesTheWorldAsItWas) {
  floor();
  camera().setPosition(0, 200, 500);
  const int before = engine->getBulletWorld()->getNumCollisionObjects();
  // The cycles take turns with three ways of letting a character go: clear, switching collision
  // off, and destroying the controller. A body left behind by any of them would raise the final
  // object count.
  for (int cycle = 0; cycle < 100; ++cycle) {
    controller->setCollision(1);
    hold("W");
    frame();
    releaseKeys();
    if (cycle % 3 == 0) {
      controller->clear();
    } else if (cycle % 3 == 1) {
      controller->setCollision(0);
    } else {
      controller = std::make_unique<ZrvFirstPersonController>();
    }
  }
  EXPECT_EQ(engine->getBulletWorld()->getNumCollisionObjects(), before);
}

TEST_F(FirstPersonTest, aResetKeepsOnlyWhatAGameSetsOnceAndTheCharacter) {
  const ZrvFirstPersonSettings changed = changedFirstPersonSettings();
  controller->applySettings(changed);
  // applySettings leaves the two look angles out, so they are set separately before the whole
  // struct is compared.
  controller->setPanAngle(changed.panAngle);
  controller->setTiltAngle(changed.tiltAngle);
  EXPECT_EQ(controller->getSettings(), changed);
  ASSERT_NE(controller->getCharacterMesh(), nullptr);
  controller->resetToDefaults();
  // Fields not named here take their defaults, so a setting added to the struct is covered by this
  // comparison as well.
  EXPECT_EQ(controller->getSettings(), (ZrvFirstPersonSettings{.pushForce = changed.pushForce,
                                                                .followMovingObjects = changed.followMovingObjects,
                                                                .keysMode = changed.keysMode}));
  // The reset turns the collision setting off but leaves the existing character alone.
  EXPECT_NE(controller->getCharacterMesh(), nullptr);
}

TEST_F(FirstPersonTest, luaTypesOfferTheControllerMembers) {
  const std::vector<std::string> base = {"init",     "update",    "clear",     "name",     "moveFarward",
                                         "moveBackward", "moveRight", "moveLeft", "moveUp", "moveDown",
                                         "rotateX",  "rotateY",   "rotateZ",   "isCollidingWith"};
  std::vector<std::string> own = base;
  for (const char* name : {"panAngle", "tiltAngle", "collision", "characterHeight", "characterWidth",
                           "characterDepth", "collisionShape", "stepHeight", "pushForce", "walkSpeed", "strafeSpeed",
                           "jumpSpeed", "flyMode", "enableLook", "enableMove", "mouseLock", "forceFullScreen",
                           "minTiltAngle", "maxTiltAngle", "followMovingObjects", "characterMesh"}) {
    own.push_back(name);
  }
  EXPECT_EQ(offeredMembers(engine->getLua(), "ZrvFirstPersonController", own), own);
  // 0.6 rounds to on and 0.4 to off; with collision off no character is built, so characterMesh is
  // nil.
  run("local fps = ZrvFirstPersonController.new('eyes')\n"
      "fps.flyMode = 0.6\n"
      "fps.collision = 0.4\n"
      "result = tostring(fps.name) .. ' ' .. tostring(fps.flyMode) .. ' ' .. tostring(fps.collision) .. ' ' .. "
      "tostring(fps.characterMesh)");
  EXPECT_EQ(eval("result"), "eyes true false nil");
  // The base type offers no constructor to scripts.
  EXPECT_EQ(eval("ZrvCameraControllerBase.new"), "nil");
}
