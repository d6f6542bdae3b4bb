// Character mode of models: Bullet's kinematic character controller on a
// pair-caching ghost, walking, jumping, pushing and riding moving ground.
#include "engine/models/ZrvModel.h"

#include "engine/app/ZrvFrameEvent.h"
#include "engine/app/ZrvListenerMode.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/physics/BulletConversions.h"
#include "engine/physics/EntityCollisionListener.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zorvane3D {

namespace {

// Bullet's character filter group, and the default and static filters it
// collides with.
constexpr int kCharacterGroup = 32;
constexpr int kCharacterMask = 3;
// Multiplied by the engine's physics scale when the controller is built, as are the two speeds
// below. At a scale of 100, gravity is 2940, the fall speed 5500 and the jump speed 3000.
constexpr float kGravityFactor = 29.4f;
constexpr float kFallSpeedFactor = 55.0f;
constexpr float kJumpSpeedFactor = 30.0f;
// Ground seen off for more pre-physics events than this is forgotten.
constexpr int kOffGroundEventsKept = 10;

// NaN becomes zero; an infinite value passes through unchanged.
float finiteOrZero(float value) { return std::isnan(value) ? 0.0f : value; }

// Compares addresses and does not read through the given pointer, so a caller can ask about a
// remembered body before dereferencing it.
bool isOverlapping(const btPairCachingGhostObject& ghost, const btCollisionObject* object) {
  for (int i = 0; i < ghost.getNumOverlappingObjects(); ++i) {
    if (ghost.getOverlappingObject(i) == object) return true;
  }
  return false;
}

}  // namespace

// The model keeps ownership. The pointer is null while no character is built, and each rebuild
// replaces the ghost, so callers should not hold on to it.
btCollisionObject* ZrvModel::getGhostObject() const { return ghostObject.get(); }

// Setting the same value again returns early, so it does not rebuild the character or the rigid
// body.
void ZrvModel::setCharictar(int value) {
  if (value == charictar) return;
  charictar = value;
  setupCharacterController();
}

// The value 1 selects the character; every other value, 2 included, selects the rigid body.
// setCollision also comes through here while the value is 1.
void ZrvModel::setupCharacterController() {
  if (charictar == 1) {
    enableCharacterControllerMode();
  } else {
    enableRigidBodyMode();
  }
}

// Zero means no listener is registered. The listener captures this model by raw pointer, so it
// must be removed before the model goes away.
void ZrvModel::removePhysicsListener() {
  if (physicsListenerId > 0 && engine) engine->removeEventListener(ZrvEventEnum::PrePhysicsStep, physicsListenerId);
  physicsListenerId = 0;
}

// Takes the controller and the ghost out of the world first, then destroys them in order of
// dependence: the controller points at the ghost and the shape, and the ghost points at the shape
// and the collision record.
void ZrvModel::releaseCharacter() {
  groundBody = nullptr;
  btDynamicsWorld* world = nullptr;
  // The world is asked for only while the stored engine is still the current one. Otherwise it
  // stays null and both removals are skipped.
  if (engine && engine == Zorvane3DEngine::getEngine()) world = engine->getBulletWorld();
  if (characterController && world) world->removeAction(characterController.get());
  if (ghostObject && world) world->removeCollisionObject(ghostObject.get());
  characterController.reset();
  // A ghost still in a world this object can no longer reach stays alive:
  // that world reads it as it goes.
  if (ghostObject && ghostObject->getBroadphaseHandle()) {
    // Bullet clears the broadphase handle when an object is removed, so one still set here means
    // the removal above did not take place. Releasing gives up ownership without running the
    // destructor.
    static_cast<void>(ghostObject.release());
  }
  ghostObject.reset();
  characterShape.reset();
  collisionRecord.reset();
}

