/*
 * Runs rigid bodies through a real physics world and checks what scripts see beside what Bullet
 * holds. Most tests build a primitive with collision on, step some frames or change a setting,
 * then read the body back. Body counts appear throughout, because a size, shape or kind change may
 * replace the body and must leave exactly one. Script values are in units 100 times larger than
 * Bullet's, so a velocity of 3 is 300 in the body. The scene has to be running before a body can
 * be built.
 */
#include "engine/scene/PhysicsObjectTestFixture.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/physics/DynamicsWorld.h"
#include "engine/primitives/ZrvConePrimitive.h"
#include "engine/primitives/ZrvCubePrimitive.h"
#include "engine/primitives/ZrvPlanePrimitive.h"
#include "engine/primitives/ZrvSpherePrimitive.h"
#include "engine/primitives/ZrvTorusPrimitive.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace Zorvane3D;
using Testing::PhysicsObjectTest;
using V = Ogre::Vector3;

namespace {

using BodyTest = PhysicsObjectTest;

// A flat plane would have no thickness, so its box is raised to a half height of 0.5; with the
// crate's half height of 50 the resting centre is 50.5.
TEST_F(BodyTest, cubeDroppedOntoAStaticPlaneFallsAtWorldGravityAndRestsOnItsRaisedFlatBox) {
  collider<ZrvPlanePrimitive>("floor", V::ZERO, true);
  auto cube = collider<ZrvCubePrimitive>("crate", V(0, 300, 0));
  frames(0.5);
  // Half a second at 10 units per second squared gives -5. The crate has then dropped about 125 of
  // its 249.5 units, so it has not yet touched the floor.
  EXPECT_NEAR(cube->getLinearVelocityY(), -5.0f, 0.1f);
  frames(3);
  EXPECT_NEAR(cube->getY(), 50.5f, 0.05f);
}

// buildRigidBody refuses while the engine is not running, but the collision flag is kept.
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
  // Lower case matches no shape name, so the kind stays a box.
  cube->setCollisionShapeName("box");
  EXPECT_EQ(cube->getMass(), 0.0f);
  // The stored mass is 0 after the clamp, yet a moving body is simulated with mass 1.
  EXPECT_EQ(cube->getRigidBody()->getInvMass(), 1.0f);
  EXPECT_EQ(cube->getRestitution(), 1.0f);
  EXPECT_EQ(cube->getRigidBody()->getRestitution(), 1.0f);
  EXPECT_EQ(cube->getFriction(), 0.0f);
  EXPECT_EQ(cube->getCollisionWidth(), 0.001f);
  EXPECT_EQ(cube->getColliderType(), Bullet::CT_BOX);
  EXPECT_EQ(cube->getCollisionShapeName(), "Box");

  cube->setGravityX(2);
  // Only x was set, so the stored zeros for y and z replace the world's gravity.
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
  // The body must leave the world and enter it again to be treated as a moving one. The count
  // below shows that it was not added twice.
  cube->setStatic(0);
  frames(0.5);
  // Free fall for half a second covers about 125 units, which would put it near 175.
  EXPECT_LT(cube->getY(), 250.0f);
  EXPECT_EQ(bodiesInWorld(), 1);
}

TEST_F(BodyTest, dynamicTorusIsBuiltAsAHullWithOneWarningAndRestsOnAStaticTorus) {
  auto ring = collider<ZrvTorusPrimitive>("ring", V::ZERO, true);
  auto falling = collider<ZrvTorusPrimitive>("falling", V(0, 200, 0));
  // The static ring keeps its triangle mesh without a warning; only the moving torus is changed to
  // a hull.
  EXPECT_EQ(logCount("Triangle mesh collision shape requires a static object"), 1);
  EXPECT_EQ(falling->getRigidBody()->getCollisionShape()->getShapeType(), CONVEX_HULL_SHAPE_PROXYTYPE);
  // A concave mesh would be given zero inertia, so a non-zero one shows that the hull was in place
  // when the mass was set.
  EXPECT_NE(falling->getRigidBody()->getLocalInertia(), btVector3(0, 0, 0));
  frames(3);
  EXPECT_GT(falling->getY(), 0.0f);
  EXPECT_LT(falling->getY(), 200.0f);
  EXPECT_NEAR(falling->getLinearVelocityY(), 0.0f, 0.05f);
}

