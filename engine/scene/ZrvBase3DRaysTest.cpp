/*
 * Checks which object name a caster reports after its rays have been cast in the physics world.
 * Each test places targets around a caster at the origin, runs frames so that the rays are cast,
 * and reads the result with getRayHitObject(). That read also empties the stored name, so a second
 * read without a new hit gives an empty string. The limit on held rays and the refusal of NaN are
 * checked on the ray list itself.
 */
#include "engine/scene/PhysicsObjectTestFixture.h"

#include "engine/primitives/ZrvCubePrimitive.h"
#include "engine/scene/ZrvGroup.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Zorvane3D;
using Testing::PhysicsObjectTest;
using V = Ogre::Vector3;

namespace {

class RaysTest : public PhysicsObjectTest {
 protected:
  void SetUp() override {
    PhysicsObjectTest::SetUp();
    // Without gravity the moving bodies stay where they were placed while frames run.
    engine->setGravity(0, 0, 0);
    caster = collider<ZrvCubePrimitive>("caster", V::ZERO, true);
    // A ray from the caster's centre along its -z, 600 units long.
    caster->addRayCast(0, 0, 0, 0, 0, -600);
  }
  std::shared_ptr<ZrvCubePrimitive> caster;
};

TEST_F(RaysTest, aRayStrikingAnotherObjectNamesItOnceAndKeepsItOverEmptyFrames) {
  collider<ZrvCubePrimitive>("ahead", V(0, 0, -400), true);
  frames(1.0 / 60);
  EXPECT_EQ(caster->getRayHitObject(), "ahead");
  EXPECT_EQ(caster->getRayHitObject(), "");

  // This frame strikes again and stores the name; removeAllRays() must drop the stored name along
  // with the rays.
  frames(1.0 / 60);
  caster->removeAllRays();
  frames(1.0 / 60);
  EXPECT_EQ(caster->getRayHitObject(), "");
}

TEST_F(RaysTest, turningTheObjectTurnsItsRays) {
  collider<ZrvCubePrimitive>("ahead", V(0, 0, -400), true);
  collider<ZrvCubePrimitive>("aside", V(-400, 0, 0), true);
  // The turn carries the ray's end from (0, 0, -600) to (-600, 0, 0), so it passes through the
  // target at x = -400 and misses the one ahead.
  caster->setRotationY(90);
  frames(1.0 / 60);
  EXPECT_EQ(caster->getRayHitObject(), "aside");
}

TEST_F(RaysTest, theLastStrikingRayDecidesAndARepeatedRayMovesToTheEnd) {
  collider<ZrvCubePrimitive>("ahead", V(0, 0, -400), true);
  collider<ZrvCubePrimitive>("above", V(0, 400, 0), true);
  caster->addRayCast(0, 0, 0, 0, 600, 0);
  // The list held the ray ahead, then the ray up. Repeating the first turns the order round, so
  // the ray ahead is cast last and its hit overwrites "above".
  caster->addRayCast(0, 0, 0, 0, 0, -600);
  ASSERT_EQ(caster->getRayCasts().size(), 2u);
  frames(1.0 / 60);
  EXPECT_EQ(caster->getRayHitObject(), "ahead");
}

TEST_F(RaysTest, repeatedAndExcessRaysStayBounded) {
  for (int call = 0; call < 10000; ++call) caster->addRayCast(0, 0, 0, 0, 0, -600);
  EXPECT_EQ(caster->getRayCasts().size(), 1u);
  // The first of these equals the ray already held, so the 300 calls offer 299 new ones, enough to
  // pass the limit.
  for (int ray = 0; ray < 300; ++ray) caster->addRayCast(0, 0, 0, static_cast<float>(ray), 0, -600);
  EXPECT_EQ(caster->getRayCasts().size(), ZrvBase3D::kMaxRayCasts);
  // Every excess ray is refused, but the message is logged once until removeAllRays() resets the
  // flag.
  EXPECT_EQ(logCount("more are refused"), 1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  caster->removeAllRays();
  // NaN is unequal even to itself, so such a ray could never be recognised as a repeat.
  caster->addRayCast(0, nan, 0, 0, 0, -600);
  EXPECT_TRUE(caster->getRayCasts().empty());
}

TEST_F(RaysTest, aRayThroughACollidingGroupNamesTheGroup) {
  // A group has a body but no entity of its own.
  auto group = std::make_shared<ZrvGroup>();
  group->setName("crowd");
  group->init();
  group->addToScene(nullptr);
  group->setPosition(V(0, 0, -400));
  group->setCollisionWidth(100);
  group->setCollisionHeight(100);
  group->setCollisionDepth(100);
  group->setStatic(1);
  group->setCollision(1);
  ASSERT_NE(group->getRigidBody(), nullptr);
  frames(1.0 / 60);
  EXPECT_EQ(caster->getRayHitObject(), "crowd");
  group->clear();
}

TEST_F(RaysTest, aStruckBodyOfNoRegisteredObjectNamesNothing) {
  auto ahead = collider<ZrvCubePrimitive>("ahead", V(0, 0, -400), true);
  // The test still holds the object, so it outlives its removal from the engine's list; a hit on
  // an object outside that list gives no name.
  engine->remove3DObject(ahead.get());
  frames(1.0 / 60);
  EXPECT_EQ(caster->getRayHitObject(), "");
}

TEST_F(RaysTest, anObjectWithoutABodyCastsNothing) {
  collider<ZrvCubePrimitive>("ahead", V(0, 0, -400), true);
  // With neither a rigid body nor a ghost there is no frame to place the rays in, and
  // updateRayCasts() returns before casting.
  caster->setCollision(0);
  frames(1.0 / 60);
  EXPECT_EQ(caster->getRayHitObject(), "");
}

}  // namespace
