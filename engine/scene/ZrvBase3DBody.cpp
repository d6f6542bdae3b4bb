// Building, rebuilding and releasing an object's rigid body, and the
// switches that decide its kind and whether it moves.
#include "engine/scene/ZrvBase3D.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/physics/DynamicsWorld.h"
#include "engine/scene/SceneObjectGuard.h"
#include "engine/scene/ZrvPivotDance.h"
#include "utils/core/ZrvLog.h"

#include <OgreEntity.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace Zorvane3D {

namespace {

// The position in this list is the numeric value of the ColliderType, and both name functions cast
// between the two. Reordering the names or the enum alone would give objects the wrong shape.
constexpr std::array<const char*, 4> kShapeNames = {"Box", "Sphere", "Cylinder", "Capsule"};

}  // namespace

// Puts an existing body back into the world without building one. The isInWorld check makes a
// second call do nothing, so a body is not added twice.
void ZrvBase3D::enableRigidBody() {
  if (rigidBody && engine && !rigidBody->isInWorld()) engine->addRigidBodyToWorld(rigidBody);
}

// Takes the body out of the simulation but keeps it, with its settings, for enableRigidBody.
// releaseRigidBody is the call that gives it up for good.
void ZrvBase3D::disableRigidBody() {
  if (rigidBody && engine && rigidBody->isInWorld()) engine->removeCollisionObject(rigidBody);
}

void ZrvBase3D::releaseRigidBody() {
  if (!rigidBody) return;
  // The member is cleared before the world gets the body, so nothing reached during the release
  // can find the old pointer through this object.
  btRigidBody* body = std::exchange(rigidBody, nullptr);
  // Without a world there is nothing to take it out of; a world that went
  // deleted the bodies it built.
  if (Bullet::DynamicsWorld* world = engine ? engine->getDynamicWorld() : nullptr) world->releaseRigidBody(body);
}

void ZrvBase3D::setCollision(int on) {
  if (on == (collision ? 1 : 0)) return;
  // The flag is stored before the build is tried. In a scene that is not running no body is made,
  // yet the object still counts as colliding.
  collision = on != 0;
  const bool ok = guardedObjectStep("setting collision", name, [&] {
    if (on == 0) {
      releaseRigidBody();
      return;
    }
    if (!engine || !buildRigidBody(getDesiredColliderType())) return;
    // A new body starts with mass 1 or 0 and Bullet's own friction and restitution, so the stored
    // values are pushed into it here.
    setMass(mass);
    setStatic(getStatic());
    setFriction(friction);
    setRestitution(restitution);
  });
  // A failed step puts the flag back to the opposite of the request: a failed switch-on leaves it
  // false, a failed switch-off leaves it true.
  if (!ok) collision = on == 0;
  updateShadowCasterFlag();
}

void ZrvBase3D::setCollisionShape(Bullet::ColliderType kind) {
  colliderType = kind;
  rebuildCollision();
}

void ZrvBase3D::setCollisionShapeName(const std::string& value) {
  const auto found = std::find_if(kShapeNames.begin(), kShapeNames.end(),
                                  [&value](const char* shapeName) { return value == shapeName; });
  // The match is exact and case-sensitive; an unknown name such as "box" leaves the current shape
  // alone.
  if (found != kShapeNames.end()) setCollisionShape(static_cast<Bullet::ColliderType>(found - kShapeNames.begin()));
}

std::string ZrvBase3D::getCollisionShapeName() const {
  const auto kind = static_cast<std::size_t>(colliderType);
  // Kinds with a value of 4 or more have no script name and give an empty string.
  return kind < kShapeNames.size() ? kShapeNames[kind] : "";
}

void ZrvBase3D::setPolygonCollision(int on) {
  if ((on != 0) == polygonCollision) return;
  polygonCollision = on != 0;
  rebuildCollision();
}

