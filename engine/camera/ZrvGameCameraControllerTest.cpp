// The game camera controller on the engine: its points in the frame, the
// switch of kind, the settings passed on, the player node and the moves.
#include "engine/app/ZrvEvent.h"
#include "engine/camera/FirstPersonSettingsTesting.h"
#include "engine/camera/ZrvFirstPersonController.h"
#include "engine/camera/ZrvFollowController.h"
#include "engine/camera/ZrvGameCameraController.h"
#include "engine/camera/ZrvHoverController.h"
#include "engine/camera/ZrvSpringController.h"
#include "engine/models/CharacterTestFixture.h"
#include "engine/scene/OfferedMembersProbe.h"

#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using V = Ogre::Vector3;

// Runs the controller that the engine itself made in initGameMode, so the tests reach it through
// real frames, through its own methods or through Lua.
class GameCameraTest : public CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    // With the z mirror off, a position set on a node and one read from the camera can be compared
    // directly. Tests that need the mirror turn it on themselves.
    engine->enableZAxisFlip = false;
    engine->initGameMode();
    controller = engine->getGameCameraController();
    ASSERT_NE(controller, nullptr);
  }
  // The fixture's share of the controller goes first, so it does not outlive the engine that the
  // base class takes down.
  void TearDown() override {
    controller.reset();
    CharacterTest::TearDown();
  }
  // Controllers find their target by name, so the name given here is the one to pass to
  // setLookAtObject.
  std::shared_ptr<ZrvModel> target(const V& at, const std::string& name = "target") {
    auto object = model<ZrvModel>("", name);
    object->getNode()->setPosition(at);
    return object;
  }
  Ogre::SceneNode& camera() { return *engine->getCamNode(); }
  // A frame in which the physics clock has not moved: no sub-step runs.
  void frameWithoutSubSteps() {
    // The braces zero the whole event, so timeSinceLastEvent stays 0 and only the frame time is
    // filled in. The two callbacks are then called by hand, in the order in which a frame reaches
    // them.
    Ogre::FrameEvent event{};
    event.timeSinceLastFrame = 1.0f / 60;
    engine->frameRenderingQueuedManual(event);
    engine->frameEnded(event);
  }
  // Any name other than the first four is answered for the spring, so callers must pass one of the
  // five exact kind names.
  bool liveKindMade(const std::string& kind) const {
    if (kind == "firstPerson") return controller->getFirstPersonController() != nullptr;
    if (kind == "hover") return controller->getHoverController() != nullptr;
    if (kind == "follow") return controller->getFollowController() != nullptr;
    if (kind == "lookAt") return controller->getLookAtController() != nullptr;
    return controller->getSpringController() != nullptr;
  }

  std::shared_ptr<ZrvGameCameraController> controller;
};

}  // namespace

TEST_F(GameCameraTest, firstPersonRunsBeforePhysicsAndTheTrackingKindsAfterIt) {
  floor();
  target(V(0, 50, -300));
  struct Case {
    const char* kind;
    bool madeBeforePhysics;
  };
  for (const Case& c : {Case{"firstPerson", true}, Case{"hover", false}, Case{"follow", false},
                        Case{"lookAt", false}, Case{"spring", false}}) {
    SCOPED_TRACE(c.kind);
    // Drops the controller of the previous case, so that one found before physics was made in this
    // frame. The settings the case needs are written again afterwards.
    controller->clear();
    controller->setCollision(1);
    controller->setLookAtObject("target");
    controller->setControllerType(c.kind);
    std::vector<bool> seenBeforePhysics;
    // The listener holds references to this iteration's vector and case, so it has to be removed
    // before the iteration ends.
    const int listener = engine->addEventListener(
        ZrvEventEnum::PrePhysicsStep,
        [&](const std::shared_ptr<ZrvEvent>&) { seenBeforePhysics.push_back(liveKindMade(c.kind)); },
        ZrvListenerMode::Always);
    engine->wholeFrame();
    engine->removeEventListener(ZrvEventEnum::PrePhysicsStep, listener);
    // Guards the front() below, which is undefined on an empty vector, and proves that a physics
    // step ran. A frame may run several steps; the first record is the one taken ahead of all of
    // them.
    ASSERT_FALSE(seenBeforePhysics.empty());
    EXPECT_EQ(seenBeforePhysics.front(), c.madeBeforePhysics);
    EXPECT_TRUE(liveKindMade(c.kind));
  }
}

