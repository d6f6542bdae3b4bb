// Character mode: the collider's shape, walking, steps, jumps, moving
// ground, pushes and the ghost in collision tests and rays.
#include "engine/models/CharacterTestFixture.h"
#include "engine/primitives/ZrvCube.h"
#include "engine/scene/OfferedMembersProbe.h"

#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using V = Ogre::Vector3;

// The sizes of a character's capsule: `cylinder` is the length between the two round caps,
// `halfHeight` runs from the centre to the tip of a cap.
struct Capsule {
  float radius;
  float cylinder;
  float halfHeight;
  float shift;
  float verticalOffset;
};

// The model must already have a character shape, and it must be a capsule, since the cast is
// unchecked. Bullet's half height leaves out the caps, so the radius is added: 46 + 42 = 88 for
// the bare model below.
Capsule capsuleOf(const ZrvModel& hero) {
  const auto* shape = static_cast<const btCapsuleShape*>(hero.getCharacterShape());
  return {shape->getRadius(), 2 * shape->getHalfHeight(), shape->getHalfHeight() + shape->getRadius(),
          hero.getCapsuleShift(), hero.getVerticalOffset()};
}

}  // namespace

// Goes through the sources of the collider's size in turn: no mesh and no sizes, a mesh's bounds,
// a collision width alone, and three sizes for a box.
TEST_F(CharacterTest, theColliderIsSizedFromTheSizesOrTheBounds) {
  auto bare = model<ZrvCharacter>("", "bare");
  bare->setCharictar(1);
  bare->setCollision(1);
  const Capsule guessed = capsuleOf(*bare);
  EXPECT_FLOAT_EQ(guessed.radius, 42);
  EXPECT_FLOAT_EQ(guessed.cylinder, 92);
  EXPECT_FLOAT_EQ(guessed.halfHeight, 88);
  EXPECT_FLOAT_EQ(guessed.shift, 12);
  // The node is placed at the ghost's height minus this offset, so here it sits 12 above the
  // capsule's centre.
  EXPECT_FLOAT_EQ(guessed.verticalOffset, -12);

  write("tall.obj", ModelFixtures::objBox(V(60, 180, 60)));
  auto tall = model<ZrvCharacter>("tall.obj", "tall");
  tall->setCharictar(1);
  tall->setCollision(1);
  const Capsule bounded = capsuleOf(*tall);
  EXPECT_FLOAT_EQ(bounded.radius, 22);
  EXPECT_FLOAT_EQ(bounded.cylinder, 172);
  EXPECT_FLOAT_EQ(bounded.halfHeight, 108);
  // The offset equals the half height, which puts the node at the capsule's lowest point.
  EXPECT_FLOAT_EQ(bounded.verticalOffset, 108);

  auto thin = model<ZrvCharacter>("", "thin");
  thin->setCollisionWidth(2);
  thin->setCharictar(1);
  // The radius is half the width of 2, with no larger minimum in its place. The width alone is
  // enough to build the collider; collision was never switched on.
  EXPECT_FLOAT_EQ(capsuleOf(*thin).radius, 1);

  auto boxed = model<ZrvModel>("", "boxed");
  boxed->setCollisionShape(Bullet::CT_BOX);
  boxed->setCollisionWidth(30);
  boxed->setCollisionHeight(80);
  boxed->setCollisionDepth(50);
  boxed->setCharictar(1);
  ASSERT_EQ(boxed->getCharacterShape()->getShapeType(), BOX_SHAPE_PROXYTYPE);
  // The extents are read with the margin, which Bullet keeps apart from the stored size. They are
  // then half of 30, 80 and 50.
  const btVector3 half = static_cast<const btBoxShape*>(boxed->getCharacterShape())->getHalfExtentsWithMargin();
  EXPECT_NEAR(half.x(), 15, 1e-4);
  EXPECT_NEAR(half.y(), 40, 1e-4);
  EXPECT_NEAR(half.z(), 25, 1e-4);
}

