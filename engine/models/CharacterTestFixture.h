#pragma once

#include "engine/models/ModelObjectTestFixture.h"
#include "engine/models/ZrvCharacter.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace Zorvane3D::Testing {

// Characters in a running game on the headless engine, beside bodies made
// straight in the Bullet world.
class CharacterTest : public ModelObjectTest {
 protected:
  struct Body {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btRigidBody> body;
  };
  enum class Kind { Static, Kinematic, Dynamic };

  void SetUp() override {
    ModelObjectTest::SetUp();
    engine->setGameState(true, false, Playing);
    // The first frame measures from the engine's start.
    engine->wholeFrame();
  }
  void TearDown() override {
    for (const auto& object : objects) object->clear();
    objects.clear();
    for (Body& made : bodies) engine->removeCollisionObject(made.body.get());
    bodies.clear();
    ModelObjectTest::TearDown();
  }
  // A box of half extents `half` centred on `at`, in the world.
  btRigidBody* box(const Ogre::Vector3& at, const Ogre::Vector3& half, Kind kind = Kind::Static) {
    return body(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)), at, kind);
  }
  btRigidBody* body(std::unique_ptr<btCollisionShape> shape, const Ogre::Vector3& at, Kind kind) {
    const float mass = kind == Kind::Dynamic ? 1.0f : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    auto made = std::make_unique<btRigidBody>(mass, nullptr, shape.get(), inertia);
    made->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
    if (kind == Kind::Kinematic) {
      made->setCollisionFlags(made->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      made->setActivationState(DISABLE_DEACTIVATION);
    }
    engine->addRigidBodyToWorld(made.get());
    btRigidBody* result = made.get();
    bodies.push_back({std::move(shape), std::move(made)});
    return result;
  }
  // A wide static floor whose top is at y = 0.
  btRigidBody* floor() { return box(Ogre::Vector3(0, -50, 0), Ogre::Vector3(5000, 50, 5000)); }
  // A walking character of radius 22 and full height 180 at `at`; its
  // ghost stands 108 above the floor.
  std::shared_ptr<ZrvCharacter> walker(const Ogre::Vector3& at, const std::string& name = "hero",
                                       bool feetOffset = true) {
    auto hero = model<ZrvCharacter>("", name);
    hero->setFeetOffset(feetOffset);
    hero->setX(at.x);
    hero->setY(at.y);
    hero->setZ(at.z);
    hero->setCollisionWidth(60);
    hero->setCollisionHeight(180);
    hero->setCollisionDepth(60);
    hero->setCharictar(1);
    hero->setCollision(1);
    return hero;
  }
  static Ogre::Vector3 ghostAt(const ZrvModel& hero) {
    const btVector3& at = hero.getCharacterGhost()->getWorldTransform().getOrigin();
    return {at.x(), at.y(), at.z()};
  }
  static void moveBody(btRigidBody& moved, const Ogre::Vector3& by) {
    btTransform at = moved.getWorldTransform();
    at.setOrigin(at.getOrigin() + btVector3(by.x, by.y, by.z));
    moved.setWorldTransform(at);
  }

  std::vector<Body> bodies;
};

}  // namespace Zorvane3D::Testing
