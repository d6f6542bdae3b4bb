#pragma once

#include "engine/physics/ColliderType.h"
#include "engine/physics/RigidBodyPool.h"

#include <OgrePrerequisites.h>

#include <memory>
#include <unordered_set>

class btBroadphaseInterface;
class btCollisionShape;
class btCollisionDispatcher;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btDynamicsWorld;
class btRigidBody;
class btSequentialImpulseConstraintSolver;

namespace Zorvane3D::Bullet {

class CollisionListener;

// The physics world of the scene and the bodies it builds for entities.
// Bodies made by addRigidBody own their motion state, collision shape and
// user-pointer record (EntityCollisionListener), all kept in the world's
// RigidBodyPool: the world deletes the body, its state, its record and the
// shape it then holds on releaseRigidBody or when the world is destroyed, so
// callers may swap a body's shape for one of their own and drop the old
// shape (but not its motion state or user pointer). Bodies made elsewhere
// stay their makers' business. Contact reports read the user pointer of
// every colliding object as an EntityCollisionListener (or null), the form
// every collision object of the system carries.
// Each step refreshes the broadphase bounds of awake bodies only: code that
// moves or reshapes a static or sleeping body refreshes its bounds itself
// (btCollisionWorld::updateSingleAabb), or rays and contacts miss it there.
class DynamicsWorld {
 public:
  explicit DynamicsWorld(const Ogre::Vector3& gravity);
  virtual ~DynamicsWorld();
  DynamicsWorld(const DynamicsWorld&) = delete;
  DynamicsWorld& operator=(const DynamicsWorld&) = delete;

  // Builds a body for an entity attached to a scene node (see
  // createCollisionShape), bound to that node through a RigidBodyState, and
  // adds it to the world with the given collision filter. Mass 0 makes a
  // static body. `listener`, when given, hears of the body's contacts.
  // Throws std::invalid_argument for a null entity and what
  // createCollisionShape throws; nothing is added then.
  btRigidBody* addRigidBody(float mass, Ogre::Entity* entity, ColliderType type, CollisionListener* listener = nullptr,
                            int group = 1, int mask = -1);
  // The same for a shape made by the caller (the world takes it), bound to
  // `node`; `entity` is what the body's record names (may be null).
  btRigidBody* addRigidBody(float mass, std::unique_ptr<btCollisionShape> shape, Ogre::Node* node,
                            const Ogre::MovableObject* entity = nullptr, int group = 1, int mask = -1);
  // Takes the body out of the world; a body this world built is deleted
  // with its motion state, shape (a compound's children too) and record.
  // A body of someone else's is only taken out.
  void releaseRigidBody(btRigidBody* body);
  bool ownsRigidBody(const btRigidBody* body) const { return ownedBodies.count(body) != 0; }

  btDynamicsWorld* getBtWorld() const;

  // Advances the world by `subSteps` calls of Bullet's step. Bullet clears
  // every force after each call; a push given before the first (once per
  // frame, as scripts do) is given again before each of the others, so it
  // acts for the whole frame whatever the frame's length.
  void stepSubSteps(int subSteps, float subStepSeconds, int maxInternalSteps, float internalStepSeconds);

 private:
  static void reportContacts(btDynamicsWorld* world, float timeStep);
  btRigidBody* adopt(float mass, std::unique_ptr<btCollisionShape> shape, Ogre::Node* node,
                     const Ogre::MovableObject* entity, CollisionListener* listener, int group, int mask);
  void destroy(btRigidBody* body);

  std::unique_ptr<btDefaultCollisionConfiguration> configuration;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btBroadphaseInterface> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  RigidBodyPool bodies;
  std::unordered_set<const btRigidBody*> ownedBodies;
  int bodiesWithListeners = 0;
};

}  // namespace Zorvane3D::Bullet