// A model with neither collision nor sizes only remembers the switch. With collision on, the rigid
// body and the controller replace each other, so that the model is never in the world twice.
TEST_F(CharacterTest, withoutCollisionOrSizesTheSwitchBuildsNoController) {
  auto bare = model<ZrvModel>("", "bare");
  bare->setCharictar(1);
  EXPECT_EQ(bare->getCharacterController(), nullptr);
  EXPECT_EQ(bare->getGhostObject(), nullptr);
  EXPECT_EQ(bare->getCharictar(), 1);

  write("crate.obj", ModelFixtures::objBox(V(50, 50, 50)));
  auto crate = model<ZrvModel>("crate.obj", "crate");
  crate->setCollision(1);
  ASSERT_NE(crate->getRigidBody(), nullptr);
  crate->setCharictar(1);
  EXPECT_EQ(crate->getRigidBody(), nullptr);
  EXPECT_NE(crate->getCharacterController(), nullptr);
  crate->setCharictar(0);
  EXPECT_EQ(crate->getCharacterController(), nullptr);
  EXPECT_NE(crate->getRigidBody(), nullptr) << "collision on: the body comes back";
  EXPECT_EQ(crate->getPhysicsListenerId(), 0);
}

// Pins down that the facing is read when a setter is called, not on each step: turning the node
// alone leaves the direction as it was.
TEST_F(CharacterTest, walkAndStrafeFollowTheFacingWhenSet) {
  auto hero = walker(V(0, 200, 0));
  btKinematicCharacterController& controller = *hero->getCharacterController();
  auto walkDirection = [&] {
    // The direction is what moves the character each step: read it back
    // as the controller's velocity without the vertical part.
    const btVector3 velocity = controller.getLinearVelocity();
    return V(velocity.x(), 0, velocity.z());
  };
  hero->setWalk(1);
  EXPECT_TRUE(walkDirection().positionEquals(V(0, 0, 50), 1e-3f));
  hero->setWalk(0);
  hero->setStrafe(1);
  EXPECT_TRUE(walkDirection().positionEquals(V(100, 0, 0), 1e-3f));
  hero->getNode()->yaw(Ogre::Degree(90));
  EXPECT_TRUE(walkDirection().positionEquals(V(100, 0, 0), 1e-3f));
  hero->setStrafe(1);
  // Setting the same value again picks up the new facing: a yaw of 90 degrees turns local +x into
  // world -z.
  EXPECT_TRUE(walkDirection().positionEquals(V(0, 0, -100), 1e-3f));
}

TEST_F(CharacterTest, walkingCoversFourHundredUnitsASecondAndAWallStopsIt) {
  floor();
  auto hero = walker(V(0, 150, 0));
  // The character falls to the floor and settles first, so that the height range measured below
  // comes from walking alone.
  seconds(1);
  const V start = ghostAt(*hero);
  ASSERT_NEAR(start.y, 108, 2.0f) << "standing on the floor";
  // Walk 1 gives a direction of 50 in the test above, so 0.05 stands for 2.5 units a physics step;
  // 400 units are then 160 such steps.
  hero->setWalk(0.05f);
  float lowest = start.y;
  float highest = start.y;
  for (int frame = 0; frame < 60; ++frame) {
    engine->wholeFrame();
    lowest = std::min(lowest, ghostAt(*hero).y);
    highest = std::max(highest, ghostAt(*hero).y);
  }
  EXPECT_NEAR(ghostAt(*hero).z - start.z, 400, 10);
  EXPECT_NEAR(ghostAt(*hero).x, start.x, 0.01);
  EXPECT_LE(highest - lowest, 1.0f);
  EXPECT_NEAR(hero->getNode()->getPosition().z, ghostAt(*hero).z, 1e-3) << "the node follows the ghost";

  // The wall's near side is 300 units ahead of the ghost's centre; its own centre lies half its
  // thickness of 20 further on.
  const float face = ghostAt(*hero).z + 300;
  box(V(0, 100, face + 10), V(500, 100, 10));
  // Two seconds at 400 units a second would cover 800, so the capsule has long reached the wall.
  // The second wait shows that it does not creep into it while still walking.
  seconds(2);
  const float radius = capsuleOf(*hero).radius;
  EXPECT_NEAR(ghostAt(*hero).z + radius, face, 2.0f);
  seconds(2);
  EXPECT_NEAR(ghostAt(*hero).z + radius, face, 2.0f);
}