// Each new radius replaces the body, so a setting that is not handed on, or a body that is not
// released, would show after many changes.
TEST_F(BodyTest, sizeChangesOfACollidingSphereKeepItsSettingsAndOneBody) {
  auto ball = collider<ZrvSpherePrimitive>("ball", V(0, 500, 0));
  ball->setStatic(1);
  ball->setMass(3);
  ball->setFriction(0.4f);
  ball->setRestitution(0.6f);
  ball->setPolygonCollision(1);
  // The radius runs from 20 to 26 and round again, so each call really changes the size.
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

  // The triangle mesh is concave, so turning dynamic goes through a full rebuild and not just a
  // change of flags.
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
  // The velocity is copied from the old body before it is released, and it comes back as 3 only if
  // it is not scaled a second time.
  EXPECT_FLOAT_EQ(cube->getLinearVelocityX(), 3.0f);

  cube->setCollisionShape(Bullet::CT_BOX);
  const float before = cube->getRigidBody()->getLocalInertia().y();
  cube->setScaleX(2);
  btVector3 low, high;
  cube->getRigidBody()->getAabb(low, high);
  EXPECT_NEAR(high.x() - low.x(), 200.0f, 1.0f);
  // Inertia about y grows with width squared plus depth squared, so going from 100 by 100 to 200
  // by 100 makes it about 2.5 times as large.
  EXPECT_GT(cube->getRigidBody()->getLocalInertia().y(), before);
  EXPECT_EQ(bodiesInWorld(), 1);
}

// Three different ways out must each clear the object's pointer and take the body from the world.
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
    // This one is never initialised or added to the scene, so collision and size changes must cope
    // without them.
    auto loose = std::make_shared<ZrvTorusPrimitive>();
    loose->setCollision(1);
    loose->setRadius(30);
    frames(1.0 / 30);
    engine->setGameState(false, false, Stopped);
    // The objects are still held here and are destroyed at the end of the pass, after the engine
    // has been cleared, so their release must not touch bodies that are already gone.
    engine->clear();
  }
  EXPECT_EQ(bodiesInWorld(), 0);
}

// The width along world x of the bounds Bullet computes, so a turned body reads wider than its
// shape.
float widthOf(const btRigidBody& body) {
  btVector3 low, high;
  body.getAabb(low, high);
  return high.x() - low.x();
}

TEST_F(BodyTest, vertexEditsAndShapeRebuildsGiveTheBodyTheNewGeometry) {
  auto cube = collider<ZrvCubePrimitive>("crate", V::ZERO);
  std::vector<V> positions;
  ASSERT_TRUE(cube->readSubmeshLocalPositions(0, positions));
  for (int v = 0; v < static_cast<int>(positions.size()); ++v) {
    // Moves the +x side from 50 to 150. The body must then span -50 to 150, which is 200.
    if (positions[v].x > 0) cube->setCustomVertex(0, v, 150, positions[v].y, positions[v].z);
  }
  cube->updateCustomVertices();
  EXPECT_NEAR(widthOf(*cube->getRigidBody()), 200.0f, 1.0f);

  // A new width rebuilds the geometry from the cube's sizes, so the edited vertices no longer
  // count and the body is 40 wide.
  cube->setWidth(40);
  EXPECT_NEAR(widthOf(*cube->getRigidBody()), 40.0f, 1.0f);
  EXPECT_EQ(bodiesInWorld(), 1);
}

TEST_F(BodyTest, explicitBoxIsSizedByTheCollisionSizeAndOnlyBuiltWhileRunning) {
  auto cube = collider<ZrvCubePrimitive>("crate", V::ZERO);
  cube->setCollisionWidth(10);
  cube->setCollisionHeight(20);
  cube->setCollisionDepth(30);
  cube->setScaleX(4);
  ASSERT_TRUE(cube->createBoxCollision());
  // The width stays 10 in spite of the scale of 4, because an explicit box is sized by the
  // collision size alone.
  EXPECT_NEAR(widthOf(*cube->getRigidBody()), 10.0f, 0.2f);
  EXPECT_EQ(cube->getRigidBody()->getInvMass(), 1.0f);
  EXPECT_EQ(bodiesInWorld(), 1);

  engine->setGameState(false, false, Stopped);
  // The running check comes first, so a stopped scene returns false before a shape is made.
  EXPECT_FALSE(cube->createBoxCollision());
}

