/*
 * Runs the physics world against real Ogre entities and checks the motion, filters, contact
 * reports, repeated pushes and ownership of bodies. The fixture supplies a scene, a world with
 * gravity of 1000 units downwards and a cube mesh that the tests place at different spots and
 * scales. Tests about motion step the world at a fixed 1/120 s and compare the results with
 * hand-computed falls. Tests about ownership release bodies or destroy a world, then look at what
 * is left.
 */
#include "engine/physics/DynamicsWorld.h"

#include "engine/physics/CollisionListener.h"
#include "engine/physics/EntityCollisionListener.h"
#include "engine/physics/PhysicsTestScene.h"

#include <btBulletDynamicsCommon.h>
#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Bullet;
using Testing::PhysicsTestScene;
using V = Ogre::Vector3;

namespace {

class DynamicsWorldTest : public ::testing::Test {
 protected:
  // Declared before the world, so it is destroyed after it: the nodes and entities that bodies
  // refer to outlive the bodies. The cube's initializer needs it too.
  PhysicsTestScene scene;
  // Scene units as the engine uses them: 100 to a script unit.
  DynamicsWorld world{V(0, -1000, 0)};
  Ogre::MeshPtr cube = scene.makeBoxMesh(V(50, 50, 50));

  void run(float seconds) {
    // The time step equals the internal step, so each call makes one tick and leaves no remainder;
    // run(0.25f) is 30 ticks.
    for (int step = 0; step < static_cast<int>(seconds * 120); ++step) {
      world.getBtWorld()->stepSimulation(1.0f / 120, 1, 1.0f / 120);
    }
  }
};

// A set, because the same contact is reported for several points and over many ticks. A null entry
// would mean an object without an entity.
struct RecordingListener : CollisionListener {
  std::set<const Ogre::MovableObject*> touched;
  void contact(const Ogre::MovableObject* other, const btManifoldPoint&) override { touched.insert(other); }
};

}  // namespace

TEST_F(DynamicsWorldTest, boxDroppedOntoAStaticBoxComesToRestOnItAndItsNodeFollows) {
  Ogre::Entity* ground = scene.place(cube, V(0, 0, 0), V(10, 1, 10));  // top at y = 50
  Ogre::Entity* crate = scene.place(cube, V(20, 400, -10));
  world.addRigidBody(0, ground, CT_BOX);
  btRigidBody* body = world.addRigidBody(1, crate, CT_BOX);

  // The crate falls 300 units, which takes sqrt(2 * 300 / 1000), about 0.77 s, so more than three
  // seconds remain for it to settle.
  run(4);

  const btTransform& transform = body->getWorldTransform();
  const Ogre::SceneNode* node = crate->getParentSceneNode();
  // The ground's top is at 50 and the crate's half height is 50, so its centre rests at 100.
  EXPECT_NEAR(transform.getOrigin().y(), 100, 1.0);  // resting on the ground's top
  EXPECT_NEAR(transform.getOrigin().x(), 20, 1.0);
  EXPECT_NEAR(transform.getOrigin().z(), -10, 1.0);
  EXPECT_LT(body->getLinearVelocity().length(), 1.0);
  // This tight a match needs a body at rest, since the node can lag a step behind a moving one.
  EXPECT_TRUE(node->getPosition().positionEquals(
      V(transform.getOrigin().x(), transform.getOrigin().y(), transform.getOrigin().z()), 1e-4));
  const btQuaternion q = transform.getRotation();
  // Ogre's quaternion takes w first, while Bullet's own constructor takes it last.
  EXPECT_TRUE(node->getOrientation().equals(Ogre::Quaternion(q.w(), q.x(), q.y(), q.z()), Ogre::Radian(1e-4)));
  EXPECT_TRUE(ground->getParentSceneNode()->getPosition().positionEquals(V::ZERO, 1e-4));
}

TEST_F(DynamicsWorldTest, bodyStartsAtItsNodeWithTheGivenFilterAndItsEntityBehindTheUserPointer) {
  Ogre::Entity* entity = scene.place(cube, V(1, 2, 3));
  entity->getParentSceneNode()->setOrientation(Ogre::Quaternion(Ogre::Degree(90), V::UNIT_Y));
  // The world keeps just a pointer to the listener, so it has to live as long as the world is
  // stepped with this body.
  RecordingListener listener;

  btRigidBody* body = world.addRigidBody(2, entity, CT_HULL, &listener, 4, 5);

  EXPECT_TRUE(body->isInWorld());
  EXPECT_FLOAT_EQ(body->getInvMass(), 0.5f);
  EXPECT_EQ(body->getBroadphaseHandle()->m_collisionFilterGroup, 4);
  EXPECT_EQ(body->getBroadphaseHandle()->m_collisionFilterMask, 5);
  EXPECT_NEAR(body->getWorldTransform().getOrigin().distance(btVector3(1, 2, 3)), 0, 1e-5);
  // The shortest-path angle treats q and -q as equal, as both stand for the same rotation.
  EXPECT_NEAR(body->getWorldTransform().getRotation().angleShortestPath(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI)),
              0, 1e-5);
  const auto* record = static_cast<const EntityCollisionListener*>(body->getUserPointer());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->entity, entity);
  EXPECT_EQ(record->listener, &listener);
  EXPECT_EQ(world.getBtWorld()->getGravity(), btVector3(0, -1000, 0));
}