// With a step height of 10, a ledge of 8 is climbed and one of 40 stops the character.
TEST_F(CharacterTest, climbsALowStepButNotAHighOne) {
  struct Case {
    float step;
    bool climbed;
  };
  for (const Case& c : {Case{8, true}, Case{40, false}}) {
    SCOPED_TRACE(c.step);
    floor();
    auto hero = walker(V(0, 150, 0), "climber");
    hero->setStepHeight(10);
    seconds(0.5);
    // The ledge's centre at z = 1100 and its half depth of 1000 put its front edge at z = 100.
    // That is the line the ghost's centre must cross to count as having climbed.
    box(V(0, c.step / 2, 1100), V(300, c.step / 2, 1000));
    hero->setWalk(0.05f);
    seconds(2);
    const V at = ghostAt(*hero);
    EXPECT_EQ(at.z > 100, c.climbed) << at;
    if (c.climbed) {
      EXPECT_NEAR(at.y, 108 + c.step, 2.0f);
    }
    // Both cases share one fixture, so the character and the bodies leave the world before the
    // next case. The bodies are taken out before their owners are cleared, as the world keeps
    // plain pointers to them.
    hero->clear();
    objects.clear();
    for (Body& made : bodies) engine->removeCollisionObject(made.body.get());
    bodies.clear();
  }
}

// A jump set on the ground takes effect, while one set in the air must change only the stored
// value.
TEST_F(CharacterTest, jumpLiftsOnTheGroundAndOnlyStoresInTheAir) {
  floor();
  auto hero = walker(V(0, 150, 0));
  seconds(1);
  const float standing = ghostAt(*hero).y;
  hero->setJump(1);
  engine->wholeFrame();
  engine->wholeFrame();
  EXPECT_GT(ghostAt(*hero).y, standing + 1);
  const btKinematicCharacterController& controller = *hero->getCharacterController();
  // Makes sure that the character is really off the ground; otherwise the second jump would be a
  // valid one.
  ASSERT_FALSE(controller.canJump());
  const float rising = controller.getLinearVelocity().y();
  hero->setJump(5);
  EXPECT_FLOAT_EQ(hero->getJump(), 5);
  // No frame runs between the two readings, so gravity cannot account for a difference.
  EXPECT_FLOAT_EQ(controller.getLinearVelocity().y(), rising);
}

TEST_F(CharacterTest, aMovingPlatformCarriesTheCharacterFastOrSlow) {
  // Over 120 frames the platform moves 120 units in the fast case and 0.6 in the slow one.
  for (const float perFrame : {1.0f, 0.005f}) {
    SCOPED_TRACE(perFrame);
    btRigidBody* platform = box(V(0, -10, 0), V(300, 10, 300), Kind::Kinematic);
    auto hero = walker(V(0, 150, 0), "rider");
    seconds(0.5);
    ASSERT_EQ(hero->getGroundBody(), platform);
    const float offset = ghostAt(*hero).x - platform->getWorldTransform().getOrigin().x();
    for (int frame = 0; frame < 120; ++frame) {
      moveBody(*platform, V(perFrame, 0, 0));
      engine->wholeFrame();
    }
    EXPECT_NEAR(ghostAt(*hero).x - platform->getWorldTransform().getOrigin().x(), offset, std::max(1.0f, perFrame));
    // The slow case needs the narrow tolerance: a character left behind would be only 0.6 off,
    // which the check above, with its tolerance of 1, would let through.
    EXPECT_NEAR(ghostAt(*hero).x - offset, 120 * perFrame, perFrame < 1 ? 0.02f : 1.0f);
    hero->clear();
    objects.clear();
    for (Body& made : bodies) engine->removeCollisionObject(made.body.get());
    bodies.clear();
  }
}