// Builds the whole character afresh, also when one exists, because the capsule or box cannot
// follow a changed size. Without an engine or a world it returns before touching anything.
void ZrvModel::enableCharacterControllerMode() {
  if (!engine || !engine->getBulletWorld()) return;
  btDynamicsWorld* world = engine->getBulletWorld();
  releaseRigidBody();
  // A rebuild keeps the character where it stands.
  btVector3 savedOrigin(0, 0, 0);
  // Read before releaseCharacter destroys the ghost. The controller and the ghost are made and
  // released together, so a controller implies a ghost.
  if (characterController) savedOrigin = ghostObject->getWorldTransform().getOrigin();
  releaseCharacter();
  // By now the old body and the old character are gone, so with collision off and all three sizes
  // zero the model is left with neither. One non-zero size is enough to get a character without
  // collision being on.
  if (!collision && collisionWidth == 0.0f && collisionHeight == 0.0f && collisionDepth == 0.0f) return;

  // Must run before the warp below, since it also sets verticalOffset.
  buildCharacterCollisionShape();
  ghostObject = std::make_unique<btPairCachingGhostObject>();
  ghostObject->setCollisionShape(characterShape.get());
  ghostObject->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
  ghostObject->setWorldTransform(btTransform::getIdentity());
  // Keeps Bullet from putting the ghost to sleep while the character stands still.
  ghostObject->setActivationState(DISABLE_DEACTIVATION);
  collisionRecord = std::make_shared<Bullet::EntityCollisionListener>();
  collisionRecord->entity = entity;
  // Bullet stores this raw pointer and does not own it, so the record has to live as long as the
  // ghost.
  ghostObject->setUserPointer(collisionRecord.get());

  const float k = engine->getPhysicsScale();
  characterController =
      std::make_unique<btKinematicCharacterController>(ghostObject.get(), characterShape.get(), stepHeight);
  characterController->setGravity(btVector3(0, -kGravityFactor * k, 0));
  characterController->setFallSpeed(kFallSpeedFactor * k);
  characterController->setJumpSpeed(kJumpSpeedFactor * k);
  characterController->setUp(btVector3(0, 1, 0));
  characterController->setUpInterpolate(true);
  // Sweeps test against the ghost's own overlapping pairs instead of the whole world.
  characterController->setUseGhostSweepTest(true);
  // A zero vector stands for nothing saved, so a character rebuilt exactly at the origin takes the
  // node's position too. The saved point is already the ghost's centre and gets no offset; the
  // node's position needs verticalOffset added to become one.
  if (savedOrigin.length2() > 0) {
    characterController->warp(savedOrigin);
  } else if (node) {
    const Ogre::Vector3& at = node->getPosition();
    characterController->warp(btVector3(at.x, at.y + verticalOffset, at.z));
  }
  // Added after the warp, so the world first meets the ghost at its real position and not at the
  // origin.
  engine->addCollisionObject(ghostObject.get(), kCharacterGroup, kCharacterMask);
  world->addAction(characterController.get());

  // Registered once and kept across rebuilds; a second registration would apply the ground's
  // movement handling twice per event. enableRigidBodyMode removes it.
  if (physicsListenerId == 0) {
    physicsListenerId = engine->addEventListener(
        ZrvEventEnum::PrePhysicsStep, [this](std::shared_ptr<ZrvEvent> event) { onPrePhysicsUpdate(std::move(event)); },
        ZrvListenerMode::GameRunning);
  }
}

