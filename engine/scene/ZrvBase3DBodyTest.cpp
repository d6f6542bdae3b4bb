#include "engine/scene/PhysicsObjectTestFixture.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/physics/DynamicsWorld.h"
#include "engine/primitives/ZrvCubePrimitive.h"
#include "engine/primitives/ZrvPlanePrimitive.h"
#include "engine/primitives/ZrvSpherePrimitive.h"
#include "engine/primitives/ZrvTorusPrimitive.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;
using Testing::PhysicsObjectTest;
using V = Ogre::Vector3;

namespace {

using BodyTest = PhysicsObjectTest;

TEST_F(BodyTest, cubeDroppedOntoAStaticPlaneFallsAtWorldGravityAndRestsOnItsRaisedFlatBox) {
  collider<ZrvPlanePrimitive>("floor", V::ZERO, true);
  auto cube = collider<ZrvCubePrimitive>("crate", V(0, 300, 0));
  frames(0.5);
  EXPECT_NEAR(cube->getLinearVelocityY(), -5.0f, 0.1f);
  frames(3);
  EXPECT_NEAR(cube->getY(), 50.5f, 0.05f);
}

TEST_F(BodyTest, stoppedSceneStoresTheSettingsAndBuildsNothing) {
  engine->setGameState(false, false, Stopped);
  auto cube = collider<ZrvCubePrimitive>("crate", V::ZERO);
  EXPECT_EQ(cube->getCollision(), 1);
  EXPECT_EQ(cube->getRigidBody(), nullptr);
  EXPECT_EQ(bodiesInWorld(), 0);
}

TEST_F(BodyTest, settersClampAndTheBodyKeepsMassOneAndItsOwnGravity) {
  auto cube = collider<ZrvCubePrimitive>("crate", V::ZERO);
  cube->setMass(-3);
  cube->setRestitution(1.7f);
  cube->setFriction(-1);
  cube->setCollisionWidth(0);
  cube->setCollisionShapeName("box");
  EXPECT_EQ(cube->getMass(), 0.0f);
  EXPECT_EQ(cube->getRigidBody()->getInvMass(), 1.0f);
  EXPECT_EQ(cube->getRestitution(), 1.0f);
  EXPECT_EQ(cube->getRigidBody()->getRestitution(), 1.0f);
  EXPECT_EQ(cube->getFriction(), 0.0f);
  EXPECT_EQ(cube->getCollisionWidth(), 0.001f);
  EXPECT_EQ(cube->getColliderType(), Bullet::CT_BOX);
  EXPECT_EQ(cube->getCollisionShapeName(), "Box");

  cube->setGravityX(2);
  EXPECT_EQ(of(cube->getRigidBody()->getGravity()), V(200, 0, 0));
  // Leaving and entering the scene, and a new world gravity, keep it.
  cube->removeFromScene();
  cube->addToScene(nullptr);
  engine->setGravity(0, -3, 0);
  EXPECT_EQ(of(cube->getRigidBody()->getGravity()), V(200, 0, 0));
  EXPECT_FLOAT_EQ(cube->getGravityX(), 2.0f);
}

TEST_F(BodyTest, staticCubeSwitchedToDynamicFalls) {
  auto cube = collider<ZrvCubePrimitive>("crate", V(0, 300, 0), true);
  frames(0.2);
  EXPECT_EQ(cube->getY(), 300.0f);
  cube->setStatic(0);
  frames(0.5);
  EXPECT_LT(cube->getY(), 250.0f);
  EXPECT_EQ(bodiesInWorld(), 1);
}

TEST_F(BodyTest, dynamicTorusIsBuiltAsAHullWithOneWarningAndRestsOnAStaticTorus) {
  auto ring = collider<ZrvTorusPrimitive>("ring", V::ZERO, true);
  auto falling = collider<ZrvTorusPrimitive>("falling", V(0, 200, 0));
  EXPECT_EQ(logCount("Triangle mesh collision shape requires a static object"), 1);
  EXPECT_EQ(falling->getRigidBody()->getCollisionShape()->getShapeType(), CONVEX_HULL_SHAPE_PROXYTYPE);
  EXPECT_NE(falling->getRigidBody()->getLocalInertia(), btVector3(0, 0, 0));
  frames(3);
  EXPECT_GT(falling->getY(), 0.0f);
  EXPECT_LT(falling->getY(), 200.0f);
  EXPECT_NEAR(falling->getLinearVelocityY(), 0.0f, 0.05f);
}

TEST_F(BodyTest, sizeChangesOfACollidingSphereKeepItsSettingsAndOneBody) {
  auto ball = collider<ZrvSpherePrimitive>("ball", V(0, 500, 0));
  ball->setStatic(1);
  ball->setMass(3);
  ball->setFriction(0.4f);
  ball->setRestitution(0.6f);
  ball->setPolygonCollision(1);
  for (int change = 0; change < 1000; ++change) ball->setRadius(20.0f + static_cast<float>(change % 7));
  btRigidBody* body = ball->getRigidBody();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(bodiesInWorld(), 1);
  EXPECT_TRUE(body->isStaticObject());
  EXPECT_EQ(body->getCollisionShape()->getShapeType(), TRIANGLE_MESH_SHAPE_PROXYTYPE);
  EXPECT_FLOAT_EQ(body->getFriction(), 0.4f);
  EXPECT_FLOAT_EQ(body->getRestitution(), 0.6f);
  EXPECT_EQ(ball->getMass(), 3.0f);
  EXPECT_EQ(ball->getPolygonCollision(), 1);

  ball->setStatic(0);
  EXPECT_EQ(ball->getRigidBody()->getCollisionShape()->getShapeType(), CONVEX_HULL_SHAPE_PROXYTYPE);
  EXPECT_EQ(bodiesInWorld(), 1);
}

TEST_F(BodyTest, collisionShapeAndScaleChangesRebuildWithTheSettingsAndMotion) {
  auto cube = collider<ZrvCubePrimitive>("crate", V(0, 300, 0));
  cube->setFriction(0.2f);
  cube->setLinearVelocityX(3);
  cube->setCollisionShape(Bullet::CT_SPHERE);
  EXPECT_EQ(cube->getRigidBody()->getCollisionShape()->getShapeType(), SPHERE_SHAPE_PROXYTYPE);
  EXPECT_FLOAT_EQ(cube->getRigidBody()->getFriction(), 0.2f);
  EXPECT_FLOAT_EQ(cube->getLinearVelocityX(), 3.0f);

  cube->setCollisionShape(Bullet::CT_BOX);
  const float before = cube->getRigidBody()->getLocalInertia().y();
  cube->setScaleX(2);
  btVector3 low, high;
  cube->getRigidBody()->getAabb(low, high);
  EXPECT_NEAR(high.x() - low.x(), 200.0f, 1.0f);
  EXPECT_GT(cube->getRigidBody()->getLocalInertia().y(), before);
  EXPECT_EQ(bodiesInWorld(), 1);
}

TEST_F(BodyTest, removeRemoveFromPhysicsWorldAndClearDropTheBody) {
  auto removed = collider<ZrvCubePrimitive>("a", V::ZERO);
  auto dropped = collider<ZrvCubePrimitive>("b", V(300, 0, 0));
  auto cleared = collider<ZrvCubePrimitive>("c", V(600, 0, 0));
  removed->remove();
  dropped->removeFromPhysicsWorld();
  cleared->clear();
  EXPECT_EQ(removed->getRigidBody(), nullptr);
  EXPECT_EQ(dropped->getRigidBody(), nullptr);
  EXPECT_EQ(cleared->getRigidBody(), nullptr);
  EXPECT_EQ(bodiesInWorld(), 0);
}

TEST_F(BodyTest, playAndStopCyclesOfCollidingShapesLeaveNoBodyBehind) {
  // Leaks and use after free show in the sanitizer build.
  for (int cycle = 0; cycle < 50; ++cycle) {
    play();
    auto registered = collider<ZrvCubePrimitive>("crate", V(0, 100, 0));
    auto ball = collider<ZrvSpherePrimitive>("ball", V(0, 300, 0));
    auto loose = std::make_shared<ZrvTorusPrimitive>();
    loose->setCollision(1);
    loose->setRadius(30);
    frames(1.0 / 30);
    engine->setGameState(false, false, Stopped);
    engine->clear();
  }
  EXPECT_EQ(bodiesInWorld(), 0);
}

}  // namespace