TEST_F(CharacterTest, groundIsKeptForTenEventsOffItAndForgottenAtTheEleventh) {
  // Floor and a high wall in one body, so it still overlaps the character
  // lifted beside the wall.
  auto shape = std::make_unique<btCompoundShape>();
  shape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, -10, 0)),
                       new btBoxShape(btVector3(300, 10, 300)));
  // The wall spans x from -110 to -90 and y from 0 to 1000, so the lift to 400 stays within its
  // height.
  shape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(-100, 500, 0)),
                       new btBoxShape(btVector3(10, 500, 300)));
  btCompoundShape* parts = shape.get();
  btRigidBody* ground = body(std::move(shape), V::ZERO, Kind::Kinematic);
  auto hero = walker(V(-50, 150, 0));
  seconds(0.5);
  ASSERT_EQ(hero->getGroundBody(), ground);
  hero->setY(400);
  // The limit of 30 frames ends the loop if the count never rises. Leaving at exactly 10 lets the
  // next frame be the eleventh event.
  for (int frame = 0; frame < 30 && hero->getOffGroundFrameCount() < 10; ++frame) engine->wholeFrame();
  ASSERT_EQ(hero->getOffGroundFrameCount(), 10);
  EXPECT_EQ(hero->getGroundBody(), ground);
  engine->wholeFrame();
  EXPECT_EQ(hero->getOffGroundFrameCount(), 11);
  EXPECT_EQ(hero->getGroundBody(), nullptr);
  hero->clear();
  // A Bullet compound does not own its children, so the test deletes them itself, after the
  // character is gone.
  for (int i = parts->getNumChildShapes() - 1; i >= 0; --i) delete parts->getChildShape(i);
}

TEST_F(CharacterTest, groundIsTheHighestBodyBelowTheFeet) {
  floor();
  auto hero = walker(V(0, 150, 0), "hero", false);
  seconds(0.5);
  // This is the height of the ghost's centre. The cases set a ledge's centre 0.01 above and below
  // it, so it is the body's origin that decides, not its top, which is 10 higher.
  const float feet = ghostAt(*hero).y;
  struct Case {
    float y;
    bool ground;
  };
  // The ghost lands within a few millionths of a unit of where it stood.
  for (const Case& c : {Case{feet + 0.01f, false}, Case{feet - 0.01f, true}}) {
    SCOPED_TRACE(c.y);
    // The near side is at x = 22.05, so the ledge stands beside the character, not under it. When
    // it qualifies it must win over the floor, which lies lower.
    btRigidBody* ledge = box(V(32.05f, c.y, 0), V(10, 10, 10), Kind::Kinematic);
    // Lifted off the floor, it forgets it, and chooses again as it lands.
    hero->setY(hero->getY() + 50);
    seconds(0.5);
    // The cases differ from the measured height by only 0.01, so a landing further off would make
    // them meaningless.
    ASSERT_NEAR(ghostAt(*hero).y, feet, 0.01f);
    EXPECT_EQ(hero->getGroundBody() == ledge, c.ground);
    // The ledge is taken out so that it cannot be chosen as ground in the next case.
    engine->removeCollisionObject(ledge);
  }
}

TEST_F(CharacterTest, standingStillPushesADynamicBodyAwayFromItsCentreButNotOneAbove) {
  floor();
  auto hero = walker(V(0, 150, 0));
  seconds(0.5);
  const V centre = ghostAt(*hero);
  // The 5 units along z tell the two possible directions apart: a push along the box's face normal
  // would be purely along x, one between the centres has a share of z.
  btRigidBody* beside = box(centre + V(32, 0, 5), V(10, 10, 10), Kind::Dynamic);
  // The distance of 118 is the capsule's half height of 108 plus the box's 10, so the box just
  // touches the top.
  btRigidBody* above = box(centre + V(0, 118, 0), V(10, 10, 10), Kind::Dynamic);
  // Without gravity, a push is all that can set the boxes moving. Bullet gives a body the world's
  // gravity when it is added, so it is cleared afterwards.
  for (btRigidBody* floating : {beside, above}) floating->setGravity(btVector3(0, 0, 0));
  seconds(0.25);
  const btVector3 moved = beside->getLinearVelocity();
  // The direction is compared next, and a vector of no length has none.
  ASSERT_GT(moved.length(), 0.1f);
  EXPECT_NEAR(moved.normalized().dot(btVector3(32, 0, 5).normalized()), 1.0f, 1e-3f);
  EXPECT_LT(above->getLinearVelocity().length(), 0.01f);
}