// Creates characterShape and sets verticalOffset, the height of the ghost's centre above the
// model's own position, which setY, getY and the ground search rely on. Sizes that are zero or
// negative fall back to the entity's bounds, or to a height of 100 and a radius of 50 without an
// entity.
void ZrvModel::buildCharacterCollisionShape() {
  float heightGuess = 100.0f;
  float radiusGuess = 50.0f;
  if (entity) {
    const Ogre::AxisAlignedBox& bounds = entity->getBoundingBox();
    if (bounds.isFinite()) {
      const Ogre::Vector3 size = bounds.getSize();
      heightGuess = size.y;
      // The average of the two half widths: bounds 40 wide and 60 deep give 25.
      radiusGuess = (size.x + size.z) / 4.0f;
    } else if (bounds.isInfinite()) {
      heightGuess = radiusGuess = std::numeric_limits<float>::infinity();
    } else {
      // Empty bounds give zero, which the capsule branch below raises to a radius and cylinder of
      // 1.
      heightGuess = radiusGuess = 0.0f;
    }
  }
  const float w = collisionWidth;
  const float h = collisionHeight;
  const float d = collisionDepth;
  capsuleShift = 0.0f;
  if (colliderType != Bullet::CT_BOX) {
    const float r = w > 0 || d > 0 ? std::max(w, d) / 2.0f : radiusGuess;
    // Takes 8 off the radius but no more than half of it: 50 becomes 42 and 10 becomes 5. A radius
    // of 2 or less becomes 1. The cylinder height below follows the same rule.
    const float radius = r / 2.0f > 1.0f ? std::max(r - 8.0f, r / 2.0f) : 1.0f;
    const float fullHeight = h > 0 ? h : heightGuess;
    const float cylinder = fullHeight / 2.0f > 1.0f ? std::max(fullHeight - 8.0f, fullHeight / 2.0f) : 1.0f;
    // Bullet's capsule height leaves out the two round caps, so half the total is half the
    // cylinder plus one radius. With a height of 100 and a radius of 50, that is 92 / 2 + 42 = 88.
    const float halfHeight = cylinder / 2.0f + radius;
    // How much the trimming took off the half height. In the same example the untrimmed half is 50
    // + 50 = 100, so the shift is 100 - 88 = 12.
    capsuleShift = (fullHeight / 2.0f + r) - halfHeight;
    characterShape = std::make_unique<btCapsuleShape>(radius, cylinder);
    if (!feetOffset) {
      verticalOffset = 0.0f;
    } else {
      verticalOffset = entity ? halfHeight : -capsuleShift;
    }
    return;
  }
  // Box sizes are not trimmed. A set width of 40 gives 20; radiusGuess is a half width already,
  // while heightGuess is a full height and is halved.
  const btVector3 halfExtents(w > 0 ? w / 2.0f : radiusGuess, h > 0 ? h / 2.0f : heightGuess / 2.0f,
                              d > 0 ? d / 2.0f : radiusGuess);
  characterShape = std::make_unique<btBoxShape>(halfExtents);
  verticalOffset = feetOffset && entity ? halfExtents.y() : 0.0f;
}

void ZrvModel::enableRigidBodyMode() {
  if (!engine || !engine->getBulletWorld()) return;
  releaseCharacter();
  removePhysicsListener();
  // The flag is cleared first so that setCollision sees a change and builds a new body instead of
  // returning early. If that build fails, collision stays off.
  if (collision) {
    collision = false;
    setCollision(1);
  }
}

// A character is rebuilt at once, since its shape was made from the old size; it stays at its
// saved position. Height and depth below work the same way.
void ZrvModel::setCollisionWidth(float value) {
  ZrvBase3D::setCollisionWidth(value);
  if (charictar == 1) enableCharacterControllerMode();
}

void ZrvModel::setCollisionHeight(float value) {
  ZrvBase3D::setCollisionHeight(value);
  if (charictar == 1) enableCharacterControllerMode();
}

void ZrvModel::setCollisionDepth(float value) {
  ZrvBase3D::setCollisionDepth(value);
  if (charictar == 1) enableCharacterControllerMode();
}

// Kept even without a controller, as the next build passes it to the constructor. An existing
// controller takes it without a rebuild.
void ZrvModel::setStepHeight(float value) {
  stepHeight = finiteOrZero(value);
  if (characterController) characterController->setStepHeight(stepHeight);
}

// The jump starts during this call or not at all: if the controller cannot jump now, the value is
// stored but nothing here tries again on landing. With a scale of 100, a value of 5 asks for a
// jump of 500.
void ZrvModel::setJump(float value) {
  jump = finiteOrZero(value);
  if (jump != 0.0f && characterController && characterController->canJump()) {
    characterController->jump(btVector3(0, jump * engine->getPhysicsScale(), 0));
  }
}

void ZrvModel::setWalk(float value) {
  walk = finiteOrZero(value);
  updateWalkDirection();
}

void ZrvModel::setStrafe(float value) {
  strafe = finiteOrZero(value);
  updateWalkDirection();
}