TEST_F(GameCameraTest, theFirstPersonCameraStandsOnItsCharacterAfterPhysics) {
  floor();
  // The camera starts well above the floor, so the character made there has height to lose during
  // the 30 frames and the camera has to go along with it.
  camera().setPosition(0, 300, 0);
  controller->setCollision(1);
  controller->setControllerType("firstPerson");
  for (int frame = 0; frame < 30; ++frame) engine->wholeFrame();
  ZrvModel* body = controller->getCharacterMesh();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->getName(), "cameraController");
  // The camera is expected above the character's node by the capsule shift, not at the node
  // itself.
  const V expected = body->getNode()->getPosition() + V(0, body->getCapsuleShift(), 0);
  EXPECT_TRUE(camera().getPosition().positionEquals(expected, 1e-3f)) << camera().getPosition() << expected;
}

TEST_F(GameCameraTest, trackingCamerasFollowTheirTargetInFramesWithoutSubSteps) {
  auto car = target(V(0, 0, -300), "car");
  for (const char* kind : {"hover", "follow", "lookAt", "spring"}) {
    SCOPED_TRACE(kind);
    controller->setLookAtObject("car");
    controller->setControllerType(kind);
    engine->wholeFrame();
    const Ogre::Quaternion turned = camera().getOrientation();
    const V placed = camera().getPosition();
    car->getNode()->translate(V(400, 0, 0));
    frameWithoutSubSteps();
    // Either change will do, because a kind may turn on the spot to face the moved target instead
    // of travelling after it.
    EXPECT_TRUE(camera().getOrientation() != turned || camera().getPosition() != placed);
  }
}

TEST_F(GameCameraTest, chaseCamerasStayBehindAWalkAtEveryHeadingWithTheMirrorOnOrOff) {
  floor();
  // Drops the height and scales to length 1, so that later only headings are compared and neither
  // the camera's height nor its distance counts.
  const auto level = [](V v) {
    v.y = 0;
    return v.normalisedCopy();
  };
  int made = 0;
  for (const char* kind : {"follow", "spring"}) {
    for (const bool mirrored : {true, false}) {
      for (const float heading : {0.0f, 45.0f, 90.0f, 135.0f, 180.0f, -45.0f, -90.0f, -135.0f}) {
        SCOPED_TRACE(std::string(kind) + (mirrored ? " mirrored" : " plain") + " at " + std::to_string(heading));
        engine->setEnableZAxisFlip(mirrored ? 1 : 0);
        // Two kinds, two mirror states and eight headings make 32 walkers, hero0 to hero31. The
        // controllers look their target up by name, so each walker needs one of its own.
        auto hero = walker(V(0, 150, 0), "hero" + std::to_string(made++));
        hero->setRotationY(heading);
        controller->setLookAtObject(hero->getName());
        controller->setControllerType(kind);
        const V start = ghostAt(*hero);
        hero->setWalk(0.05f);
        // 600 units at 400 a second; the limit only ends a broken walk.
        for (int frame = 0; frame < 600 && ghostAt(*hero).distance(start) < 600; ++frame) engine->wholeFrame();
        hero->setWalk(0);
        // The direction comes from the path really walked and not from the heading that was set,
        // so the check does not depend on how a rotation maps to a direction.
        const V walk = level(ghostAt(*hero) - start);
        ASSERT_GT(ghostAt(*hero).distance(start), 500) << "the hero walked";
        // The spring comes to rest slowly: wait until the camera stands still.
        V before(Ogre::Math::POS_INFINITY, 0, 0);
        // The infinite start makes the first distance infinite, so at least one frame runs. After
        // that the loop ends once a frame moves the camera by 0.01 or less, or after 3000 frames.
        for (int frame = 0; frame < 3000 && camera().getPosition().distance(before) > 0.01f; ++frame) {
          before = camera().getPosition();
          engine->wholeFrame();
        }
        V seen = camera().getPosition();
        // With the mirror on, the camera's z is negated to bring it into the space of the hero's
        // position. Without this the difference below would mix two spaces.
        if (mirrored) seen.z = -seen.z;
        const V back = level(seen - hero->getNode()->_getDerivedPosition());
        // Both vectors have length 1, so the product is the cosine of the angle between them: -1
        // is straight behind the walk, and -0.99 allows about 8 degrees to either side.
        EXPECT_LT(back.dotProduct(walk), -0.99f) << "camera " << seen << " walk " << walk;
        hero->clear();
        objects.pop_back();
        // The kind is changed for one frame between two headings. The next heading often names the
        // same kind, which would be no change, and the old controller would carry on from where
        // the last hero left it.
        controller->setControllerType("");
        engine->wholeFrame();
      }
    }
  }
}

