/*
 * Sets up a Bullet world, builds bodies for entities or ready-made shapes, and tears them down
 * again. Both ways of adding a body meet in adopt, which makes it in the pool, notes it in
 * ownedBodies and puts it in the world; releasing a body and destroying the world both end in
 * destroy. While the world steps, Bullet calls back after each internal tick and the contacts go
 * to the listeners found through the user pointers. The count of bodies with listeners, kept by
 * adding and releasing, lets that callback return early.
 */
#include "engine/physics/DynamicsWorld.h"

#include "engine/physics/CollisionListener.h"
#include "engine/physics/CollisionShapes.h"
#include "engine/physics/EntityCollisionListener.h"

#include <btBulletDynamicsCommon.h>
#include <OgreEntity.h>
#include <OgreSceneNode.h>
#include <OgreVector.h>

#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace Zorvane3D::Bullet {

namespace {

// The user pointer is untyped, so the cast holds only when the maker of the object stored an
// EntityCollisionListener or null there; anything else would be misread.
const EntityCollisionListener* recordOf(const btCollisionObject* object) {
  return static_cast<const EntityCollisionListener*>(object->getUserPointer());
}

}  // namespace

// The world keeps raw pointers to the four parts built before it. Members are destroyed in reverse
// order of declaration, so the world goes before the parts it uses.
DynamicsWorld::DynamicsWorld(const Ogre::Vector3& gravity)
    : configuration(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher(std::make_unique<btCollisionDispatcher>(configuration.get())),
      broadphase(std::make_unique<btDbvtBroadphase>()),
      solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world(std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      configuration.get())) {
  world->setGravity(btVector3(gravity.x, gravity.y, gravity.z));
  // Only bodies that simulate (awake) get new broadphase bounds each step:
  // a scene of many resting and static bodies would otherwise pay for all
  // of them every step. Whoever moves a body refreshes its bounds.
  world->setForceUpdateAllAabbs(false);
  // Passing this as the world's user info is how the static callback finds its object again.
  world->setInternalTickCallback(&DynamicsWorld::reportContacts, this);
}

// Bodies must leave the world here, because the pool is destroyed before the world is. The loop
// calls destroy and not releaseRigidBody, which would erase from the set being iterated. A body
// already taken out has no broadphase handle but is still deleted.
DynamicsWorld::~DynamicsWorld() {
  for (const btRigidBody* body : ownedBodies) {
    auto* owned = const_cast<btRigidBody*>(body);
    if (owned->getBroadphaseHandle()) {
      world->removeRigidBody(owned);
    }
    destroy(owned);
  }
}

// The shape is read first, since the body cannot be asked after the pool has released it. Whatever
// shape the body holds now is deleted, so it must be a heap object that no other body shares.
void DynamicsWorld::destroy(btRigidBody* body) {
  btCollisionShape* shape = body->getCollisionShape();
  bodies.release(body);
  if (shape && shape->isCompound()) {
    auto* compound = static_cast<btCompoundShape*>(shape);
    // Bullet fills the gap of a removed child with the last one, so counting down keeps the
    // remaining indices valid. A compound does not delete its children itself.
    for (int child = compound->getNumChildShapes() - 1; child >= 0; --child) {
      btCollisionShape* part = compound->getChildShape(child);
      compound->removeChildShapeByIndex(child);
      delete part;
    }
  }
  delete shape;
}

btRigidBody* DynamicsWorld::addRigidBody(float mass, Ogre::Entity* entity, ColliderType type,
                                         CollisionListener* listener, int group, int mask) {
  if (!entity) {
    throw std::invalid_argument("no entity to build a body for");
  }
  // The shape is built while the arguments are evaluated, so if that throws, adopt never runs and
  // the world is unchanged.
  return adopt(mass, createCollisionShape(*entity, type), entity->getParentSceneNode(), entity, listener, group, mask);
}

btRigidBody* DynamicsWorld::addRigidBody(float mass, std::unique_ptr<btCollisionShape> shape, Ogre::Node* node,
                                         const Ogre::MovableObject* entity, int group, int mask) {
  if (!shape || !node) {
    throw std::invalid_argument("no shape or node to build a body for");
  }
  return adopt(mass, std::move(shape), node, entity, nullptr, group, mask);
}