// Polygon mode overrides the chosen kind without overwriting it, so turning the mode off brings
// back, say, the earlier sphere. Moving objects get a hull because a triangle mesh is for static
// bodies.
Bullet::ColliderType ZrvBase3D::getDesiredColliderType() const {
  if (!polygonCollision) return colliderType;
  return staticBody ? Bullet::CT_TRIMESH : Bullet::CT_HULL;
}

// Returns null when the engine is not running or the parent is a mesh, and in those cases leaves
// any present body untouched. The mass given here only tells moving (1) from static (0).
btRigidBody* ZrvBase3D::buildRigidBody(Bullet::ColliderType kind) {
  if (!engine || !engine->isRunning() || parentModelIsMesh()) return nullptr;
  // One body per object: a build replaces the old one.
  releaseRigidBody();
  float bodyMass = 1.0f;
  if (staticBody) {
    bodyMass = 0.0f;
  } else if (kind == Bullet::CT_TRIMESH) {
    ZrvLog::warning(
        "Triangle mesh collision shape requires a static object. Use CT_HULL for dynamic objects. Object: " + name);
    kind = Bullet::CT_HULL;
  }
  rigidBody = createRigidBodyViaOgreBullet(bodyMass, kind);
  applyBoundsCenterShift();
  return rigidBody;
}

btRigidBody* ZrvBase3D::createRigidBodyViaOgreBullet(float bodyMass, Bullet::ColliderType kind) {
  Bullet::DynamicsWorld* world = engine ? engine->getDynamicWorld() : nullptr;
  if (!world) return nullptr;
  try {
    // Lives until this block is left, by return or by exception, so the entity is put back in
    // either case.
    ZrvPivotDance dance(this);
    btRigidBody* body = world->addRigidBody(bodyMass, entity, kind, nullptr, 1, -1);
    // Runs after the body exists because it needs the finished shape to measure.
    clampFlatBoxCollider(body);
    return body;
  } catch (const std::exception& error) {
    ZrvLog::message("buildRigidBody failed for '" + name + "': " + error.what());
  } catch (...) {
    ZrvLog::message("buildRigidBody failed for '" + name + "': unknown error");
  }
  return nullptr;
}