TEST_F(GameCameraTest, aPausedOrTypelessGameLeavesTheCamerasAlone) {
  target(V(0, 0, -300));
  controller->setLookAtObject("target");
  controller->setControllerType("hover");
  // The kind is already chosen and its target exists, so the pause is the one thing that can keep
  // the hover from being made in this frame.
  engine->setGameState(true, true, Paused);
  engine->wholeFrame();
  EXPECT_EQ(controller->getHoverController(), nullptr);
  engine->setGameState(true, false, Playing);
  controller->setControllerType("");
  engine->wholeFrame();
  EXPECT_EQ(controller->getHoverController(), nullptr);
}

TEST_F(GameCameraTest, switchingFromFirstPersonDropsItsCharacterAndSeedsAHover) {
  target(V(0, 0, -300));
  controller->setCollision(1);
  controller->setControllerType("firstPerson");
  engine->wholeFrame();
  ASSERT_NE(controller->getCharacterMesh(), nullptr);
  // A weak pointer can show that the character is gone without keeping it alive. The temporary
  // shared_ptr from getCharacter ends with this statement.
  std::weak_ptr<ZrvModel> body = controller->getCharacter();
  // Kept as a bare address to look for later; it must not be followed once the character is gone.
  const btCollisionObject* ghost = body.lock()->getCharacterGhost();
  ASSERT_NE(ghost, nullptr);

  controller->setLookAtObject("target");
  controller->setDistance(321);
  controller->setPanAngle(33);
  // 44 is above the upper limit of 40 set two lines down. The hover must still receive both as
  // stored, so seeding passes the values on and leaves the limiting to the controller.
  controller->setTiltAngle(44);
  controller->setMinTiltAngle(-10);
  controller->setMaxTiltAngle(40);
  controller->setControllerType("hover");
  engine->wholeFrame();
  EXPECT_EQ(controller->getFirstPersonController(), nullptr);
  EXPECT_TRUE(body.expired()) << "the character left the scene";
  const auto& objects = engine->getBulletWorld()->getCollisionObjectArray();
  // Bullet's linear search returns the array's size when it finds nothing, so equality means the
  // ghost has left the physics world.
  EXPECT_EQ(objects.findLinearSearch(const_cast<btCollisionObject*>(ghost)), objects.size());
  const ZrvHoverController* hover = controller->getHoverController();
  ASSERT_NE(hover, nullptr);
  EXPECT_EQ(hover->getLookAtObject(), "target");
  EXPECT_EQ(hover->getDistance(), 321.0f);
  EXPECT_EQ(hover->getPanAngle(), 33.0f);
  EXPECT_EQ(hover->getTiltAngle(), 44.0f);
  EXPECT_EQ(hover->getMinTiltAngle(), -10.0f);
  EXPECT_EQ(hover->getMaxTiltAngle(), 40.0f);
}

TEST_F(GameCameraTest, aHoverMadeAgainStartsFromTheStoredSettings) {
  target(V(0, 0, -300));
  controller->setLookAtObject("target");
  controller->setTiltAngle(60);
  controller->setControllerType("hover");
  for (int frame = 0; frame < 5; ++frame) engine->wholeFrame();
  // Five frames have eased the tilt away from its start of 20. That makes a reused hover
  // distinguishable from a new one further down.
  EXPECT_GT(controller->getHoverController()->getCurrentTiltAngle(), 20.0f);
  controller->setControllerType("follow");
  engine->wholeFrame();
  EXPECT_EQ(controller->getHoverController(), nullptr);
  ASSERT_NE(controller->getFollowController(), nullptr);
  controller->setControllerType("hover");
  // Written while the follow controller is still the live one, so the new hover can get it only
  // from the stored settings.
  controller->setDistance(300);
  engine->wholeFrame();
  EXPECT_EQ(controller->getFollowController(), nullptr);
  const ZrvHoverController* fresh = controller->getHoverController();
  ASSERT_NE(fresh, nullptr);
  // The tilt closes a ninth of the gap per frame: 20 + 40 / 9 is about 24.44 after one frame,
  // while a second would give about 28.40. The check therefore also catches a controller updated
  // twice in its first frame.
  EXPECT_FLOAT_EQ(fresh->getCurrentTiltAngle(), 20.0f + (60.0f - 20.0f) / 9.0f) << "eased once from the start";
  EXPECT_EQ(fresh->getDistance(), 300.0f);
}