TEST_F(DynamicsWorldTest, zeroMassMakesAStaticBody) {
  // A triangle mesh works here because mass 0 skips the inertia calculation.
  btRigidBody* body = world.addRigidBody(0, scene.place(cube, V::ZERO), CT_TRIMESH);
  EXPECT_TRUE(body->isStaticObject());
  EXPECT_EQ(body->getInvMass(), 0);
}

TEST_F(DynamicsWorldTest, listenerHearsWhatItsBodyTouches) {
  Ogre::Entity* ground = scene.place(cube, V(0, 0, 0), V(10, 1, 10));
  Ogre::Entity* crate = scene.place(cube, V(0, 200, 0));
  RecordingListener listener;
  world.addRigidBody(0, ground, CT_BOX);
  world.addRigidBody(1, crate, CT_BOX, &listener);

  // The crate's underside starts at 150, a gap of 100 above the ground. In 0.2 s it falls about
  // 20, while closing the gap takes about 0.45 s, so the listener must still be silent.
  run(0.2f);
  EXPECT_TRUE(listener.touched.empty());
  run(2);
  // The ground was added without a listener, yet the crate's listener gets its entity from the
  // ground's record.
  EXPECT_EQ(listener.touched, std::set<const Ogre::MovableObject*>{ground});
}

TEST_F(DynamicsWorldTest, aPushGivenBeforeAFrameActsThroughAllItsSubSteps) {
  // Far apart in empty space: only gravity and the pushes act.
  btRigidBody* pushed = world.addRigidBody(1, scene.place(cube, V(0, 0, 0)), CT_BOX);
  btRigidBody* free = world.addRigidBody(1, scene.place(cube, V(1000, 0, 0)), CT_BOX);
  for (int frame = 0; frame < 10; ++frame) {
    // Given once per frame, although the frame has two sub-steps.
    pushed->applyCentralForce(btVector3(0, 3000, 0));
    pushed->applyTorque(btVector3(0, 10, 0));
    // Applying a force does not wake a sleeping body in Bullet, so the body is activated
    // explicitly.
    pushed->activate(true);
    world.stepSubSteps(2, 1.0f / 120, 1, 1.0f / 120);
  }
  // 10 frames of 2 steps of 1/120 s: the push and gravity over 1/6 s.
  EXPECT_NEAR(pushed->getLinearVelocity().y(), (3000.0f - 1000.0f) / 6, 1.0f);
  // The unpushed body measures gravity alone, -166.7. The pushed one should reach 333.3; if the
  // push acted in only one of the two sub-steps, it would reach 250 - 166.7 = 83.3.
  EXPECT_NEAR(free->getLinearVelocity().y(), -1000.0f / 6, 1.0f);
  // Only the sign is checked, as the spin is tiny: the cube's inertia is about 1667, so a torque
  // of 10 over 1/6 s gives about 0.001 rad/s.
  EXPECT_GT(pushed->getAngularVelocity().y(), 0.0f);
  // Nothing is left over for the next frame.
  EXPECT_TRUE(pushed->getTotalForce().isZero());
}

TEST_F(DynamicsWorldTest, worldReleasesTheShapeABodyHoldsWhenDestroyed) {
  // Callers may swap a body's shape and delete the one it was built with;
  // the world then releases the new shape, not the old one.
  struct WatchedBox : btBoxShape {
    explicit WatchedBox(bool& gone) : btBoxShape(btVector3(1, 1, 1)), gone(gone) {}
    ~WatchedBox() override { gone = true; }
    bool& gone;
  };
  // Declared outside the inner block, because the shape's destructor writes to it while the world
  // is being destroyed.
  bool released = false;
  {
    DynamicsWorld own(V(0, -1000, 0));
    btRigidBody* body = own.addRigidBody(1, scene.place(cube, V::ZERO), CT_BOX);
    btCollisionShape* old = body->getCollisionShape();
    // The new shape goes in before the old one is deleted, so the body never points to a freed
    // shape.
    body->setCollisionShape(new WatchedBox(released));
    delete old;
    // Taking the body out through Bullet directly leaves it in the world's set of owned bodies.
    // The destructor then finds no broadphase handle and skips the removal, but still deletes the
    // body and its shape.
    own.getBtWorld()->removeRigidBody(body);
    own.getBtWorld()->stepSimulation(0.1f, 12, 1.0f / 120);
    EXPECT_FALSE(released) << "the body still holds it";
  }
  EXPECT_TRUE(released);
}