// An axis offset gives the cone a visual node of its own. The collider must be built with that
// offset, while the entity ends up under the same node with the same vertices.
TEST_F(BodyTest, pivotedEntityIsShiftedForTheBuildAndPutBackAfterIt) {
  auto cone = std::make_shared<ZrvConePrimitive>();
  cone->init();
  cone->addToScene(nullptr);
  cone->setAxisY(50);
  Ogre::SceneNode* pivot = cone->getVisualNode();
  ASSERT_NE(pivot, cone->getNode());
  std::vector<V> before, after;
  ASSERT_TRUE(cone->readSubmeshLocalPositions(0, before));
  cone->setCollision(1);
  ASSERT_TRUE(cone->readSubmeshLocalPositions(0, after));
  EXPECT_EQ(after, before);
  EXPECT_EQ(cone->getEntity()->getParentSceneNode(), pivot);
  // The hull covers the geometry where the pivot draws it.
  btVector3 low, high;
  btTransform identity;
  // With an identity transform the bounds are those of the shape in the body's own space, wherever
  // the body stands.
  identity.setIdentity();
  cone->getRigidBody()->getCollisionShape()->getAabb(identity, low, high);
  EXPECT_NEAR((low.y() + high.y()) / 2, pivot->getPosition().y, 1.0f);
}

TEST_F(BodyTest, objectHungUnderAParentStopsCollidingOnItsOwn) {
  auto parent = collider<ZrvCubePrimitive>("table", V::ZERO);
  auto child = std::make_shared<ZrvCubePrimitive>();
  child->init();
  child->setCollision(1);
  // The child collides by itself until it gets a parent; without this check the later null would
  // prove nothing.
  ASSERT_NE(child->getRigidBody(), nullptr);
  child->addToScene(parent->getNode());
  EXPECT_EQ(child->getCollision(), 0);
  EXPECT_EQ(child->getRigidBody(), nullptr);
  // The one body left is the parent's.
  EXPECT_EQ(bodiesInWorld(), 1);
}

TEST_F(BodyTest, settingOneAngleKeepsTheOthersWherePhysicsTurnedTheBody) {
  auto cube = collider<ZrvCubePrimitive>("crate", V::ZERO);
  // Without gravity the only motion is the spin given next.
  engine->setGravity(0, 0, 0);
  cube->setAngularVelocityX(2);
  // 2 radians per second for a quarter of a second is about 0.5 radians, or 29 degrees.
  frames(0.25);
  cube->stopMotion();
  const float pitch = cube->getRotationX();
  // Makes sure physics did turn the cube, as the comparison below would also pass for a pitch of
  // zero.
  ASSERT_GT(std::abs(pitch), 1.0f);
  // The setter has to start from the angles the body has now, not from those last set by a script,
  // or the pitch would jump back.
  cube->setRotationY(30);
  EXPECT_NEAR(cube->getRotationX(), pitch, 0.01f);
  EXPECT_NEAR(cube->getRotationY(), 30.0f, 0.01f);
}

// What the world's closest ray straight down through (x, z) strikes.
const btCollisionObject* struckFromAbove(btDynamicsWorld& world, float x, float z) {
  const btVector3 from(x, 1000, z);
  const btVector3 to(x, -1000, z);
  btCollisionWorld::ClosestRayResultCallback hit(from, to);
  world.rayTest(from, to, hit);
  // Null when the ray meets nothing.
  return hit.m_collisionObject;
}