TEST_F(GameCameraTest, onlyTheExactKindNamesSelectAController) {
  target(V(0, 0, -300));
  controller->setLookAtObject("target");
  // Covers wrong capitals, a trailing blank and a word that is no kind. None may fall back to some
  // default controller.
  for (const char* kind : {"FirstPerson", "HOVER", "follow ", "unknown"}) {
    controller->setControllerType(kind);
    engine->wholeFrame();
    for (const char* made : {"firstPerson", "hover", "follow", "lookAt", "spring"}) {
      EXPECT_FALSE(liveKindMade(made)) << kind << " made " << made;
    }
  }
}

TEST_F(GameCameraTest, aTargetNameStiffensOnlyTheDefaultSpring) {
  struct Case {
    float stiffness;
    const char* name;
    float after;
  };
  // The stiffness is written before the name because the name's setter looks at the stored value:
  // 1 becomes 4 when a target is named, while 2 counts as chosen by the game and stays.
  for (const Case& c : {Case{1, "car", 4}, Case{2, "car", 2}, Case{1, "", 1}}) {
    controller->setStiffness(c.stiffness);
    controller->setLookAtObject(c.name);
    EXPECT_EQ(controller->getStiffness(), c.after) << c.stiffness << " '" << c.name << "'";
  }
}

TEST_F(GameCameraTest, settingsReachTheLiveControllersThatUseThem) {
  target(V(0, 0, -300));
  controller->setLookAtObject("target");
  controller->setControllerType("spring");
  engine->wholeFrame();
  controller->setDistance(300);
  // The mass goes straight through to the running spring, which holds it at 0.1 or more, so -3
  // reads back as 0.1.
  controller->setMass(-3);
  EXPECT_EQ(controller->getSpringController()->getMass(), 0.1f);
  controller->setControllerType("hover");
  engine->wholeFrame();
  EXPECT_EQ(controller->getHoverController()->getDistance(), 300.0f) << "stored while the spring ran";
}

TEST_F(GameCameraTest, resetToDefaultsKeepsThePushForceFollowingAndKeys) {
  controller->setPushForce(7);
  controller->setFollowMovingObjects(0);
  controller->setKeysMode("Wasd keys");
  controller->setDistance(5);
  // No frame runs in this test, so no controller is made and the checks below see the stored
  // settings alone.
  controller->setControllerType("hover");
  controller->setDamping(3);
  controller->resetToDefaults();
  EXPECT_EQ(controller->getPushForce(), 7.0f);
  EXPECT_FALSE(controller->getFollowMovingObjects());
  EXPECT_EQ(controller->getKeysMode(), "Wasd keys");
  EXPECT_EQ(controller->getDistance(), 250.0f);
  EXPECT_EQ(controller->getControllerType(), "");
  EXPECT_EQ(controller->getDamping(), 20.0f);
}

TEST_F(GameCameraTest, resetRestoresEverySettingButThoseAGameSetsOnce) {
  run(kChangedFirstPersonLua);
  run("local c = engine.camera.cameraController\n"
      "c.controllerType = 'hover'; c.lookAtObject = 'car'; c.distance = 5\n"
      "c.relativeX = 1; c.relativeY = 2; c.relativeZ = 3; c.stiffness = 2; c.damping = 3; c.mass = 4");
  const ZrvFirstPersonSettings changed = changedFirstPersonSettings();
  // Comparing the whole struct shows that each Lua member reached its own field: two members wired
  // to the same field would leave a difference.
  EXPECT_EQ(controller->getFirstPersonSettings(), changed) << "each member writes its setting";
  controller->resetToDefaults();
  // Fields not named here take their default initializers, so this one comparison covers every
  // setting that must return to its default, next to the three that must survive.
  EXPECT_EQ(controller->getFirstPersonSettings(),
            (ZrvFirstPersonSettings{.pushForce = changed.pushForce,
                                    .followMovingObjects = changed.followMovingObjects,
                                    .keysMode = changed.keysMode}));
  struct Case {
    const char* member;
    const char* value;
  };
  const Case cases[] = {{"controllerType", ""},   {"lookAtObject", ""}, {"distance", "250.0"},
                        {"relativeX", "0.0"},     {"relativeY", "500.0"}, {"relativeZ", "-1000.0"},
                        {"stiffness", "1.0"},     {"damping", "20.0"},    {"mass", "40.0"}};
  // The values are read back through Lua and compared as text, which is why floats appear as 250.0
  // and not 250.
  for (const Case& c : cases) {
    EXPECT_EQ(eval("engine.camera.cameraController." + std::string(c.member)), c.value) << c.member;
  }
  // The mouse and the window were told when the settings were written.
  controller->setMouseLock(0);
  controller->setForceFullScreen(0);
}

