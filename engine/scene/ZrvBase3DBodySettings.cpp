// The settings of an object's rigid body: friction, restitution, gravity,
// velocities, box size, rotation and contact reset. Each is stored first
// and then given to the body when there is one.
#include "engine/scene/ZrvBase3D.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/scene/NodeTransform.h"
#include "engine/scene/SceneObjectGuard.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace Zorvane3D {

namespace {

constexpr const char* kAxisNames[] = {"X", "Y", "Z"};

// NaN fails the comparison too and becomes the minimum.
float atLeastMinimumSize(float value) { return value > 0.001f ? value : 0.001f; }

// A body's value in script units (divided by the engine's scale when
// `scale` is not 0), or the stored one without a body.
float bodyAxis(const btVector3* bodyValue, int axis, float stored, float scale) {
  if (!bodyValue) return stored;
  const float value = (*bodyValue)[axis];
  // With a scale of 100, a body value of 200 reads as 2. A scale of 0 means the value has no
  // length in it, as with angular velocity.
  return scale != 0 ? value / scale : value;
}

void giveOwnGravity(btRigidBody& body, const btVector3& gravity) {
  // Kept when the body re-enters the world or the world's gravity changes.
  body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body.setGravity(gravity);
}

}  // namespace

// An object without an engine falls back to 100, so the conversion never divides by a missing
// scale.
float ZrvBase3D::physicsScale() const { return engine ? engine->getPhysicsScale() : 100.0f; }

void ZrvBase3D::setFriction(float value) {
  // Negative values and NaN become 0; there is no upper limit.
  friction = value > 0 ? value : 0.0f;
  if (rigidBody) rigidBody->setFriction(friction);
}

void ZrvBase3D::setRestitution(float value) {
  // Kept within 0 to 1, so 1.7 is stored as 1.
  restitution = value > 0 ? std::min(value, 1.0f) : 0.0f;
  if (rigidBody) rigidBody->setRestitution(restitution);
}

void ZrvBase3D::setGravityX(float value) { setGravityAxis(0, value); }
void ZrvBase3D::setGravityY(float value) { setGravityAxis(1, value); }
void ZrvBase3D::setGravityZ(float value) { setGravityAxis(2, value); }
// With a body this reads the gravity that acts on it, which is the world's until the object is
// given its own. The stored value is returned only while there is no body.
float ZrvBase3D::getGravityX() const {
  return bodyAxis(rigidBody ? &rigidBody->getGravity() : nullptr, 0, gravityX, physicsScale());
}
float ZrvBase3D::getGravityY() const {
  return bodyAxis(rigidBody ? &rigidBody->getGravity() : nullptr, 1, gravityY, physicsScale());
}
float ZrvBase3D::getGravityZ() const {
  return bodyAxis(rigidBody ? &rigidBody->getGravity() : nullptr, 2, gravityZ, physicsScale());
}

// Setting one axis replaces the whole gravity vector. After setGravityX(2) on a fresh object the
// body gets (200, 0, 0) at a scale of 100, so the world's downward pull no longer acts on it.
void ZrvBase3D::setGravityAxis(int axis, float value) {
  float* const members[] = {&gravityX, &gravityY, &gravityZ};
  *members[axis] = value;
  // Remembered even without a body, so that applyBodySettings can hand the stored gravity to one
  // rebuilt later.
  ownGravity = true;
  if (!rigidBody) return;
  guardedObjectStep(std::string("setting gravity") + kAxisNames[axis], name, [this] {
    giveOwnGravity(*rigidBody, btVector3(gravityX, gravityY, gravityZ) * physicsScale());
  });
}

void ZrvBase3D::setLinearVelocityX(float value) { setVelocityAxis(false, 0, value); }
void ZrvBase3D::setLinearVelocityY(float value) { setVelocityAxis(false, 1, value); }
void ZrvBase3D::setLinearVelocityZ(float value) { setVelocityAxis(false, 2, value); }
void ZrvBase3D::setAngularVelocityX(float value) { setVelocityAxis(true, 0, value); }
void ZrvBase3D::setAngularVelocityY(float value) { setVelocityAxis(true, 1, value); }
void ZrvBase3D::setAngularVelocityZ(float value) { setVelocityAxis(true, 2, value); }

float ZrvBase3D::getLinearVelocityX() { return readVelocityAxis(false, 0); }
float ZrvBase3D::getLinearVelocityY() { return readVelocityAxis(false, 1); }
float ZrvBase3D::getLinearVelocityZ() { return readVelocityAxis(false, 2); }
float ZrvBase3D::getAngularVelocityX() { return readVelocityAxis(true, 0); }
float ZrvBase3D::getAngularVelocityY() { return readVelocityAxis(true, 1); }
float ZrvBase3D::getAngularVelocityZ() { return readVelocityAxis(true, 2); }