// Turns walk and strafe into a world direction using the node's facing at the moment of the call,
// and Bullet moves the character by it on every simulation step until it is replaced. Turning the
// node does not change the direction until this runs again. At a scale of 100, walk 1 and strafe 1
// give 50 forward and 100 sideways.
void ZrvModel::updateWalkDirection() {
  if (!characterController || !node) return;
  const Ogre::Quaternion& facing = node->getOrientation();
  const Ogre::Vector3 forward = facing * Ogre::Vector3::UNIT_Z;
  const Ogre::Vector3 right = facing * Ogre::Vector3::UNIT_X;
  const float k = engine ? engine->getPhysicsScale() : 100.0f;
  // Forward is half as fast as sideways for the same input.
  const float a = walk * k * 0.5f;
  const float b = strafe * k;
  characterController->setWalkDirection(
      btVector3(a * forward.x + b * right.x, 0, a * forward.z + b * right.z));
}

// Pushes each overlapping dynamic body with one fixed force. The direction is normalised, so
// walking at 0.5 or at 1 pushes equally hard. Bullet clears forces after a step, so a lasting push
// needs repeated calls.
void ZrvModel::pushOverlappingBodies() {
  if (!ghostObject || !node || ghostObject->getNumOverlappingObjects() == 0) return;
  const Ogre::Quaternion& facing = node->getOrientation();
  const btVector3 input = toBullet(walk * (facing * Ogre::Vector3::UNIT_Z) + strafe * (facing * Ogre::Vector3::UNIT_X));
  const float force = pushForce * (engine ? engine->getPhysicsScale() : 100.0f);
  const btVector3& centre = ghostObject->getWorldTransform().getOrigin();
  for (int i = 0; i < ghostObject->getNumOverlappingObjects(); ++i) {
    btRigidBody* body = btRigidBody::upcast(ghostObject->getOverlappingObject(i));
    if (!body || body->isStaticOrKinematicObject()) continue;
    btVector3 direction = input;
    // The limit is on the squared length, so input shorter than 0.1 counts as standing still.
    if (direction.length2() < 0.01f) {
      // Standing still: straight away from the character's centre.
      const btVector3& at = body->getWorldTransform().getOrigin();
      direction = btVector3(at.x() - centre.x(), 0, at.z() - centre.z());
      // A body almost straight above or below the centre has no usable horizontal direction, and
      // normalising a near-zero vector would divide by almost nothing.
      if (direction.length2() < 0.001f) continue;
    }
    // A sleeping body would not move from the force alone.
    body->activate(true);
    body->applyCentralForce(direction.normalized() * force);
  }
}

void ZrvModel::onPrePhysicsUpdate(std::shared_ptr<ZrvEvent> /*event*/) {
  if (!engine || !engine->isRunning() || !characterController || !ghostObject || !followMovingObjects) return;
  // The remembered ground's movement is applied before looking for ground. The other way round, a
  // switch to another body would overwrite the last position and lose the movement since the
  // previous event.
  applyGroundBodyDelta();
  detectGroundBody();
}

// groundBody is a borrowed pointer. Checking it against the ghost's current overlaps comes before
// any read through it, and it is forgotten once it no longer overlaps.
bool ZrvModel::validateGroundBody() {
  if (groundBody && ghostObject && isOverlapping(*ghostObject, groundBody)) return true;
  groundBody = nullptr;
  return false;
}

// Carries the character along with the ground horizontally; height changes and turning of the
// ground are not copied here.
void ZrvModel::applyGroundBodyDelta() {
  if (!validateGroundBody()) return;
  const btVector3& at = groundBody->getWorldTransform().getOrigin();
  const float dx = at.x() - lastGroundPosition.x;
  const float dz = at.z() - lastGroundPosition.z;
  // The last position moves only with the character, so ground slower than
  // the threshold per event still carries it once its moves add up.
  if (dx * dx + dz * dz <= 0.0001f) return;
  lastGroundPosition = Ogre::Vector3(at.x(), at.y(), at.z());
  btTransform moved = ghostObject->getWorldTransform();
  moved.setOrigin(moved.getOrigin() + btVector3(dx, 0, dz));
  ghostObject->setWorldTransform(moved);
}