TEST_F(GameCameraTest, aFirstPersonControllerStartsFromEveryStoredSetting) {
  run(kChangedFirstPersonLua);
  // Locking the mouse needs a window (the GL tests lock it).
  controller->setMouseLock(0);
  ZrvFirstPersonSettings changed = changedFirstPersonSettings();
  // The expected copy has to follow the lock switched off above, or the comparison would fail on
  // that one field.
  changed.mouseLock = false;
  controller->setControllerType("firstPerson");
  engine->wholeFrame();
  ASSERT_NE(controller->getFirstPersonController(), nullptr);
  EXPECT_EQ(controller->getFirstPersonController()->getSettings(), changed);
  // Its character is made with the sizes and name it was given.
  ZrvModel* body = controller->getCharacterMesh();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->getName(), "cameraController");
  // These sizes are read from the character and not from the settings, so they show that the
  // values were applied when the body was made.
  EXPECT_EQ(body->getCollisionHeight(), 55.0f);
  EXPECT_EQ(body->getCollisionWidth(), 30.0f);
  EXPECT_EQ(body->getCollisionDepth(), 35.0f);
  EXPECT_EQ(body->getStepHeight(), 14.0f);
  controller->setForceFullScreen(0);
}

TEST_F(GameCameraTest, thePlayerNodeIsMadeOnceAndFollowsTheCameraHeadingOnly) {
  Ogre::SceneNode* node = controller->getPlayerNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getName(), "GamePlayerNode");
  EXPECT_EQ(controller->getPlayerNode(), node);
  controller->setControllerType("lookAt");
  camera().setPosition(10, 20, 30);
  // The product pitches the camera by 20 degrees and then turns it by 30 around the vertical. The
  // node must end up with the 30 alone.
  camera().setOrientation(Ogre::Quaternion(Ogre::Degree(30), V::UNIT_Y) * Ogre::Quaternion(Ogre::Degree(20), V::UNIT_X));
  // Called directly, with no frame in between, so no controller can move the camera before the
  // check.
  controller->syncYawOnlyPlayerNode();
  EXPECT_EQ(node->getPosition(), V(10, 20, 30));
  EXPECT_TRUE(node->getOrientation().equals(Ogre::Quaternion(Ogre::Degree(30), V::UNIT_Y), Ogre::Degree(0.01f)));

  controller->clear();
  Ogre::SceneNode* again = controller->getPlayerNode();
  ASSERT_NE(again, nullptr);
  // The name is compared and not the address, because a new node may well be given the memory of
  // the old one.
  EXPECT_EQ(again->getName(), "GamePlayerNode");
}

TEST_F(GameCameraTest, aPlayerNodeKeptPastTheControllersClearIsRefused) {
  // Both variables are Lua globals on purpose: they have to last into the later scripts, where a
  // local would be gone.
  run("kept = engine.camera.cameraController:getPlayerNode(); box = ZrvCube.new(); box:init()");
  controller->clear();
  const auto result = LuaState::run(engine->getLua(), "box:addToScene(kept)");
  // The script still holds its wrapper, but the node behind it was destroyed by clear. The call
  // must fail with a Lua error before the stale node reaches the scene graph.
  ASSERT_FALSE(result);
  EXPECT_NE(result.error.find("bad argument #1 to 'ZrvCube.addToScene' (Ogre::SceneNode expected, got dead "
                              "Ogre::SceneNode)"),
            std::string::npos)
      << result.error;
  // A fresh call makes a live node, and the same box is accepted there, so the refusal was about
  // the node and not the box.
  run("box:addToScene(engine.camera.cameraController:getPlayerNode()); box:clear()");
}