// Reads the live motion when there is a body, so the result follows collisions and gravity and not
// the last value that was set.
float ZrvBase3D::readVelocityAxis(bool angular, int axis) const {
  const float stored[] = {angular ? angularVelocityX : linearVelocityX, angular ? angularVelocityY : linearVelocityY,
                          angular ? angularVelocityZ : linearVelocityZ};
  if (!rigidBody) return stored[axis];
  // Linear velocity is divided by the scale; angular velocity is in radians per second and passes
  // through unchanged.
  return bodyAxis(angular ? &rigidBody->getAngularVelocity() : &rigidBody->getLinearVelocity(), axis, stored[axis],
                  angular ? 0.0f : physicsScale());
}

void ZrvBase3D::setVelocityAxis(bool angular, int axis, float value) {
  float* const members[] = {angular ? &angularVelocityX : &linearVelocityX,
                            angular ? &angularVelocityY : &linearVelocityY,
                            angular ? &angularVelocityZ : &linearVelocityZ};
  *members[axis] = value;
  if (!rigidBody) return;
  const std::string words =
      std::string("setting ") + (angular ? "angularVelocity" : "linearVelocity") + kAxisNames[axis];
  guardedObjectStep(words, name, [&] {
    if (angular) {
      // The other two axes come from the body's present motion, not from the stored members, so
      // setting one axis does not undo what physics did to the rest.
      btVector3 velocity = rigidBody->getAngularVelocity();
      velocity[axis] = value;
      rigidBody->setAngularVelocity(velocity);
    } else {
      btVector3 velocity = rigidBody->getLinearVelocity();
      // Script units become Bullet units: 3 turns into 300 at a scale of 100.
      velocity[axis] = value * physicsScale();
      rigidBody->setLinearVelocity(velocity);
    }
    // A sleeping body would ignore its new velocity. Without the force argument this has no effect
    // on a static body.
    rigidBody->activate();
  });
}

// The three sizes are only stored; they reach a body when createBoxCollision is next called.
void ZrvBase3D::setCollisionWidth(float value) { collisionWidth = atLeastMinimumSize(value); }
void ZrvBase3D::setCollisionHeight(float value) { collisionHeight = atLeastMinimumSize(value); }
void ZrvBase3D::setCollisionDepth(float value) { collisionDepth = atLeastMinimumSize(value); }

// Brings a freshly rebuilt body up to the stored settings. The velocities are expected in Bullet's
// units, as read from the old body, so they are not scaled here.
void ZrvBase3D::applyBodySettings(const Ogre::Vector3& linearVelocity, const Ogre::Vector3& angularVelocity) {
  setMass(mass);
  setStatic(getStatic());
  setFriction(friction);
  setRestitution(restitution);
  // setStatic can itself end in a rebuild, so the body is checked again before it is used.
  if (!rigidBody) return;
  if (ownGravity) giveOwnGravity(*rigidBody, btVector3(gravityX, gravityY, gravityZ) * physicsScale());
  // Velocities are left out for a static body, which does not move.
  if (staticBody) return;
  rigidBody->setLinearVelocity(btVector3(linearVelocity.x, linearVelocity.y, linearVelocity.z));
  rigidBody->setAngularVelocity(btVector3(angularVelocity.x, angularVelocity.y, angularVelocity.z));
}

void ZrvBase3D::setRigidBodyRotation() {
  if (!rigidBody || !node || !bodyFollowsRotation) return;
  const Ogre::Quaternion turn = NodeTransform::worldOf(*node).orientation;
  btTransform transform = rigidBody->getWorldTransform();
  // The translation is kept and only the rotation replaced. Ogre's quaternion constructor takes w
  // first and Bullet's takes it last, hence the named components.
  transform.setRotation(btQuaternion(turn.x, turn.y, turn.z, turn.w));
  rigidBody->setWorldTransform(transform);
  // Bullet passes the interpolated transform to motion states, so leaving it alone could bring the
  // old rotation back.
  rigidBody->setInterpolationWorldTransform(transform);
  rigidBody->activate(false);
  // Bullet may leave a resting static body's bounds alone, and rays would then still be tested
  // against the old ones.
  refreshBodyBounds();
}

void ZrvBase3D::resetCollision() {
  // Done before the checks, so an object without a body or a world forgets the player as well.
  effectedByPlayerGuid.clear();
  btDynamicsWorld* world = engine ? engine->getBulletWorld() : nullptr;
  if (!rigidBody || !world) return;
  try {
    btOverlappingPairCache* pairs = world->getBroadphase()->getOverlappingPairCache();
    btDispatcher* dispatcher = world->getDispatcher();
    if (pairs && dispatcher && rigidBody->getBroadphaseHandle()) {
      // Drops the cached contact data of every pair this body is in, so the next step works the
      // contacts out afresh. A body outside the world has no broadphase handle, which the
      // condition above covers.
      pairs->cleanProxyFromPairs(rigidBody->getBroadphaseHandle(), dispatcher);
    }
    // Forced, so a static body is marked active too.
    rigidBody->activate(true);
  } catch (...) {
    // A reset that fails leaves the pairs as they were; nothing to report.
  }
}

}  // namespace Zorvane3D
