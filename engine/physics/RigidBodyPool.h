#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class btCollisionShape;
class btRigidBody;
class btVector3;

namespace Ogre {
class MovableObject;
class Node;
}  // namespace Ogre

namespace Zorvane3D::Bullet {

class CollisionListener;

// Storage for the bodies a world builds, each with its motion state and
// user-pointer record, in blocks of slots. Bullet walks every moving body
// several times a step; bodies made one by one sit among everything else
// the scene allocates, and reaching them costs cache misses (about 5% of a
// step of 1,000 bodies here). Freed slots are reused.
class RigidBodyPool {
 public:
  RigidBodyPool();
  ~RigidBodyPool();
  RigidBodyPool(const RigidBodyPool&) = delete;
  RigidBodyPool& operator=(const RigidBodyPool&) = delete;

  // A body of `shape` (not taken) bound to `node` by a RigidBodyState, its
  // user pointer on a record of `entity` and `listener`.
  btRigidBody* make(float mass, btCollisionShape* shape, const btVector3& inertia, Ogre::Node* node,
                    const Ogre::MovableObject* entity, CollisionListener* listener);
  // Destroys a body made here with its state and record; the shape is the
  // caller's.
  void release(btRigidBody* body);

 private:
  struct Slot;
  static constexpr std::size_t kSlotsPerBlock = 64;

  std::vector<std::unique_ptr<Slot[]>> blocks;
  // Last out first: a freed slot is the next one used.
  std::vector<Slot*> freeSlots;
};

}  // namespace Zorvane3D::Bullet