TEST_F(GameCameraTest, directMovesWithoutFirstPersonTurnTheirVectorOnce) {
  camera().setPosition(0, 0, 0);
  // A quarter turn around Y maps forward (-Z) to -X and left (-X) to +Z, which gives the positions
  // below. Turning the vector twice would send the first move to (0, 0, 10).
  camera().setOrientation(Ogre::Quaternion(Ogre::Degree(90), V::UNIT_Y));
  controller->moveFarward(10);
  EXPECT_TRUE(camera().getPosition().positionEquals(V(-10, 0, 0), 1e-4f)) << camera().getPosition();
  controller->moveLeft(10);
  EXPECT_TRUE(camera().getPosition().positionEquals(V(-10, 0, 10), 1e-4f)) << camera().getPosition();
  controller->moveDown(5);
  EXPECT_TRUE(camera().getPosition().positionEquals(V(-10, -5, 10), 1e-4f)) << camera().getPosition();
}

TEST_F(GameCameraTest, aMoveOffTheFloatRangeLeavesTheCameraWhereItIs) {
  using Move = void (ZrvGameCameraController::*)(float);
  // Pointers to members let one loop put all six moves through the same checks.
  const Move moves[] = {&ZrvGameCameraController::moveFarward, &ZrvGameCameraController::moveBackward,
                        &ZrvGameCameraController::moveRight,   &ZrvGameCameraController::moveLeft,
                        &ZrvGameCameraController::moveUp,      &ZrvGameCameraController::moveDown};
  for (const char* kind : {"lookAt", "firstPerson"}) {
    controller->setControllerType(kind);
    engine->wholeFrame();
    camera().setPosition(1, 2, 3);
    camera().setOrientation(Ogre::Quaternion(Ogre::Degree(30), V::UNIT_Y));
    for (const Move move : moves) {
      for (const float distance : {std::nanf(""), INFINITY, -INFINITY}) {
        (controller.get()->*move)(distance);
        EXPECT_EQ(camera().getPosition(), V(1, 2, 3)) << kind << " by " << distance;
      }
      // The first huge move is still in range, the next ones would not be.
      for (int step = 0; step < 3; ++step) (controller.get()->*move)(3e38f);
      // At 30 degrees a first forward move of 3e38 puts about 2.6e38 on z. A second would need
      // 5.2e38, above the float limit of about 3.4e38, so it must be refused whole and leave every
      // coordinate finite.
      const V at = camera().getPosition();
      EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << kind << ": " << at;
      // Goes back to the start, or the next move would begin near the edge of the range and its
      // non-finite checks would compare with the wrong position.
      camera().setPosition(1, 2, 3);
    }
  }
}

TEST_F(GameCameraTest, moveUpInFirstPersonMovesTheCameraInTheWorld) {
  controller->setControllerType("firstPerson");
  engine->wholeFrame();
  ASSERT_NE(controller->getFirstPersonController(), nullptr);
  camera().setPosition(0, 0, 0);
  // The pitch tells the two meanings of up apart: along the camera's own axis a move of 5 would
  // end near (0, 3.54, 3.54), along the world's at (0, 5, 0).
  camera().setOrientation(Ogre::Quaternion(Ogre::Degree(45), V::UNIT_X));
  controller->moveUp(5);
  EXPECT_TRUE(camera().getPosition().positionEquals(V(0, 5, 0), 1e-4f)) << camera().getPosition();
}

TEST_F(GameCameraTest, setCameraPutsTheFirstPersonCharacterWhereTheCameraGoes) {
  controller->setCollision(1);
  controller->setControllerType("firstPerson");
  engine->wholeFrame();
  ZrvModel* body = controller->getCharacterMesh();
  ASSERT_NE(body, nullptr);
  // Switched on only now, after the character exists, so that a z negated on its way to the body
  // would show as -300.
  engine->enableZAxisFlip = true;
  engine->setCamera(100, 200, 300, 0, 45, 0);
  EXPECT_FLOAT_EQ(body->getX(), 100.0f);
  EXPECT_FLOAT_EQ(body->getY(), 200.0f);
  EXPECT_FLOAT_EQ(body->getZ(), 300.0f) << "z as passed";
  EXPECT_TRUE(body->getNode()->getOrientation().equals(camera().getOrientation(), Ogre::Degree(0.01f)));
}