TEST_F(CharacterTest, theGhostAnswersCollisionTestsAndRays) {
  auto stand = std::make_shared<ZrvCube>();
  stand->setName("stand");
  stand->init();
  stand->addToScene(nullptr);
  stand->setPosition(V(0, -50, 0));
  stand->setStatic(1);
  stand->setCollision(1);
  auto hero = walker(V(0, 150, 0));
  seconds(0.5);
  EXPECT_TRUE(hero->isCollidingWith("stand"));
  EXPECT_TRUE(stand->isCollidingWith("hero"));
  EXPECT_TRUE(hero->isCollidingWith(""));

  auto watcher = std::make_shared<ZrvCube>();
  watcher->setName("watcher");
  watcher->init();
  watcher->addToScene(nullptr);
  watcher->setPosition(ghostAt(*hero) + V(300, 0, 0));
  watcher->setStatic(1);
  watcher->setCollision(1);
  // The watcher stands 300 units to the side, so the ray runs from 240 to -100 relative to the
  // character and passes through it.
  watcher->addRayCast(-60, 0, 0, -400, 0, 0);
  seconds(0.1);
  EXPECT_EQ(watcher->getRayHitObject(), "hero");
  for (const auto& cube : {stand, watcher}) cube->clear();
}

// A NaN in the direction or the jump would spread to the ghost's position with the next step, so
// the setters must store 0 instead. The frames run below would show it.
TEST_F(CharacterTest, aNumberThatIsNoNumberIsStoredAsZero) {
  auto hero = walker(V(0, 150, 0));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  hero->setWalk(nan);
  hero->setStrafe(nan);
  hero->setJump(nan);
  hero->setStepHeight(nan);
  EXPECT_EQ(hero->getWalk(), 0.0f);
  EXPECT_EQ(hero->getStrafe(), 0.0f);
  EXPECT_EQ(hero->getJump(), 0.0f);
  EXPECT_EQ(hero->getStepHeight(), 0.0f);
  seconds(0.1);
  EXPECT_FALSE(std::isnan(ghostAt(*hero).x));
  // The ghost still has its broadphase entry, so it takes part in collisions as before.
  EXPECT_NE(hero->getCharacterGhost()->getBroadphaseHandle(), nullptr);
}

TEST_F(CharacterTest, aPlaceThatIsNotFiniteLeavesTheCharacterAndItsGhost) {
  auto hero = walker(V(0, 150, 0));
  const V ghost = ghostAt(*hero);
  const V position = hero->getNode()->getPosition();
  for (const float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    hero->setX(value);
    hero->setY(value);
    // The negated value brings in negative infinity as well.
    hero->setZ(-value);
  }
  // No frame runs after the setters, so the places must match exactly, without a tolerance.
  EXPECT_EQ(ghostAt(*hero), ghost);
  EXPECT_EQ(hero->getNode()->getPosition(), position);
}