TEST_F(BodyTest, aStaticBodyMovedByAScriptIsStruckAndCarriesAtItsNewPlace) {
  // A plank 400 long along x and 40 deep; each move leaves it over `now`,
  // and, where given, no longer over `before`.
  struct Case {
    const char* move;
    std::function<void(ZrvBase3D&)> apply;
    Ogre::Vector2 now;
    // Empty for a move that still covers the old place: scaling the depth by 10 makes it 400,
    // which reaches z = 150 and keeps the centre covered.
    std::optional<Ogre::Vector2> before;
  };
  const Ogre::Vector2 centre(0, 0);
  const Ogre::Vector2 aside(0, 300);
  // The plank reaches 200 along its length and 20 across it, so this point is covered only after a
  // quarter turn or the larger depth, and the next one only while the plank lies along x.
  const Ogre::Vector2 alongZ(0, 150);
  const Ogre::Vector2 alongX(150, 0);
  const std::vector<Case> cases = {
      {"setPosition", [](ZrvBase3D& o) { o.setPosition(V(0, 0, 300)); }, aside, centre},
      {"setZ", [](ZrvBase3D& o) { o.setZ(300); }, aside, centre},
      {"setTranslateZ", [](ZrvBase3D& o) { o.setTranslateZ(300); }, aside, centre},
      {"setRotationY", [](ZrvBase3D& o) { o.setRotationY(90); }, alongZ, alongX},
      {"setRotation", [](ZrvBase3D& o) { o.setRotation(V(0, 90, 0)); }, alongZ, alongX},
      {"setLocalRotationY", [](ZrvBase3D& o) { o.setLocalRotationY(90); }, alongZ, alongX},
      // Scripts reach the orientation through its components; the
      // quaternion form leaves the body alone.
      {"setOrientation",
       [](ZrvBase3D& o) {
         const Ogre::Quaternion q(Ogre::Degree(90), Ogre::Vector3::UNIT_Y);
         o.setOrientation(q.x, q.y, q.z, q.w);
       },
       alongZ, alongX},
      {"setOrientationY", [](ZrvBase3D& o) { o.setOrientationY(1); }, alongZ, alongX},
      {"setScaleZ", [](ZrvBase3D& o) { o.setScaleZ(10); }, alongZ, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.move);
    auto plank = std::make_shared<ZrvCubePrimitive>(400, 20, 40);
    plank->setName("plank");
    plank->init();
    plank->addToScene(nullptr);
    plank->setStatic(1);
    plank->setCollision(1);
    // Long enough for Bullet to leave the static body's bounds alone.
    frames(0.5);
    // The point along x lies on the plank in its starting pose, which shows that the ray can find
    // it before the move.
    ASSERT_EQ(struckFromAbove(*engine->getBulletWorld(), alongX.x, alongX.y), plank->getRigidBody());
    c.apply(*plank);
    frames(1.0 / 30);
    EXPECT_EQ(struckFromAbove(*engine->getBulletWorld(), c.now.x, c.now.y), plank->getRigidBody());
    if (c.before) {
      // A hit here would mean that the world still tests rays against the old place.
      EXPECT_EQ(struckFromAbove(*engine->getBulletWorld(), c.before->x, c.before->y), nullptr);
    }
    auto crate = collider<ZrvCubePrimitive>("crate", V(c.now.x, 200, c.now.y));
    frames(1.5);
    // The plank's half height of 10 plus the crate's 50 puts the resting centre at 60.
    EXPECT_NEAR(crate->getY(), 60.0f, 2.0f) << "resting on the plank's top";
    EXPECT_TRUE(crate->isCollidingWith("plank"));
    // Both are cleared so that the next case starts without a body in the way.
    crate->clear();
    plank->clear();
  }
}

TEST_F(BodyTest, resetCollisionForgetsWhoPushedTheObjectAndItsContactPairs) {
  auto cube = collider<ZrvCubePrimitive>("crate", V::ZERO);
  collider<ZrvCubePrimitive>("floor", V(0, -100, 0), true);
  frames(1.0 / 30);
  cube->setEffectedByPlayerGuid("player-1");
  cube->resetCollision();
  EXPECT_EQ(cube->getEffectedByPlayerGuid(), "");
  EXPECT_TRUE(cube->getRigidBody()->isActive());

  // This cube has no body, so resetCollision returns early, but the player must already be
  // forgotten by then.
  auto loose = std::make_shared<ZrvCubePrimitive>();
  loose->setEffectedByPlayerGuid("player-2");
  loose->resetCollision();
  EXPECT_EQ(loose->getEffectedByPlayerGuid(), "");
}

}  // namespace
