// Position, Euler angles, orientation, scale and local moves of scene
// objects, kept in step with their nodes and rigid bodies.
#include "engine/scene/ZrvBase3D.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/scene/NodeTransform.h"
#include "engine/scene/SceneObjectGuard.h"
#include "engine/script/ZrvEulerHelper.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreSceneNode.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>

namespace Zorvane3D {

namespace {

constexpr const char* kTransformAxisNames[] = {"X", "Y", "Z"};

// Scripts can hand over NaN and infinities: such a value never reaches the
// node (OGRE stops the process on a NaN) and leaves the transform as it was.
bool isFinite(const Ogre::Vector3& value) {
  return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
}

}  // namespace

// Only the node holds the position, relative to its parent, so an object without a node reads zero
// and the position setters drop their value.
Ogre::Vector3 ZrvBase3D::getPosition() { return node ? node->getPosition() : Ogre::Vector3::ZERO; }

float ZrvBase3D::getX() { return node ? node->getPosition().x : 0.0f; }
float ZrvBase3D::getY() { return node ? node->getPosition().y : 0.0f; }
float ZrvBase3D::getZ() { return node ? node->getPosition().z : 0.0f; }

void ZrvBase3D::setPosition(Ogre::Vector3 value) {
  if (!isFinite(value)) return;
  guardedObjectStep("setting position", name, [&] {
    if (!node) return;
    node->setPosition(value);
    placeRigidBodyAtNode();
  });
}

void ZrvBase3D::setX(float value) {
  if (!node || !std::isfinite(value)) return;
  node->setPosition(value, getY(), getZ());
  placeRigidBodyAtNode();
}

void ZrvBase3D::setY(float value) {
  if (!node || !std::isfinite(value)) return;
  node->setPosition(getX(), value, getZ());
  placeRigidBodyAtNode();
}

void ZrvBase3D::setZ(float value) {
  if (!node || !std::isfinite(value)) return;
  node->setPosition(getX(), getY(), value);
  placeRigidBodyAtNode();
}

// The node's position is relative to its parent while the body lives in world space, so the world
// position is taken first and the pivot offset added. Under a group at x 100 turned 90 degrees
// about y, a local (0, 0, 10) with no pivot offset puts the body at (110, 0, 0).
void ZrvBase3D::placeRigidBodyAtNode() {
  if (!rigidBody || !node) return;
  moveRigidBodyTo(NodeTransform::worldOf(*node).position + computeAxisPivotWorldOffset());
}

// Callers must have checked rigidBody. Only the origin is replaced in a copy of the body's
// transform, so its rotation survives the move.
void ZrvBase3D::moveRigidBodyTo(const Ogre::Vector3& origin) {
  btTransform transform = rigidBody->getWorldTransform();
  transform.setOrigin(btVector3(origin.x, origin.y, origin.z));
  rigidBody->setWorldTransform(transform);
  refreshBodyBounds();
}

// Bullet's broadphase keeps its own box for a body in the world; without this update, queries
// could miss a body moved by hand until that box is next computed.
void ZrvBase3D::refreshBodyBounds() {
  btDynamicsWorld* world = engine ? engine->getBulletWorld() : nullptr;
  if (world && rigidBody && rigidBody->isInWorld()) world->updateSingleAabb(rigidBody);
}

// While the members still describe the node's turn they are returned as they were set, because a
// decomposition may give a different triple for the same turn. The node is decomposed only when a
// body is attached and the two have drifted apart.
float ZrvBase3D::readRotation(int axis) {
  const float members[] = {rotationX, rotationY, rotationZ};
  if (!rigidBody || !node || eulerMembersMatchNode()) return members[axis];
  // Physics turned the node: its angles, without touching the members.
  float angles[3];
  ZrvEulerHelper::decomposeYXZ(node->getOrientation(), angles[0], angles[1], angles[2]);
  return angles[axis];
}

float ZrvBase3D::getRotationX() { return readRotation(0); }
float ZrvBase3D::getRotationY() { return readRotation(1); }
float ZrvBase3D::getRotationZ() { return readRotation(2); }
float ZrvBase3D::getLocalRotationX() { return readRotation(0); }
float ZrvBase3D::getLocalRotationY() { return readRotation(1); }
float ZrvBase3D::getLocalRotationZ() { return readRotation(2); }

Ogre::Vector3 ZrvBase3D::getRotation() { return {getRotationX(), getRotationY(), getRotationZ()}; }

void ZrvBase3D::setRotation(Ogre::Vector3 value) {
  if (!isFinite(value)) return;
  rotationX = value.x;
  rotationY = value.y;
  rotationZ = value.z;
  updateRotationFromEulers();
}

// Unlike readRotation, this writes the members. A setter for one axis needs that, or rebuilding
// the quaternion would bring back the other two angles from before physics turned the node.
void ZrvBase3D::refreshEulersFromBody() {
  if (rigidBody && node && !eulerMembersMatchNode()) updateRotation();
}

void ZrvBase3D::setRotationAxis(int axis, float value) {
  if (!std::isfinite(value)) return;
  refreshEulersFromBody();
  const float current = axis == 0 ? getRotationX() : axis == 1 ? getRotationY() : getRotationZ();
  // An exact match returns before the node is written: a node at 30.5 degrees, within tolerance of
  // a member at 30, stays at 30.5 when 30 is set again.
  if (value == current) return;
  float* const members[] = {&rotationX, &rotationY, &rotationZ};
  *members[axis] = value;
  updateRotationFromEulers();
}

void ZrvBase3D::setRotationX(float value) { setRotationAxis(0, value); }
void ZrvBase3D::setRotationY(float value) { setRotationAxis(1, value); }
void ZrvBase3D::setRotationZ(float value) { setRotationAxis(2, value); }

void ZrvBase3D::updateRotationFromEulers() {
  refreshEulerMembersQuaternion();
  if (node) node->setOrientation(eulerQuaternion);
  setRigidBodyRotation();
}

void ZrvBase3D::setLocalRotationAxis(int axis, float value) {
  if (!std::isfinite(value)) return;
  float* const locals[] = {&localRotationX, &localRotationY, &localRotationZ};
  if (!rigidBody || !node) {
    float* const members[] = {&rotationX, &rotationY, &rotationZ};
    *members[axis] = value;
    *locals[axis] = value;
    updateRotationFromEulers();
    return;
  }
  const float current =
      axis == 0 ? getLocalRotationX() : axis == 1 ? getLocalRotationY() : getLocalRotationZ();
  // With a body, the value is a target for the angle read now, and the node turns by the
  // difference about its own axis. At yaw 90 and pitch 0, asking for x 30 gives delta 30 and the
  // orientation qY(90) · qX(30).
  const float delta = value - current;
  if (delta != 0.0f) {
    const Ogre::Radian turn = Ogre::Degree(delta);
    if (axis == 0) node->pitch(turn, Ogre::Node::TS_LOCAL);
    else if (axis == 1) node->yaw(turn, Ogre::Node::TS_LOCAL);
    else node->roll(turn, Ogre::Node::TS_LOCAL);
    setRigidBodyRotation();
  }
  *locals[axis] = value;
}

void ZrvBase3D::setLocalRotationX(float value) { setLocalRotationAxis(0, value); }
void ZrvBase3D::setLocalRotationY(float value) { setLocalRotationAxis(1, value); }
void ZrvBase3D::setLocalRotationZ(float value) { setLocalRotationAxis(2, value); }

void ZrvBase3D::applyRenderPose(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                                const Ogre::Vector3& /*positionOffset*/, const Ogre::Quaternion& /*orientationOffset*/) {
  if (!node) return;
  node->setPosition(position);
  node->setOrientation(orientation);
}

bool ZrvBase3D::applyOrientation(const Ogre::Quaternion& value) {
  // Normalised here, in double: OGRE's own normalisation turns a zero (or
  // overflowing) quaternion into NaN.
  const double w = value.w, x = value.x, y = value.y, z = value.z;
  // Squares of large floats fit in a double: four components of 1e30 give a length of 2e30 and a
  // unit quaternion of 0.5 each, where float squares would overflow.
  const double length = std::sqrt(w * w + x * x + y * y + z * z);
  if (!std::isfinite(length) || length == 0.0) return false;
  const Ogre::Quaternion unit(static_cast<float>(w / length), static_cast<float>(x / length),
                              static_cast<float>(y / length), static_cast<float>(z / length));
  if (node) node->setOrientation(unit);
  ZrvEulerHelper::decomposeYXZ(unit, rotationX, rotationY, rotationZ);
  refreshEulerMembersQuaternion();
  return true;
}

// The component form turns the body with the node; the quaternion and text
// forms and applyWorldTransform leave it to whoever drives it (vehicles copy
// physics back to the scene through them).
void ZrvBase3D::setOrientation(float x, float y, float z, float w) {
  // The parameters have w last, while Ogre's constructor takes w first. A refused quaternion
  // leaves the body alone too.
  if (applyOrientation(Ogre::Quaternion(w, x, y, z))) setRigidBodyRotation();
}

void ZrvBase3D::setOrientation(Ogre::Quaternion value) {
  guardedObjectStep("setting orientation", name, [&] { applyOrientation(value); });
}

void ZrvBase3D::setOrientationX(float value) {
  if (!std::isfinite(value)) return;
  // The raw component is stored and combined with the three stored beside it, not with the node's
  // current ones. With w 1 and the rest 0, setting x to 1 normalises to a quarter turn about x.
  orientationX = value;
  setOrientation(orientationX, orientationY, orientationZ, orientationW);
}

void ZrvBase3D::setOrientationY(float value) {
  if (!std::isfinite(value)) return;
  orientationY = value;
  setOrientation(orientationX, orientationY, orientationZ, orientationW);
}

void ZrvBase3D::setOrientationZ(float value) {
  if (!std::isfinite(value)) return;
  orientationZ = value;
  setOrientation(orientationX, orientationY, orientationZ, orientationW);
}

void ZrvBase3D::setOrientationW(float value) {
  if (!std::isfinite(value)) return;
  orientationW = value;
  setOrientation(orientationX, orientationY, orientationZ, orientationW);
}

Ogre::Quaternion ZrvBase3D::getOrientation() { return node ? node->getOrientation() : eulerQuaternion; }
float ZrvBase3D::getOrientationX() { return getOrientation().x; }
float ZrvBase3D::getOrientationY() { return getOrientation().y; }
float ZrvBase3D::getOrientationZ() { return getOrientation().z; }
float ZrvBase3D::getOrientationW() { return getOrientation().w; }

std::string ZrvBase3D::getOrientationStr() {
  const Ogre::Quaternion q = node ? node->getOrientation() : eulerQuaternion;
  char text[256];
  std::snprintf(text, sizeof text, "%f,%f,%f,%f", q.w, q.x, q.y, q.z);
  return text;
}

void ZrvBase3D::setOrientationStr(std::string value) {
  guardedObjectStep("setting orientation from string", name, [&] {
    const std::vector<std::string> pieces = Zorvane3DUtils::splitString(value, ',');
    // Any other number of pieces changes nothing. An unreadable piece takes its part of the
    // identity, so "abc,0,0,0" resets the turn, whereas "0,0,0,0" is read as given and then
    // refused for its zero length.
    if (pieces.size() != 4) return;
    applyOrientation(Ogre::Quaternion(Zorvane3DUtils::safeStof(pieces[0], 1.0f), Zorvane3DUtils::safeStof(pieces[1], 0.0f),
                                      Zorvane3DUtils::safeStof(pieces[2], 0.0f), Zorvane3DUtils::safeStof(pieces[3], 0.0f)));
  });
}

Ogre::Vector3 ZrvBase3D::getGizmoWorldPosition() {
  return node ? NodeTransform::worldOf(*node).position : Ogre::Vector3::ZERO;
}

void ZrvBase3D::updateRotation() {
  if (node) ZrvEulerHelper::decomposeYXZ(node->getOrientation(), rotationX, rotationY, rotationZ);
  refreshEulerMembersQuaternion();
}

// Must follow a write of the rotation members: eulerMembersMatchNode compares this quaternion, not
// the angles, with the node.
void ZrvBase3D::refreshEulerMembersQuaternion() {
  eulerQuaternion = ZrvEulerHelper::quaternionFromEulersYXZ(rotationX, rotationY, rotationZ);
}

bool ZrvBase3D::eulerMembersMatchNode() const {
  if (!node) return true;
  // q and -q are the same turn, so the dot product is squared. For orientations θ apart the result
  // is sin²(θ/2), and 0.001 allows about 3.6 degrees.
  const float dot = eulerQuaternion.Dot(node->getOrientation());
  return 1.0f - dot * dot < 0.001f;
}

void ZrvBase3D::applyWorldTransform(const Ogre::Vector3& position, const Ogre::Quaternion& orientation) {
  if (!node) return;
  node->setPosition(position);
  applyOrientation(orientation);
}

float ZrvBase3D::normalizeAngle(float angle) {
  // One remainder instead of stepping by 360, so a huge angle costs no time.
  float normal = std::fmod(angle, 360.0f);
  // The remainder keeps the sign of the angle and lies within 360 of zero, so one correction is
  // enough: 540 gives 180 and stays, -190 becomes 170. Both -180 and 180 are possible results.
  if (normal > 180.0f) normal -= 360.0f;
  if (normal < -180.0f) normal += 360.0f;
  return normal;
}

void ZrvBase3D::setScaleAxis(int axis, float value) {
  if (!std::isfinite(value)) return;
  // An axis set to zero gets 0.001 instead, since a transform with a zero scale cannot be
  // inverted; setScale keeps a zero.
  float* const members[] = {&scaleX, &scaleY, &scaleZ};
  *members[axis] = value == 0.0f ? 0.001f : value;
  if (node) node->setScale(scaleX, scaleY, scaleZ);
  // The collider takes the new size, and its inertia with it.
  rebuildCollision();
}

void ZrvBase3D::setScaleX(float value) { setScaleAxis(0, value); }
void ZrvBase3D::setScaleY(float value) { setScaleAxis(1, value); }
void ZrvBase3D::setScaleZ(float value) { setScaleAxis(2, value); }

void ZrvBase3D::setScale(Ogre::Vector3 value) {
  if (!isFinite(value)) return;
  scaleX = value.x;
  scaleY = value.y;
  scaleZ = value.z;
  guardedObjectStep("setting scale", name, [&] {
    if (node) node->setScale(value);
    rebuildCollision();
  });
}

void ZrvBase3D::setTranslateAxis(int axis, float value) {
  if (!std::isfinite(value)) return;
  guardedObjectStep(std::string("setting translate") + kTransformAxisNames[axis], name, [&] {
    float* const members[] = {&translateX, &translateY, &translateZ};
    const bool running = engine && engine->isRunning();
    // In edit mode the value is an offset, so only its change is applied; while running, each call
    // moves by the whole value. Starting from 0, setting 5, 5 and 3 gives deltas of 5, 0 and -2 in
    // edit mode, but 5, 5 and 3 when running.
    const float delta = running ? value : value - *members[axis];
    *members[axis] = value;
    if (!node) return;
    Ogre::Vector3 step = Ogre::Vector3::ZERO;
    // A local translate applies the node's orientation but not its scale, so the scale is
    // multiplied in here: 5 at scale 2 moves 10.
    step[axis] = delta * node->getScale()[axis];
    node->translate(step, Ogre::Node::TS_LOCAL);
    placeRigidBodyAtNode();
  });
}

void ZrvBase3D::setTranslateX(float value) { setTranslateAxis(0, value); }
void ZrvBase3D::setTranslateY(float value) { setTranslateAxis(1, value); }
void ZrvBase3D::setTranslateZ(float value) { setTranslateAxis(2, value); }

void ZrvBase3D::applyBoundsCenterShift() {
  // The flag limits the shift to one per object. Calls made before the body, node and entity are
  // all present leave it unset, so a later call can still do the work.
  if (boundsCenterShifted || !rigidBody || !node || !entity || getAutoCenter()) return;
  const Ogre::MeshPtr& entityMesh = entity->getMesh();
  if (!entityMesh || !entityMesh->getBounds().isFinite()) return;
  // The centre in the node's space: scaled by the nodes between the entity
  // and the node.
  Ogre::Vector3 centre = entityMesh->getBounds().getCenter();
  for (const Ogre::Node* between = entity->getParentNode(); between && between != node; between = between->getParent()) {
    centre *= between->getScale();
  }
  if (centre == Ogre::Vector3::ZERO) return;
  // With centre (1, 0, 0), scale 2 and a turn of 90 degrees about y, the offset is (0, 0, -2): a
  // node at (10, 0, 0) moves to (10, 0, 2) and the mesh's centre lands where the node stood.
  boundsCenterShifted = true;
  // Taken through the node's own orientation and scale into its parent's
  // space, and through the world transform for the body.
  node->setPosition(node->getPosition() - node->getOrientation() * (node->getScale() * centre));
  const NodeTransform world = NodeTransform::worldOf(*node);
  // The body is shifted from its own origin instead of being placed at the node, so a pivot offset
  // it already had is kept.
  const btVector3& origin = rigidBody->getWorldTransform().getOrigin();
  moveRigidBodyTo(Ogre::Vector3(origin.x(), origin.y(), origin.z()) - world.orientation * (world.scale * centre));
}

}  // namespace Zorvane3D