btRigidBody* DynamicsWorld::adopt(float mass, std::unique_ptr<btCollisionShape> shape, Ogre::Node* node,
                                  const Ogre::MovableObject* entity, CollisionListener* listener, int group,
                                  int mask) {
  btVector3 inertia(0, 0, 0);
  // Static bodies keep zero inertia. The call must be skipped for them, as Bullet's static
  // triangle mesh does not support it.
  if (mass != 0) {
    shape->calculateLocalInertia(mass, inertia);
  }
  ownedBodies.reserve(ownedBodies.size() + 1);
  // From here on the body holds the shape and nothing throws.
  btRigidBody* body = bodies.make(mass, shape.get(), inertia, node, entity, listener);
  // The pointer lets go only after make has returned; until then a throw still frees the shape.
  shape.release();
  ownedBodies.insert(body);
  if (listener) {
    ++bodiesWithListeners;
  }
  world->addRigidBody(body, group, mask);
  return body;
}

void DynamicsWorld::releaseRigidBody(btRigidBody* body) {
  if (!body) {
    return;
  }
  if (body->getBroadphaseHandle()) {
    world->removeRigidBody(body);
  }
  if (ownedBodies.erase(body) == 0) {
    return;
  }
  // The record goes away with the body, so the listener count is corrected before destroy.
  if (const EntityCollisionListener* record = recordOf(body); record && record->listener) {
    --bodiesWithListeners;
  }
  destroy(body);
}

btDynamicsWorld* DynamicsWorld::getBtWorld() const { return world.get(); }

void DynamicsWorld::reportContacts(btDynamicsWorld* btWorld, float) {
  const auto* self = static_cast<const DynamicsWorld*>(btWorld->getWorldUserInfo());
  if (self->bodiesWithListeners == 0) {
    return;
  }
  btDispatcher* dispatcher = btWorld->getDispatcher();
  // A listener is called once per contact point and tick, so a pair touching at four points gives
  // four calls each tick. Which body comes first is Bullet's choice, hence the check of both
  // sides; the point is passed on unchanged, with its normal in the manifold's order.
  for (int m = 0; m < dispatcher->getNumManifolds(); ++m) {
    const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
    const EntityCollisionListener* first = recordOf(manifold->getBody0());
    const EntityCollisionListener* second = recordOf(manifold->getBody1());
    CollisionListener* firstListener = first ? first->listener : nullptr;
    CollisionListener* secondListener = second ? second->listener : nullptr;
    if (!firstListener && !secondListener) {
      continue;
    }
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      const btManifoldPoint& point = manifold->getContactPoint(p);
      if (firstListener) {
        firstListener->contact(second ? second->entity : nullptr, point);
      }
      if (secondListener) {
        secondListener->contact(first ? first->entity : nullptr, point);
      }
    }
  }
}

void DynamicsWorld::stepSubSteps(int subSteps, float subStepSeconds, int maxInternalSteps,
                                 float internalStepSeconds) {
  // A reference to Bullet's own list, so bodies added or removed during a step show up in it.
  btAlignedObjectArray<btRigidBody*>& moving = world->getNonStaticRigidBodies();
  std::unordered_map<btRigidBody*, std::pair<btVector3, btVector3>> pushes;
  if (subSteps > 1) {
    for (int index = 0; index < moving.size(); ++index) {
      btRigidBody* body = moving[index];
      // Read before the first step, so the totals hold the callers' pushes and not gravity, which
      // Bullet adds inside its step.
      if (!body->getTotalForce().isZero() || !body->getTotalTorque().isZero()) {
        pushes.emplace(body, std::make_pair(body->getTotalForce(), body->getTotalTorque()));
      }
    }
  }
  // The first step finds the pushes still on the bodies; giving them again there would double
  // them. With three sub-steps a push is repeated before the second and the third.
  for (int step = 0; step < subSteps; ++step) {
    // Only bodies still in the world: a contact listener may have removed
    // one during the last step.
    for (int index = 0; step > 0 && !pushes.empty() && index < moving.size(); ++index) {
      const auto push = pushes.find(moving[index]);
      if (push == pushes.end()) continue;
      // The stored pointer is used only after it turned up in the live list; until then it is just
      // a key.
      push->first->applyCentralForce(push->second.first);
      push->first->applyTorque(push->second.second);
    }
    world->stepSimulation(subStepSeconds, maxInternalSteps, internalStepSeconds);
  }
}

}  // namespace Zorvane3D::Bullet