TEST_F(GameCameraTest, luaSeesTheControllerAndAFreshStateIsBoundToIt) {
  // The two fractions lie on either side of one half: 0.4 is taken as off and 0.6 as on.
  run("engine.camera.cameraController.controllerType = 'hover'\n"
      "engine.camera.cameraController.mouseLock = 0.4\n"
      "engine.camera.cameraController.collision = 0.6");
  EXPECT_EQ(controller->getControllerType(), "hover");
  EXPECT_EQ(eval("engine.camera.cameraController.collision"), "true");
  EXPECT_EQ(eval("engine.camera.cameraController.mouseLock"), "false");
  // No frame has run, so there is no first-person controller and no character to return.
  EXPECT_EQ(eval("engine.camera.cameraController.characterMesh"), "nil");
  // A new Lua state loses everything scripts had set in the old one. The kind still reads hover
  // because it lives in the C++ controller, to which the new state is bound again.
  engine->resetLuaState();
  EXPECT_EQ(eval("engine.camera.cameraController.controllerType"), "hover");
  EXPECT_EQ(eval("ZrvSpringController.new('s').stiffness"), "1.0");
  EXPECT_EQ(eval("ZrvFollowController.new().distance"), "700.0");
}

TEST_F(GameCameraTest, theLuaTypesOfferTheirMembers) {
  const std::vector<std::string> base = {"init", "update", "clear", "name", "moveFarward", "moveBackward",
                                         "moveRight", "moveLeft", "moveUp", "moveDown", "rotateX", "rotateY",
                                         "rotateZ", "isCollidingWith"};
  // Puts the members shared by the four single-kind types ahead of a type's own. The game type
  // spells out its whole list instead.
  const auto with = [&](std::vector<std::string> own) {
    own.insert(own.begin(), base.begin(), base.end());
    return own;
  };
  const std::vector<std::string> orbit = {"lookAtObject", "distance", "panAngle", "tiltAngle", "minTiltAngle",
                                          "maxTiltAngle"};
  const std::vector<std::string> game = {
      "init", "update", "clear", "name", "controllerType", "lookAtObject", "distance", "panAngle", "tiltAngle",
      "relativeX", "relativeY", "relativeZ", "collision", "characterHeight", "characterWidth", "characterDepth",
      "collisionShape", "stepHeight", "pushForce", "walkSpeed", "strafeSpeed", "jumpSpeed", "flyMode", "stiffness",
      "damping", "mass", "enableLook", "enableMove", "mouseLock", "forceFullScreen", "minTiltAngle", "maxTiltAngle",
      "followMovingObjects", "keysMode", "moveFarward", "moveBackward", "moveRight", "moveLeft", "moveUp",
      "moveDown", "rotateX", "rotateY", "rotateZ", "isCollidingWith", "characterMesh", "getPlayerNode"};
  struct Case {
    const char* type;
    std::vector<std::string> members;
  };
  const Case cases[] = {
      {"ZrvLookAtController", with({"lookAtObject"})},
      {"ZrvHoverController", with(orbit)},
      {"ZrvFollowController", with(orbit)},
      {"ZrvSpringController", with({"lookAtObject", "relativeX", "relativeY", "relativeZ", "stiffness", "damping",
                                    "mass", "autoInitCameraPosition"})},
      {"ZrvGameCameraController", game},
  };
  // The probe gets the expected names and returns those the type offers, so a missing member shows
  // up as a shorter list.
  for (const Case& c : cases) EXPECT_EQ(offeredMembers(engine->getLua(), c.type, c.members), c.members) << c.type;
  EXPECT_EQ(eval("ZrvSpringController.new().autoInitCameraPosition"), "false");
  run("spring = ZrvSpringController.new(); spring.autoInitCameraPosition = 0.7; spring.stiffness = 500");
  EXPECT_EQ(eval("spring.autoInitCameraPosition"), "true");
  // The spring limits its stiffness when it is written: 500 is stored as 100.
  EXPECT_EQ(eval("spring.stiffness"), "100.0");
}

TEST_F(GameCameraTest, playWithoutTheCameraTableRaisesALuaTypeError) {
  // Replaces the table with a number, so the engine's attempt to put the controller into it fails
  // on the Lua side.
  run("engine.camera = 5");
  EXPECT_THROW(engine->initGameMode(), LuaError);
  // The engine has already swapped in a new controller when the error is thrown. The fixture still
  // holds the old one, so the two addresses cannot coincide by chance.
  EXPECT_NE(engine->getGameCameraController(), controller) << "made before the Lua side failed";
}
