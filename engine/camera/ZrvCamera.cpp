/*
 * Reads and writes the live camera's scene node for scripts, fetching the node at each call so
 * that the object holds no state. Position and Euler angles pass through the Z-axis flip, while
 * the four orientation components are the node's own values. Rotation has two paths: under a
 * first-person controller the node is turned by the difference to its current angle, otherwise its
 * orientation is split into three angles, one is replaced and the whole is rebuilt. Without a
 * node, getters return a default and setters do nothing.
 */
#include "engine/camera/ZrvCamera.h"

#include "engine/camera/ZrvCameraAccess.h"
#include "engine/camera/ZrvGameCameraController.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/ZrvEulerHelper.h"
#include "engine/script/binding/LuaBinding.h"
#include "utils/core/ZrvAngles.h"

#include <OgreMatrix3.h>
#include <OgreSceneNode.h>

#include <cmath>

namespace Zorvane3D {

using namespace CameraAccess;

namespace {

// Angles as the script sees them, with the flip already applied, for a rotation composed in the
// order yaw, pitch, roll.
struct Euler {
  Ogre::Radian yaw, pitch, roll;
};

// With the flip on, mirroring turns the sign of yaw and pitch and leaves roll alone: a node yawed
// by 30 degrees reads as -30.
Euler readEuler(const Ogre::SceneNode* node) {
  Ogre::Matrix3 r;
  node->getOrientation().ToRotationMatrix(r);
  if (zAxisFlip()) r = mirrored(r);
  Euler euler;
  r.ToEulerAnglesYXZ(euler.yaw, euler.pitch, euler.roll);
  return euler;
}

// The reverse of readEuler. It must use the same YXZ order and the same mirroring; the mirror
// undoes itself, so one function serves both directions.
void writeEuler(Ogre::SceneNode* node, const Euler& euler) {
  Ogre::Matrix3 r;
  r.FromEulerAnglesYXZ(euler.yaw, euler.pitch, euler.roll);
  if (zAxisFlip()) r = mirrored(r);
  node->setOrientation(Ogre::Quaternion(r));
}

// Null when there is no engine; the shared pointer keeps the controller alive while a setter uses
// it.
std::shared_ptr<ZrvGameCameraController> gameController() {
  const auto* engine = Zorvane3DEngine::getEngine();
  return engine ? engine->getGameCameraController() : nullptr;
}

// For pitch and yaw only. Roll turns about the z axis, which the mirror leaves unchanged, so the
// roll functions do not call this. It serves both directions, as negating twice gives the angle
// back.
float flipped(float degrees) { return zAxisFlip() ? -degrees : degrees; }

// The node's own angles in degrees, before the flip is applied.
float firstPersonPitch(const Ogre::SceneNode* node) { return ZrvEulerHelper::getPitchYXZ(node->getOrientation()); }
float firstPersonYaw(const Ogre::SceneNode* node) { return node->getOrientation().getYaw(true).valueDegrees(); }
float firstPersonRoll(const Ogre::SceneNode* node) { return ZrvEulerHelper::getRollYXZ(node->getOrientation()); }

// A changed orientation component: all four normalised together; a zero
// quaternion keeps the orientation it had.
template <float Ogre::Quaternion::*Component>
void setComponent(float value) {
  // Because all four are rescaled, the value read back can differ from the one set: x = 1 on the
  // identity (1, 0, 0, 0) has length 1.414 and is stored as w = x = 0.707, a quarter turn about x.
  // Setting several components in turn rescales after each one.
  Ogre::SceneNode* node = camNode();
  if (!node) return;
  Ogre::Quaternion q = node->getOrientation();
  q.*Component = value;
  const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  // Written as a negated comparison so that a NaN length is refused too; the second test refuses
  // an infinite one, which also arises when the squares overflow.
  if (!(length > 0.0f) || !std::isfinite(length)) return;
  node->setOrientation(Ogre::Quaternion(q.w / length, q.x / length, q.y / length, q.z / length));
}

template <float Ogre::Quaternion::*Component>
float getComponent(float fallback) {
  const Ogre::SceneNode* node = camNode();
  return node ? node->getOrientation().*Component : fallback;
}

}  // namespace

float ZrvCamera::getX() const { return camNode() ? camNode()->getPosition().x : 0.0f; }
float ZrvCamera::getY() const { return camNode() ? camNode()->getPosition().y : 0.0f; }
float ZrvCamera::getZ() const { return camNode() ? adjustZForFlip(camNode()->getPosition().z) : 0.0f; }

void ZrvCamera::setX(float value) {
  Ogre::SceneNode* node = camNode();
  if (!node || !std::isfinite(value)) return;
  Ogre::Vector3 position = node->getPosition();
  position.x = value;
  node->setPosition(position);
  // The game's controller gets the new coordinate as well, whenever the engine returns one;
  // whether the game is running is not asked here.
  if (auto game = gameController()) game->setX(value);
}

void ZrvCamera::setY(float value) {
  Ogre::SceneNode* node = camNode();
  if (!node || !std::isfinite(value)) return;
  Ogre::Vector3 position = node->getPosition();
  position.y = value;
  node->setPosition(position);
  if (auto game = gameController()) game->setY(value);
}

void ZrvCamera::setZ(float value) {
  Ogre::SceneNode* node = camNode();
  if (!node || !std::isfinite(value)) return;
  Ogre::Vector3 position = node->getPosition();
  position.z = adjustZForFlip(value);
  node->setPosition(position);
  // The controller gets the script's z, not the flipped one: with the flip on, setZ(5) puts the
  // node at -5 and passes 5 on.
  if (auto game = gameController()) game->setZ(value);
}

float ZrvCamera::getRotationX() const {
  const Ogre::SceneNode* node = camNode();
  if (!node) return 0.0f;
  if (isFirstPersonController()) return flipped(firstPersonPitch(node));
  return readEuler(node).pitch.valueRadians() * kRadiansToDegrees;
}

float ZrvCamera::getRotationY() const {
  const Ogre::SceneNode* node = camNode();
  if (!node) return 0.0f;
  if (isFirstPersonController()) return flipped(firstPersonYaw(node));
  return readEuler(node).yaw.valueRadians() * kRadiansToDegrees;
}

float ZrvCamera::getRotationZ() const {
  const Ogre::SceneNode* node = camNode();
  if (!node) return 0.0f;
  if (isFirstPersonController()) return firstPersonRoll(node);
  return readEuler(node).roll.valueRadians() * kRadiansToDegrees;
}

// In first person only the difference to the current reading is turned, so
// the controller's own yaw axis is kept. An angle that is not a finite
// number is ignored: it would leave the camera without an orientation.
void ZrvCamera::setRotationX(float degrees) {
  Ogre::SceneNode* node = camNode();
  if (!node || !std::isfinite(degrees)) return;
  if (isFirstPersonController()) {
    // Both sides of the subtraction are in the node's own angles. With the flip on, no roll and a
    // node pitch of -5, a wish for 20 becomes -20, the turn is -15, and the getter then reads 20.
    const float d = flipped(degrees) - firstPersonPitch(node);
    if (d != 0.0f) node->pitch(Ogre::Radian(d * kDegreesToRadians), Ogre::Node::TS_LOCAL);
    return;
  }
  // All three angles are read first so that yaw and roll survive the rebuild. At a pitch of 90
  // degrees either way the two turn about the same line, so how they are shared out is not unique
  // there.
  Euler euler = readEuler(node);
  euler.pitch = Ogre::Radian(degrees * kDegreesToRadians);
  writeEuler(node, euler);
}

void ZrvCamera::setRotationY(float degrees) {
  Ogre::SceneNode* node = camNode();
  if (!node || !std::isfinite(degrees)) return;
  if (isFirstPersonController()) {
    // The difference needs no wrapping, since it is applied in one step: with the flip off, going
    // from 170 to -170 turns by -340, which ends where +20 would.
    const float d = flipped(degrees) - firstPersonYaw(node);
    if (d != 0.0f) node->yaw(Ogre::Radian(d * kDegreesToRadians));
    return;
  }
  Euler euler = readEuler(node);
  euler.yaw = Ogre::Radian(degrees * kDegreesToRadians);
  writeEuler(node, euler);
}

void ZrvCamera::setRotationZ(float degrees) {
  Ogre::SceneNode* node = camNode();
  if (!node || !std::isfinite(degrees)) return;
  if (isFirstPersonController()) {
    // No flip here, to match getRotationZ, which returns the node's roll as it is.
    const float d = degrees - firstPersonRoll(node);
    if (d != 0.0f) node->roll(Ogre::Radian(d * kDegreesToRadians), Ogre::Node::TS_LOCAL);
    return;
  }
  Euler euler = readEuler(node);
  euler.roll = Ogre::Radian(degrees * kDegreesToRadians);
  writeEuler(node, euler);
}

float ZrvCamera::getOrientationX() const { return getComponent<&Ogre::Quaternion::x>(0.0f); }
float ZrvCamera::getOrientationY() const { return getComponent<&Ogre::Quaternion::y>(0.0f); }
float ZrvCamera::getOrientationZ() const { return getComponent<&Ogre::Quaternion::z>(0.0f); }
// The fallback is 1 here and 0 for the other three, so without a node the four together read as
// the identity rotation.
float ZrvCamera::getOrientationW() const { return getComponent<&Ogre::Quaternion::w>(1.0f); }
void ZrvCamera::setOrientationX(float value) { setComponent<&Ogre::Quaternion::x>(value); }
void ZrvCamera::setOrientationY(float value) { setComponent<&Ogre::Quaternion::y>(value); }
void ZrvCamera::setOrientationZ(float value) { setComponent<&Ogre::Quaternion::z>(value); }
void ZrvCamera::setOrientationW(float value) { setComponent<&Ogre::Quaternion::w>(value); }

void ZrvCamera::initLua(lua_State* L) {
  // Stateless: every instance reaches the live engine's camera.
  static ZrvCamera instance;
  using C = ZrvCamera;
  LuaClass<C>(L, "ZrvCamera")
      .constructors<C()>()
      .property("x", &C::getX, &C::setX)
      .property("y", &C::getY, &C::setY)
      .property("z", &C::getZ, &C::setZ)
      .property("rotationX", &C::getRotationX, &C::setRotationX)
      .property("rotationY", &C::getRotationY, &C::setRotationY)
      .property("rotationZ", &C::getRotationZ, &C::setRotationZ)
      .property("orientationX", &C::getOrientationX, &C::setOrientationX)
      .property("orientationY", &C::getOrientationY, &C::setOrientationY)
      .property("orientationZ", &C::getOrientationZ, &C::setOrientationZ)
      .property("orientationW", &C::getOrientationW, &C::setOrientationW);
  // Lua is handed the address, so the instance has to be static: a local one would be gone once
  // this function returned.
  LuaTable::globals(L).set("camera", &instance);
}

}  // namespace Zorvane3D
