// The engine's interface to the shared Bullet world: bodies, gravity,
// contact queries and the touching pairs a multiplayer session credits, and
// the camera reset used when a game starts or ends.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/camera/ZrvGameCameraController.h"
#include "engine/input/ZrvMouseManager.h"
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "engine/physics/DynamicsWorld.h"
#include "engine/physics/ZrvContactResultCallback.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreCamera.h>
#include <OgreSceneNode.h>
#include <btBulletDynamicsCommon.h>

#include <unordered_map>

namespace Zorvane3D {

namespace {

// Bullet tests the pair at its present transforms, without waiting for a simulation step, and
// reports contacts to the callback, whose flag is the answer. With no world or a null object the
// answer is false.
bool contactTest(btDynamicsWorld* world, btCollisionObject* a, btCollisionObject* b) {
  if (!world || !a || !b) return false;
  ZrvContactResultCallback callback;
  callback.m_collisionFilterGroup = 1;
  // All bits set, so the mask shuts out no collision group.
  callback.m_collisionFilterMask = -1;
  callback.m_closestDistanceThreshold = 0;
  world->contactPairTest(a, b, callback);
  return callback.hit;
}

}  // namespace

// The three overloads differ only in the types they accept; they all end in contactTest, null
// checks included.
bool Zorvane3DEngine::isCollidingWith(btRigidBody* a, btRigidBody* b) { return contactTest(getBulletWorld(), a, b); }

bool Zorvane3DEngine::isCollidingWith(btCollisionObject* a, btRigidBody* b) {
  return contactTest(getBulletWorld(), a, b);
}

bool Zorvane3DEngine::isCollidingWith(btRigidBody* a, btCollisionObject* b) {
  // The collision object goes first, as the world's pair test expects it.
  return contactTest(getBulletWorld(), b, a);
}

// Takes gravity in unscaled units: were physicsScale 10, a y of -9.8 would reach Bullet as -98.
// Without a world the call does nothing and the values are not kept.
void Zorvane3DEngine::setGravity(float x, float y, float z) {
  if (btDynamicsWorld* world = getBulletWorld()) {
    world->setGravity(btVector3(x * physicsScale, y * physicsScale, z * physicsScale));
  }
}

void Zorvane3DEngine::addCollisionObject(btCollisionObject* object, int group, int mask) {
  btDynamicsWorld* world = getBulletWorld();
  if (object && world) world->addCollisionObject(object, group, mask);
}

// Joins group 1 and collides with all groups. The world keeps a plain pointer, so the body must be
// removed before it is destroyed.
void Zorvane3DEngine::addRigidBodyToWorld(btRigidBody* body) {
  btDynamicsWorld* world = getBulletWorld();
  if (body && world) world->addRigidBody(body, 1, -1);
}

// Serves rigid bodies too: Bullet's dynamics world recognises them and takes them out as bodies.
void Zorvane3DEngine::removeCollisionObject(btCollisionObject* object) {
  btDynamicsWorld* world = getBulletWorld();
  if (object && world) world->removeCollisionObject(object);
}

void Zorvane3DEngine::processMultiplayerCollisions() {
  if (!ZrvMultiplayer::getInstance()->isConnected()) return;
  btDynamicsWorld* world = getBulletWorld();
  btDispatcher* dispatcher = world ? world->getDispatcher() : nullptr;
  if (!dispatcher) return;
  // A walking character touches through its ghost as well as its body.
  std::unordered_map<const btCollisionObject*, ZrvBase3D*> owners;
  // The map is rebuilt on each call, so it holds no pointer to an object that has since left the
  // list.
  for (const auto& object : objectList) {
    if (!object) continue;
    if (const btRigidBody* body = object->getRigidBody()) owners[body] = object.get();
    if (const btCollisionObject* ghost = object->getGhostObject()) owners[ghost] = object.get();
  }
  const auto ownerOf = [&](const btCollisionObject* body) -> ZrvBase3D* {
    const auto found = owners.find(body);
    return found == owners.end() ? nullptr : found->second;
  };
  for (int index = 0; index < dispatcher->getNumManifolds(); ++index) {
    const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(index);
    // Bullet keeps a manifold for pairs whose bounding boxes overlap, even if their shapes don't
    // touch; those have no contacts.
    if (!manifold || manifold->getNumContacts() == 0) continue;
    ZrvBase3D* first = ownerOf(manifold->getBody0());
    ZrvBase3D* second = ownerOf(manifold->getBody1());
    // A body without an object, such as a bare floor, is credited with nothing.
    if (!first || !second) continue;
    // Both sides are told. An object that touches through several manifolds hears of it once for
    // each.
    first->onCollision(second);
    second->onCollision(first);
  }
}

// Each part is reset only if it exists, so this can be called before the camera or the controllers
// are set up.
void Zorvane3DEngine::resetGameCameraState() {
  if (camNode) {
    camNode->resetOrientation();
    camNode->setPosition(0, 100, 500);
  }
  if (camera) {
    camera->setNearClipDistance(15);
    camera->setFarClipDistance(1000000);
    // A third of pi, which is 60 degrees from top to bottom.
    camera->setFOVy(Ogre::Radian(Ogre::Math::PI / 3));
  }
  if (mouseManager) mouseManager->setMouseLocked(false);
  if (gameCameraController) {
    gameCameraController->clear();
    gameCameraController->resetToDefaults();
  }
}

}  // namespace Zorvane3D
