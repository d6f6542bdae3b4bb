// Rays fixed to an object's body, cast once a frame while the game runs.
#include "engine/scene/ZrvBase3D.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/physics/BulletConversions.h"
#include "engine/physics/EntityCollisionListener.h"
#include "utils/core/ZrvLog.h"

#include <OgreMovableObject.h>
#include <OgreSceneNode.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace Zorvane3D {

namespace {

bool owns(const ZrvBase3D& object, const btCollisionObject* struck) {
  return object.getRigidBody() == struck || object.getGhostObject() == struck;
}

// The first object of the engine's list, other than `self`, whose body was
// struck or, for a model walking as a character, whose ghost was. A
// collision object belongs to one object at most, so an owner found through
// the struck record's entity (on its object's node or on the pivot node
// below it) is the only one the list can hold; objects without an entity
// (groups) are looked up in the list.
const ZrvBase3D* objectOfBody(const Zorvane3DEngine& engine, const ZrvBase3D& self, const btCollisionObject* struck) {
  const auto* record = static_cast<const Bullet::EntityCollisionListener*>(struck->getUserPointer());
  if (record && record->entity) {
    const Ogre::Node* at = record->entity->getParentNode();
    for (int level = 0; at && level < 2; ++level, at = at->getParent()) {
      const ZrvBase3D* object = ZrvBase3D::fromNode(at);
      if (object && owns(*object, struck)) return object != &self && engine.isInObjectList(object) ? object : nullptr;
    }
  }
  for (const auto& object : engine.getObjectList()) {
    if (object && object.get() != &self && owns(*object, struck)) return object.get();
  }
  return nullptr;
}

}  // namespace

void ZrvBase3D::addRayCast(float fromX, float fromY, float fromZ, float toX, float toY, float toZ) {
  for (const float value : {fromX, fromY, fromZ, toX, toY, toZ}) {
    if (std::isnan(value)) return;
  }
  const RayCast ray{{fromX, fromY, fromZ}, {toX, toY, toZ}};
  // A script adding its ray every frame keeps one; the last striking ray
  // decides, so the held one moves to the end.
  const auto held = std::find(rayCasts.begin(), rayCasts.end(), ray);
  if (held != rayCasts.end()) {
    std::rotate(held, held + 1, rayCasts.end());
    return;
  }
  if (rayCasts.size() >= kMaxRayCasts) {
    if (!rayLimitLogged) {
      ZrvLog::message("addRayCast: object '" + name + "' already casts " + std::to_string(kMaxRayCasts) +
                      " rays; more are refused");
      rayLimitLogged = true;
    }
    return;
  }
  rayCasts.push_back(ray);
}

void ZrvBase3D::removeAllRays() {
  rayCasts.clear();
  rayHitObject.clear();
  rayLimitLogged = false;
}

std::string ZrvBase3D::getRayHitObject() { return std::exchange(rayHitObject, std::string()); }

void ZrvBase3D::updateRayCasts() {
  if (rayCasts.empty() || !engine) return;
  btDynamicsWorld* world = engine->getBulletWorld();
  const btCollisionObject* own = rigidBody ? rigidBody : getGhostObject();
  if (!world || !own) return;
  const btTransform frame = own->getWorldTransform();
  for (const RayCast& ray : rayCasts) {
    const btVector3 from = frame * toBullet(ray.from);
    const btVector3 to = frame * toBullet(ray.to);
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    result.m_collisionFilterGroup = 1;
    result.m_collisionFilterMask = -1;
    world->rayTest(from, to, result);
    if (!result.hasHit() || result.m_collisionObject == own) continue;
    if (const ZrvBase3D* struck = objectOfBody(*engine, *this, result.m_collisionObject)) rayHitObject = struck->name;
  }
}

}  // namespace Zorvane3D