void ZrvModel::detectGroundBody() {
  if (!characterController || !ghostObject) return;
  if (!characterController->onGround()) {
    // Ten events off the ground are tolerated and the eleventh drops the body, so a short hop
    // keeps the ride as long as the ghost still overlaps it.
    if (++offGroundFrameCount > kOffGroundEventsKept) groundBody = nullptr;
    return;
  }
  offGroundFrameCount = 0;
  if (ghostObject->getNumOverlappingObjects() == 0) {
    groundBody = nullptr;
    return;
  }
  // Staying with the current body leaves lastGroundPosition alone, so small moves can go on adding
  // up.
  if (groundBody && isOverlapping(*ghostObject, groundBody)) return;
  const float feet = ghostObject->getWorldTransform().getOrigin().y() - verticalOffset;
  const btCollisionObject* found = nullptr;
  float highest = -1e10f;
  for (int i = 0; i < ghostObject->getNumOverlappingObjects(); ++i) {
    const btRigidBody* body = btRigidBody::upcast(ghostObject->getOverlappingObject(i));
    if (!body || !body->isStaticOrKinematicObject()) continue;
    const float y = body->getWorldTransform().getOrigin().y();
    // Compares the bodies' origins, not their top faces. With feet at 10 and origins at 4, 8 and
    // 12, the body at 8 is chosen.
    if (y < feet && y > highest) {
      highest = y;
      found = body;
    }
  }
  groundBody = found;
  if (found) {
    // Movement is measured from where the body is now, so finding it does not move the character.
    const btVector3& at = found->getWorldTransform().getOrigin();
    lastGroundPosition = Ogre::Vector3(at.x(), at.y(), at.z());
  }
}

// Takes the ghost's centre, with verticalOffset already added by the caller. The ghost must exist;
// each caller checks that first.
void ZrvModel::placeGhost(float x, float y, float z) {
  const btVector3 origin(x, y, z);
  btTransform moved = ghostObject->getWorldTransform();
  moved.setOrigin(origin);
  ghostObject->setWorldTransform(moved);
  if (characterController) characterController->warp(origin);
}

void ZrvModel::setX(float value) {
  if (!std::isfinite(value)) return;
  ZrvModelBase::setX(value);
  if (!ghostObject) return;
  // The other two axes come from the ghost, because the controller moves it without going through
  // these setters.
  const btVector3& at = ghostObject->getWorldTransform().getOrigin();
  placeGhost(value, at.y(), at.z());
}

void ZrvModel::setY(float value) {
  if (!std::isfinite(value)) return;
  ZrvModelBase::setY(value);
  if (!ghostObject) return;
  const btVector3& at = ghostObject->getWorldTransform().getOrigin();
  // getY takes the same offset off again: with an offset of 88, setting 10 puts the ghost at 98
  // and reads back as 10.
  placeGhost(at.x(), value + verticalOffset, at.z());
}

void ZrvModel::setZ(float value) {
  if (!std::isfinite(value)) return;
  ZrvModelBase::setZ(value);
  if (!ghostObject) return;
  const btVector3& at = ghostObject->getWorldTransform().getOrigin();
  placeGhost(at.x(), at.y(), value);
}

// While a ghost exists its position is the model's position; the base value counts only without
// one.
float ZrvModel::getX() { return ghostObject ? ghostObject->getWorldTransform().getOrigin().x() : ZrvModelBase::getX(); }

float ZrvModel::getY() {
  return ghostObject ? ghostObject->getWorldTransform().getOrigin().y() - verticalOffset : ZrvModelBase::getY();
}

float ZrvModel::getZ() { return ghostObject ? ghostObject->getWorldTransform().getOrigin().z() : ZrvModelBase::getZ(); }

void ZrvModel::onGizmoMoved(const Ogre::Vector3& position) {
  if (ghostObject) placeGhost(position.x, position.y + verticalOffset, position.z);
}

void ZrvModel::applyCenteralImpulse(float x, float y, float z, float localX, float localY, float localZ, float power,
                                    int local, std::string target) {
  // The controller moves the character; an impulse has no body to go to.
  if (charictar == 1 && characterController) return;
  ZrvModelBase::applyCenteralImpulse(x, y, z, localX, localY, localZ, power, local, std::move(target));
}

// For a character this clears the walk and strafe input and leaves jumping and falling to the
// controller. Without one, the base class stops the body.
void ZrvModel::stopMotion() {
  if (charictar == 1 && characterController) {
    walk = 0.0f;
    updateWalkDirection();
    strafe = 0.0f;
    updateWalkDirection();
    return;
  }
  ZrvModelBase::stopMotion();
}

}  // namespace Zorvane3D
