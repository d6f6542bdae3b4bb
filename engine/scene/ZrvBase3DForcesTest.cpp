#include "engine/scene/PhysicsObjectTestFixture.h"

#include "engine/primitives/ZrvCubePrimitive.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Zorvane3D;
using Testing::PhysicsObjectTest;
using V = Ogre::Vector3;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class ForcesTest : public PhysicsObjectTest {
 protected:
  void SetUp() override {
    PhysicsObjectTest::SetUp();
    engine->setGravity(0, 0, 0);
  }
  V velocity(const ZrvBase3D& object) const { return of(object.getRigidBody()->getLinearVelocity()); }
};

TEST_F(ForcesTest, impulseOfPowerThreeGivesSixScriptUnitsPerSecond) {
  auto cube = collider<ZrvCubePrimitive>("crate", V::ZERO);
  cube->applyCenteralImpulse(0, 10, 0, 0, 0, 0, 3, 0, "");
  EXPECT_NEAR(cube->getLinearVelocityY(), 6.0f, 1e-4f);
  EXPECT_NEAR(velocity(*cube).y, 600.0f, 1e-2f);
}

TEST_F(ForcesTest, localFlagPushesAlongTheNegativeLocalZOfATurnedCube) {
  auto cube = collider<ZrvCubePrimitive>("crate", V::ZERO);
  cube->setRotationY(90);
  cube->applyCenteralImpulse(0, 0, 0, 0, 0, 1, 1, 1, "");
  const V moved = velocity(*cube);
  EXPECT_NEAR(moved.x, -200.0f, 1e-2f);
  EXPECT_NEAR(moved.z, 0.0f, 1e-2f);
}

TEST_F(ForcesTest, targetWinsOverTheLocalDirection) {
  auto cube = collider<ZrvCubePrimitive>("crate", V::ZERO);
  collider<ZrvCubePrimitive>("goal", V(0, 0, 500), true);
  cube->applyCenteralImpulse(0, 0, 0, 1, 0, 0, 1, 1, "goal");
  EXPECT_NEAR(velocity(*cube).z, 200.0f, 1e-2f);
  EXPECT_NEAR(velocity(*cube).x, 0.0f, 1e-2f);
}

TEST_F(ForcesTest, nanArgumentsAnUnknownTargetOrAZeroDirectionChangeNothing) {
  auto cube = collider<ZrvCubePrimitive>("crate", V::ZERO);
  struct Push {
    float values[7];
    int local;
    const char* target;
  };
  const Push pushes[] = {
      {{kNaN, 1, 0, 0, 0, 0, 1}, 0, ""}, {{0, 1, kNaN, 0, 0, 0, 1}, 0, ""}, {{0, 1, 0, kNaN, 0, 0, 1}, 1, ""},
      {{0, 1, 0, 0, 0, kNaN, 1}, 1, ""}, {{0, 1, 0, 0, 0, 0, kNaN}, 0, ""}, {{0, 1, 0, 0, 0, 0, 1}, 0, "nobody"},
      {{0, 0, 0, 0, 0, 0, 5}, 0, ""},
  };
  for (const Push& push : pushes) {
    const float* v = push.values;
    cube->applyCenteralImpulse(v[0], v[1], v[2], v[3], v[4], v[5], v[6], push.local, push.target);
    cube->applyCentralForce(v[0], v[1], v[2], v[3], v[4], v[5], v[6], push.local, push.target);
  }
  EXPECT_EQ(velocity(*cube), V::ZERO);
  EXPECT_EQ(of(cube->getRigidBody()->getTotalForce()), V::ZERO);
}

TEST_F(ForcesTest, forceAccumulatesAndStopMotionClearsEverything) {
  auto cube = collider<ZrvCubePrimitive>("crate", V::ZERO);
  cube->applyCentralForce(1, 0, 0, 0, 0, 0, 2, 0, "");
  EXPECT_NEAR(of(cube->getRigidBody()->getTotalForce()).x, 400.0f, 1e-2f);
  cube->setAngularVelocityY(2);
  cube->applyCenteralImpulse(1, 0, 0, 0, 0, 0, 2, 0, "");
  cube->stopMotion();
  EXPECT_EQ(velocity(*cube), V::ZERO);
  EXPECT_EQ(of(cube->getRigidBody()->getAngularVelocity()), V::ZERO);
  EXPECT_EQ(of(cube->getRigidBody()->getTotalForce()), V::ZERO);
}

TEST_F(ForcesTest, collisionTestsSeeTouchingBodiesButNeverTheObjectItselfOrTwoStaticOnes) {
  auto left = collider<ZrvCubePrimitive>("left", V::ZERO);
  auto right = collider<ZrvCubePrimitive>("right", V(100, 0, 0));
  auto far = collider<ZrvCubePrimitive>("far", V(1000, 0, 0));
  EXPECT_TRUE(left->isCollidingWith("right"));
  EXPECT_TRUE(right->isCollidingWith("left"));
  EXPECT_TRUE(left->isCollidingWith(""));
  EXPECT_FALSE(far->isCollidingWith(""));
  EXPECT_FALSE(far->isCollidingWith("far"));
  EXPECT_FALSE(left->isCollidingWith("nobody"));

  left->setStatic(1);
  right->setStatic(1);
  EXPECT_FALSE(left->isCollidingWith("right"));
  EXPECT_FALSE(right->isCollidingWith(""));
}

TEST_F(ForcesTest, candidatesOnAnotherLevelAreIgnoredAndThoseWithoutALevelAlwaysCount) {
  auto player = collider<ZrvCubePrimitive>("player", V::ZERO);
  auto elsewhere = collider<ZrvCubePrimitive>("wall", V(100, 0, 0));
  elsewhere->setLevel("cellar");
  player->setLevel("hall");
  engine->add3DObject(player.get());
  ASSERT_EQ(engine->getCurLevel(), "hall");
  EXPECT_FALSE(player->isCollidingWith("wall"));
  elsewhere->setLevel("");
  EXPECT_TRUE(player->isCollidingWith("wall"));
}

}  // namespace