// Gives a box that is too thin a half size of at least 0.5 on each axis, measured before scaling.
// With a scale of 2 and a scaled half size of 0.4, the local value is 0.2; it is raised to 0.5,
// and the scale makes it 1.0 again in the world.
void ZrvBase3D::clampFlatBoxCollider(btRigidBody* body) {
  if (!body || !body->getCollisionShape() || body->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return;
  auto* box = static_cast<btBoxShape*>(body->getCollisionShape());
  const btVector3 scaling = box->getLocalScaling();
  btVector3 half = box->getHalfExtentsWithMargin();
  bool thin = false;
  for (int axis = 0; axis < 3; ++axis) {
    half[axis] = scaling[axis] != 0 ? half[axis] / scaling[axis] : 0;
    if (half[axis] < 0.5f) {
      half[axis] = 0.5f;
      thin = true;
    }
  }
  if (!thin) return;
  auto* replacement = new btBoxShape(half);
  // The extents were divided by the scale above, so the scale has to be set on the new box as
  // well.
  replacement->setLocalScaling(scaling);
  body->setCollisionShape(replacement);
  // Deleted only once the body points at the replacement.
  delete box;
  btDynamicsWorld* world = engine ? engine->getBulletWorld() : nullptr;
  // The world still holds bounds measured from the thin box, so they are computed again for a body
  // already inside it.
  if (world && body->isInWorld()) world->updateSingleAabb(body);
}

bool ZrvBase3D::createBoxCollision() {
  if (!engine || !engine->isRunning()) return false;
  if (!node) {
    ZrvLog::warning("Cannot add box collision without node: " + name);
    return false;
  }
  colliderType = Bullet::CT_BOX;
  // Bullet takes half sizes: a width of 10 becomes 5. The node's scale plays no part in this size.
  return attachRigidBodyFromShape(new btBoxShape(btVector3(0.5f * std::max(collisionWidth, 0.001f),
                                                           0.5f * std::max(collisionHeight, 0.001f),
                                                           0.5f * std::max(collisionDepth, 0.001f))));
}

bool ZrvBase3D::attachRigidBodyFromShape(btCollisionShape* shape) {
  // Ownership is taken before the checks, so every early return frees the shape.
  std::unique_ptr<btCollisionShape> owned(shape);
  Bullet::DynamicsWorld* world = engine ? engine->getDynamicWorld() : nullptr;
  if (!owned || !node || !world || parentModelIsMesh()) return false;
  releaseRigidBody();
  rigidBody = world->addRigidBody(staticBody ? 0.0f : 1.0f, std::move(owned), node, entity, 1, -1);
  setMass(mass);
  setStatic(getStatic());
  setFriction(friction);
  setRestitution(restitution);
  rigidBody->activate(true);
  applyBoundsCenterShift();
  return true;
}

void ZrvBase3D::rebuildCollision() {
  if (!collision || !rigidBody || !engine) return;
  // Copied, not referenced, because the body that holds them is released two lines further on.
  // They stay in Bullet's units and go back unscaled.
  const btVector3 linear = rigidBody->getLinearVelocity();
  const btVector3 angular = rigidBody->getAngularVelocity();
  releaseRigidBody();
  if (!buildRigidBody(getDesiredColliderType())) return;
  applyBodySettings({linear.x(), linear.y(), linear.z()}, {angular.x(), angular.y(), angular.z()});
}

void ZrvBase3D::setStatic(int value) {
  staticBody = value != 0;
  if (rigidBody) {
    guardedObjectStep("setting static property", name, [&] {
      // A triangle mesh cannot move: a body that turns dynamic becomes a hull.
      if (!staticBody && collision && rigidBody->getCollisionShape()->isConcave()) {
        // The rebuild comes back into setStatic through applyBodySettings. By then the shape is a
        // convex hull, so this branch is not taken again.
        rebuildCollision();
        return;
      }
      const int flags = rigidBody->getCollisionFlags();
      rigidBody->setCollisionFlags(staticBody ? flags | btCollisionObject::CF_STATIC_OBJECT
                                              : flags & ~btCollisionObject::CF_STATIC_OBJECT);
      applyPhysicsBodyMass();
    });
  }
  updateShadowCasterFlag();
}

void ZrvBase3D::setMass(float value) {
  // Negative values and NaN are stored as 0. The stored value is for reading back; the body itself
  // is given 1 or 0.
  mass = value > 0 ? value : 0.0f;
  if (rigidBody) guardedObjectStep("setting mass", name, [this] { applyPhysicsBodyMass(); });
}

void ZrvBase3D::applyPhysicsBodyMass() {
  if (!rigidBody) return;
  // Read before setMassProps, which overwrites the inverse mass that tells the old kind.
  const bool wasStatic = rigidBody->getInvMass() == 0;
  btVector3 inertia(0, 0, 0);
  float bodyMass = 0.0f;
  if (!staticBody) {
    bodyMass = 1.0f;
    // Concave shapes have no inertia of their own.
    btCollisionShape* shape = rigidBody->getCollisionShape();
    if (shape && !shape->isConcave()) shape->calculateLocalInertia(bodyMass, inertia);
  }
  rigidBody->setMassProps(bodyMass, inertia);
  rigidBody->updateInertiaTensor();
  if (wasStatic == staticBody) return;
  // Bullet sorts bodies into moving and resting ones as they enter the world.
  reenterWorld();
}

void ZrvBase3D::reenterWorld() {
  btDynamicsWorld* world = engine ? engine->getBulletWorld() : nullptr;
  if (!world || !rigidBody->isInWorld()) return;
  // Adding again uses the same group 1 and mask -1 as the build. Bullet also hands the body the
  // world's gravity at this point, unless the body is flagged to keep its own.
  world->removeRigidBody(rigidBody);
  world->addRigidBody(rigidBody, 1, -1);
  // A body that was static is not awake, and without this it would hang in place instead of
  // falling.
  if (!staticBody) rigidBody->activate(true);
}

}  // namespace Zorvane3D
