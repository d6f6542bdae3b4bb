// Pushing an object's body, asking what it touches, and remembering which
// player's object touched it.
#include "engine/scene/ZrvBase3D.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/scene/NodeTransform.h"
#include "engine/scene/SceneObjectGuard.h"

#include <OgreSceneNode.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <functional>
#include <string>

namespace Zorvane3D {

namespace {

// Whether two bodies' bounds, widened by the one unit within which the pair
// test still counts a contact, are apart.
bool boundsApart(const btCollisionObject& a, const btCollisionObject& b) {
  const btBroadphaseProxy* first = a.getBroadphaseHandle();
  const btBroadphaseProxy* second = b.getBroadphaseHandle();
  if (!first || !second) return false;
  for (int axis = 0; axis < 3; ++axis) {
    if (first->m_aabbMin[axis] > second->m_aabbMax[axis] + 1.0f) return true;
    if (second->m_aabbMin[axis] > first->m_aabbMax[axis] + 1.0f) return true;
  }
  return false;
}

// Resolves a push and gives it to the body at its centre, waking it without
// forcing; a failure is logged as "Error <words> object '<name>'".
void pushCentrally(btRigidBody* body, const std::string& objectName, const char* words,
                   void (btRigidBody::*apply)(const btVector3&), const std::function<bool(Ogre::Vector3&)>& resolve) {
  if (!body) return;
  guardedStep(kSceneWarning + std::string("Error ") + words + " object '" + objectName + "': ",
              kSceneWarning + std::string("Unknown error ") + words + " object '" + objectName + "'", [&] {
                Ogre::Vector3 push;
                if (!resolve(push)) return;
                (body->*apply)(btVector3(push.x, push.y, push.z));
                body->activate(false);
              });
}

}  // namespace

bool ZrvBase3D::resolveForceVector(float x, float y, float z, float localX, float localY, float localZ, float power,
                                   int local, const std::string& target, Ogre::Vector3& out, float factor) {
  for (const float value : {x, y, z, localX, localY, localZ, power}) {
    if (std::isnan(value)) return false;
  }
  if (!engine || !node) return false;
  Ogre::Vector3 direction(x, y, z);
  if (!target.empty()) {
    Ogre::Vector3 at;
    if (!resolveTargetPosition(target, at)) return false;
    direction = at - node->getPosition();
  } else if (local != 0) {
    direction = NodeTransform::worldOf(*node).orientation * Ogre::Vector3(localX, localY, -localZ);
  }
  if (direction.length() > 0) direction.normalise();
  out = direction * power * engine->getPhysicsScale() * factor;
  return true;
}

void ZrvBase3D::applyCenteralImpulse(float x, float y, float z, float localX, float localY, float localZ,
                                     float power, int local, std::string target) {
  pushCentrally(rigidBody, name, "applying impulse to", &btRigidBody::applyCentralImpulse, [&](Ogre::Vector3& push) {
    return resolveForceVector(x, y, z, localX, localY, localZ, power, local, target, push, 2.0f);
  });
}

void ZrvBase3D::applyCentralForce(float x, float y, float z, float localX, float localY, float localZ, float power,
                                  int local, std::string target) {
  pushCentrally(rigidBody, name, "applying force to", &btRigidBody::applyCentralForce, [&](Ogre::Vector3& push) {
    return resolveForceVector(x, y, z, localX, localY, localZ, power, local, target, push, 2.0f);
  });
}

void ZrvBase3D::stopMotion() {
  if (!rigidBody) return;
  guardedObjectStep("stopping motion", name, [this] {
    rigidBody->setLinearVelocity(btVector3(0, 0, 0));
    rigidBody->setAngularVelocity(btVector3(0, 0, 0));
    rigidBody->clearForces();
    rigidBody->activate(false);
  });
}

bool ZrvBase3D::isCollidingWith(std::string other) {
  // A walking character has no body: its ghost answers for it.
  btCollisionObject* ghost = getGhostObject();
  btCollisionObject* self = ghost ? ghost : rigidBody;
  if (!self || !engine) return false;
  try {
    const std::string currentLevel = engine->getCurLevel();
    const bool selfStatic = isStatic();
    auto pairTouches = [&](auto* a, auto* b) { return !boundsApart(*a, *b) && engine->isCollidingWith(a, b); };
    auto touches = [&](ZrvBase3D* candidate) {
      if (!candidate || candidate == this) return false;
      if (!candidate->level.empty() && candidate->level != currentLevel) return false;
      if (selfStatic && candidate->isStatic()) return false;
      if (ghost) {
        // One candidate failing does not end the search of the others.
        try {
          return candidate->rigidBody && pairTouches(ghost, candidate->rigidBody);
        } catch (...) {
          return false;
        }
      }
      if (candidate->rigidBody && pairTouches(rigidBody, candidate->rigidBody)) return true;
      btCollisionObject* candidateGhost = candidate->getGhostObject();
      return candidateGhost && pairTouches(rigidBody, candidateGhost);
    };
    // The pair test calls no script, so the list cannot change under the walk.
    if (other.empty()) {
      for (const auto& candidate : engine->getObjectList()) {
        if (touches(candidate.get())) return true;
      }
      return false;
    }
    for (ZrvBase3D* candidate : engine->getModelsByName(other)) {
      if (touches(candidate)) return true;
    }
  } catch (...) {
    return false;
  }
  return false;
}

void ZrvBase3D::onCollision(ZrvBase3D* other) {
  // A copy of another player's object takes its claims from its owner's
  // states; an object outside the session has none.
  if (!other || multiPlayerInstance != 0 || (multiPlayerSend == 0 && multiPlayerReceive == 0)) return;
  if (!other->playerGuid.empty()) {
    effectedByPlayerGuid = other->playerGuid;
  } else if (!other->effectedByPlayerGuid.empty()) {
    effectedByPlayerGuid = other->effectedByPlayerGuid;
  }
}

}  // namespace Zorvane3D