TEST_F(CharacterTest, aCharacterDroppedWithoutClearLeavesTheWorld) {
  const int before = engine->getBulletWorld()->getNumCollisionObjects();
  // As a script makes one: never registered, and collected in the end.
  for (int cycle = 0; cycle < 100; ++cycle) {
    auto dropped = std::make_shared<ZrvCharacter>();
    dropped->setCollisionWidth(40);
    dropped->setCharictar(1);
    dropped->setWalk(1);
    // Exactly one object more in each cycle shows that the previous character has gone, whether it
    // was cleared or only destroyed.
    ASSERT_EQ(engine->getBulletWorld()->getNumCollisionObjects(), before + 1);
    engine->wholeFrame();
    // Even cycles clear the character first, odd ones leave all the work to its destructor.
    if (cycle % 2 == 0) dropped->clear();
  }
  engine->wholeFrame();
  EXPECT_EQ(engine->getBulletWorld()->getNumCollisionObjects(), before);

  // The same from Lua, where the garbage collector destroys the object once its last reference is
  // gone.
  run("for cycle = 1, 100 do\n"
      "  local hero = ZrvCharictar.new()\n"
      "  hero.collisionWidth = 40\n"
      "  hero.charictar = 1\n"
      "  hero.Walk = 1\n"
      "  hero = nil\n"
      "  collectgarbage()\n"
      "end");
  engine->wholeFrame();
  EXPECT_EQ(engine->getBulletWorld()->getNumCollisionObjects(), before);
}

TEST_F(CharacterTest, luaSeesTheCharictarMembersAndItsSettersTakeAnyValue) {
  const std::vector<std::string> members = {
      "init", "fileName", "addToScene", "removeFromScene", "clear", "xmlId", "guid", "getNode", "name", "level", "x",
      "y", "z", "scaleX", "scaleY", "scaleZ", "rotationX", "rotationY", "rotationZ", "localRotationX",
      "localRotationY", "localRotationZ", "orientationX", "orientationY", "orientationZ", "orientationW", "texture",
      "collision", "mass", "static", "visible", "collisionShape", "gizmoEnabled", "applyCenteralImpulse",
      "applyCentralForce", "stopMotion", "remove", "isCollidingWith", "resetCollision", "addRayCast",
      "removeAllRays", "rayHitObject", "subModelNumber", "width", "height", "depth", "alpha", "bothSides",
      "friction", "restitution", "collisionWidth", "collisionHeight", "collisionDepth", "translateX", "translateY",
      "translateZ", "gravityX", "gravityY", "gravityZ", "linearVelocityX", "linearVelocityY", "linearVelocityZ",
      "angularVelocityX", "angularVelocityY", "angularVelocityZ", "PlayAnimation", "AnimationSpeed",
      "loadAnimation", "charictar", "stepHeight", "pushForce", "followMovingObjects", "Jump", "Walk", "Strafe",
      "lightPicker", "shadowType", "castShadowsEnable", "castSelfShadow", "autoNormals", "multiPlayerInstance",
      "multiPlayerSend", "multiPlayerReceive", "playerName", "setCustomVertex", "updateCustomVertices",
      "polygonCollision", "RotateTowards"};
  // Guards the list itself, so that a name dropped or added by accident is noticed before the
  // comparison.
  ASSERT_EQ(members.size(), 88u);
  std::vector<std::string> candidates = members;
  // These names must not be offered. As candidates they would turn up in the result if they were,
  // and it would no longer equal the list.
  for (const char* foreign : {"getVisualNode", "scaleU", "autoCenter", "feetOffset", "xAxis", "onMousePressed"}) {
    candidates.push_back(foreign);
  }
  EXPECT_EQ(offeredMembers(engine->getLua(), "ZrvCharictar", candidates), members);

  run("hero = ZrvCharictar.new()\n"
      "hero.collisionWidth = 60\n"
      "hero.charictar = 1\n"
      "hero.Walk = 'fast'\n"
      "hero.Strafe = 2\n"
      "hero.Jump = nil\n"
      "result = tostring(hero.Walk) .. ' ' .. tostring(hero.Strafe) .. ' ' .. tostring(hero.Jump) .. ' ' .. "
      "tostring(hero.static)");
  // Text and nil are stored as 0 without stopping the script. The first three values are Lua
  // floats and print with a decimal point, while `static` is an integer.
  EXPECT_EQ(eval("result"), "0.0 2.0 0.0 0");
  run("hero:clear() hero = nil collectgarbage()");
}
