#include "engine/physics/RigidBodyPool.h"

#include "engine/physics/EntityCollisionListener.h"
#include "engine/physics/RigidBodyState.h"

#include <btBulletDynamicsCommon.h>

#include <new>

namespace Zorvane3D::Bullet {

// The body first, so that a body's address is its slot's.
struct RigidBodyPool::Slot {
  alignas(btRigidBody) unsigned char body[sizeof(btRigidBody)];
  alignas(RigidBodyState) unsigned char state[sizeof(RigidBodyState)];
  EntityCollisionListener record;
};

RigidBodyPool::RigidBodyPool() = default;

// Bodies still in use are the world's to release first; the blocks only
// hold storage.
RigidBodyPool::~RigidBodyPool() = default;

btRigidBody* RigidBodyPool::make(float mass, btCollisionShape* shape, const btVector3& inertia, Ogre::Node* node,
                                 const Ogre::MovableObject* entity, CollisionListener* listener) {
  if (freeSlots.empty()) {
    blocks.push_back(std::make_unique<Slot[]>(kSlotsPerBlock));
    // Room for every slot: release never allocates.
    freeSlots.reserve(blocks.size() * kSlotsPerBlock);
    // Handed out in address order.
    for (std::size_t index = kSlotsPerBlock; index > 0; --index) freeSlots.push_back(&blocks.back()[index - 1]);
  }
  Slot* slot = freeSlots.back();
  auto* state = new (slot->state) RigidBodyState(node);
  btRigidBody* body = nullptr;
  try {
    body = new (slot->body) btRigidBody(mass, state, shape, inertia);
  } catch (...) {
    state->~RigidBodyState();
    throw;
  }
  freeSlots.pop_back();
  slot->record = EntityCollisionListener{entity, listener};
  body->setUserPointer(&slot->record);
  return body;
}

void RigidBodyPool::release(btRigidBody* body) {
  auto* slot = reinterpret_cast<Slot*>(body);
  body->~btRigidBody();
  std::launder(reinterpret_cast<RigidBodyState*>(slot->state))->~RigidBodyState();
  slot->record = {};
  freeSlots.push_back(slot);
}

}  // namespace Zorvane3D::Bullet