TEST_F(DynamicsWorldTest, entityThatCannotCarryABodyAddsNothing) {
  EXPECT_THROW(world.addRigidBody(1, nullptr, CT_BOX), std::invalid_argument);
  Ogre::Entity* detached = scene.scene().createEntity(cube);
  EXPECT_THROW(world.addRigidBody(1, detached, CT_BOX), std::invalid_argument);
  // Both throws come before a body is made, so not even a partly built one remains.
  EXPECT_EQ(world.getBtWorld()->getNumCollisionObjects(), 0);
}

TEST_F(DynamicsWorldTest, releasingABodyTakesItOutAndDeletesWhatItHoldsCompoundPartsToo) {
  // Leak and use-after-free checks come from the sanitizer build.
  Ogre::Entity* entity = scene.place(cube, V::ZERO);
  btRigidBody* fitted = world.addRigidBody(1, entity, CT_HULL, nullptr, 1, -1);
  auto compound = std::make_unique<btCompoundShape>();
  btTransform at;
  at.setIdentity();
  // The compound does not own its children, so they are allocated with new for the world to delete
  // one by one.
  compound->addChildShape(at, new btBoxShape(btVector3(1, 1, 1)));
  compound->addChildShape(at, new btSphereShape(1));
  btRigidBody* made = world.addRigidBody(1, std::move(compound), entity->getParentSceneNode());
  EXPECT_EQ(world.getBtWorld()->getNumCollisionObjects(), 2);
  EXPECT_TRUE(world.ownsRigidBody(made));

  world.releaseRigidBody(fitted);
  world.releaseRigidBody(made);
  // Null is accepted and does nothing.
  world.releaseRigidBody(nullptr);
  EXPECT_EQ(world.getBtWorld()->getNumCollisionObjects(), 0);
  // The body is gone by now; its address serves only as a key for the lookup and is not followed.
  EXPECT_FALSE(world.ownsRigidBody(made));
}

TEST_F(DynamicsWorldTest, aReleasedBodysStorageServesTheNextBodyWithItsOwnNodeAndRecord) {
  // Bodies live in blocks of storage that released bodies leave for later
  // ones: many made and released in turn, every live body keeps moving its
  // own node and names its own entity.
  std::vector<std::pair<Ogre::Entity*, btRigidBody*>> live;
  for (int round = 0; round < 3; ++round) {
    for (int index = 0; index < 100; ++index) {
      // Cubes 100 wide stand 200 apart in x and 300 in z, so they fall without touching and x and
      // z stay exact.
      Ogre::Entity* entity = scene.place(cube, V(200.0f * static_cast<float>(index), 0, 300.0f * static_cast<float>(round)));
      btRigidBody* body = world.addRigidBody(1, entity, CT_BOX);
      // Every other body goes at once.
      if (index % 2 == 0) {
        live.emplace_back(entity, body);
      } else {
        world.releaseRigidBody(body);
      }
    }
  }
  // Fifty of each round's hundred bodies stay, over three rounds.
  ASSERT_EQ(live.size(), 150u);
  run(0.25f);
  for (const auto& [entity, body] : live) {
    const auto* record = static_cast<const EntityCollisionListener*>(body->getUserPointer());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->entity, entity);
    EXPECT_EQ(record->listener, nullptr);
    const btVector3& at = body->getWorldTransform().getOrigin();
    // A quarter of a second of gravity gives a fall of about 32 units, well past this limit.
    EXPECT_LT(at.y(), -10.0f) << "falling";
    // Its own node: where the body falls, a step behind at most (Bullet
    // hands motion states the transform of the step before).
    const V& shown = entity->getParentSceneNode()->getPosition();
    EXPECT_FLOAT_EQ(shown.x, at.x());
    EXPECT_FLOAT_EQ(shown.z, at.z());
    // At about 250 units per second a step covers roughly 2 units, so a lag of one step fits the
    // tolerance.
    EXPECT_NEAR(shown.y, at.y(), 5.0f);
  }
  EXPECT_EQ(world.getBtWorld()->getNumCollisionObjects(), 150);
}

TEST_F(DynamicsWorldTest, releasingABodyMadeElsewhereOnlyTakesItOut) {
  btBoxShape shape(btVector3(1, 1, 1));
  // Body and shape are on the stack, so deleting either would be an error. The world does not find
  // the body among its own and stops after taking it out.
  btRigidBody foreign(1, nullptr, &shape);
  world.getBtWorld()->addRigidBody(&foreign);
  world.releaseRigidBody(&foreign);
  EXPECT_FALSE(foreign.isInWorld());
  EXPECT_EQ(foreign.getCollisionShape(), &shape);
}
