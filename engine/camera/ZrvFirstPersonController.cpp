/*
 * Turns the camera with the mouse and moves it with the keys, either freely or by steering a
 * physics character whose position the camera takes over. While the game runs, update builds a
 * missing character, then applies the mouse, reads the keys and moves, in that order. The setters
 * write to the shared settings and pass some values to a living character, while a new size or
 * shape replaces it. The scene may be mirrored in z against the camera, so positions change sign
 * on the way from the camera to the character and back.
 */
#include "engine/camera/ZrvFirstPersonController.h"

#include "engine/camera/ZrvCameraAccess.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/input/ZrvMouseManager.h"
#include "engine/models/ZrvModel.h"
#include "utils/core/ZrvAngles.h"
#include "utils/core/ZrvGuarded.h"

#include <OgreSceneNode.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Zorvane3D {

namespace {

bool anyDown(const ZrvKeyboard& keyboard, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* name) { return keyboard.isKeyDown(name); });
}

}  // namespace

ZrvFirstPersonController::ZrvFirstPersonController(std::string name) : ZrvCameraControllerBase(std::move(name)) {}

// The call names its class because a destructor does not reach overrides of derived classes. It
// also gives back a mouse lock that is still held.
ZrvFirstPersonController::~ZrvFirstPersonController() { ZrvFirstPersonController::clear(); }

// Changes the stored values alone; a character that already stands keeps its size and shape until
// it is next built.
void ZrvFirstPersonController::resetToDefaults() { settings.resetToDefaults(); }

// The pan and tilt angles are left out on purpose: they follow this controller's own mouse look,
// and overwriting them would part them from the node's real orientation. Repeated calls with the
// same settings do not rebuild the character.
void ZrvFirstPersonController::applySettings(const ZrvFirstPersonSettings& wanted) {
  // The character's sizes and shape before the collision that builds it.
  setCharacterHeight(wanted.characterHeight);
  setCharacterWidth(wanted.characterWidth);
  setCharacterDepth(wanted.characterDepth);
  setCollisionShape(wanted.collisionShape);
  setStepHeight(wanted.stepHeight);
  setPushForce(wanted.pushForce);
  setCollision(wanted.collision ? 1 : 0);
  setWalkSpeed(wanted.walkSpeed);
  setStrafeSpeed(wanted.strafeSpeed);
  setJumpSpeed(wanted.jumpSpeed);
  setFlyMode(wanted.flyMode ? 1 : 0);
  setEnableLook(wanted.enableLook ? 1 : 0);
  setEnableMove(wanted.enableMove ? 1 : 0);
  setMouseLock(wanted.mouseLock ? 1 : 0);
  setForceFullScreen(wanted.forceFullScreen ? 1 : 0);
  setMinTiltAngle(wanted.minTiltAngle);
  setMaxTiltAngle(wanted.maxTiltAngle);
  setFollowMovingObjects(wanted.followMovingObjects ? 1 : 0);
  setKeysMode(wanted.keysMode);
}

bool ZrvFirstPersonController::isGameRunning() const { return engine && engine->isRunning(); }

// Takes the axes from the node's current orientation, so it must run again after a turn. Without a
// camera node the old vectors stay.
void ZrvFirstPersonController::updateMovementVectors() {
  const Ogre::SceneNode* node = getCameraNode();
  if (!node) return;
  const Ogre::Quaternion& q = node->getOrientation();
  forward = q * Ogre::Vector3::NEGATIVE_UNIT_Z;
  right = q * Ogre::Vector3::UNIT_X;
  up = q * Ogre::Vector3::UNIT_Y;
}

// While the game runs, switching off also goes through setupCharacterMesh, which removes the old
// body and then returns without a new one. While it is stopped the value is just stored, and
// update builds the body later.
void ZrvFirstPersonController::setCollision(int value) {
  if ((value != 0) == settings.collision) return;
  settings.collision = value != 0;
  if (isGameRunning()) setupCharacterMesh();
}

// Size and shape are handed to the body while it is being built, so a change needs a new body.
// Without collision or a running game the new value waits for the next build.
void ZrvFirstPersonController::rebuildCharacterWhileRunning() {
  if (settings.collision && isGameRunning()) setupCharacterMesh();
}

void ZrvFirstPersonController::setCharacterHeight(float value) {
  // Raised to the minimum before comparing: with 1 stored, a wanted 0.5 counts as unchanged and
  // does not rebuild the character on every applySettings.
  value = std::max(value, 1.0f);
  if (value == settings.characterHeight) return;
  settings.characterHeight = value;
  rebuildCharacterWhileRunning();
}

void ZrvFirstPersonController::setCharacterWidth(float value) {
  if (value == settings.characterWidth) return;
  settings.characterWidth = value;
  rebuildCharacterWhileRunning();
}

void ZrvFirstPersonController::setCharacterDepth(float value) {
  if (value == settings.characterDepth) return;
  settings.characterDepth = value;
  rebuildCharacterWhileRunning();
}

void ZrvFirstPersonController::setCollisionShape(const std::string& value) {
  if (value == settings.collisionShape) return;
  settings.collisionShape = value;
  rebuildCharacterWhileRunning();
}

// Unlike the sizes, this reaches the standing character directly, without replacing it.
void ZrvFirstPersonController::setStepHeight(float value) {
  if (value == settings.stepHeight) return;
  settings.stepHeight = value;
  if (character) character->setStepHeight(value);
}

void ZrvFirstPersonController::setPushForce(float value) {
  if (value == settings.pushForce) return;
  settings.pushForce = value;
  if (character) character->setPushForce(value);
}

void ZrvFirstPersonController::setFollowMovingObjects(int value) {
  settings.followMovingObjects = value != 0;
  if (character) character->setFollowMovingObjects(value);
}

bool ZrvFirstPersonController::isCollidingWith(const std::string& objectName) {
  return character && character->isCollidingWith(objectName);
}

// May be called repeatedly: the lock is released if it is held, and the second call finds no
// character.
void ZrvFirstPersonController::clear() {
  const auto mouse = ZrvMouseManager::getInstance();
  if (mouse && mouse->isMouseLocked()) mouse->setMouseLocked(false);
  // The member is emptied before the character is cleared, so nothing called meanwhile can find a
  // half-cleared one.
  if (character) std::exchange(character, nullptr)->clear();
}

// Replaces the character. The old body goes first in every case, so there are never two, and none
// remains when collision is off or the game is stopped.
void ZrvFirstPersonController::setupCharacterMesh() {
  if (character) std::exchange(character, nullptr)->clear();
  if (!settings.collision || !isGameRunning()) return;
  auto body = std::make_shared<ZrvModel>();
  body->setCollisionShape(Bullet::CT_CAPSULE);
  body->setFeetOffset(false);
  if (!name.empty()) body->setName(name);
  body->init();
  if (const Ogre::SceneNode* camera = getCameraNode()) {
    const Ogre::Vector3& at = camera->getPosition();
    body->setX(at.x);
    body->setY(at.y);
    // The character lives in the mirrored space: under the flip, a camera at z = 3 gets a body at
    // z = -3.
    body->setZ(engine->getEnableZAxisFlip() ? -at.z : at.z);
    if (Ogre::SceneNode* node = body->getNode()) node->setOrientation(camera->getOrientation());
  }
  body->setCollisionWidth(settings.characterWidth);
  body->setCollisionHeight(settings.characterHeight);
  body->setCollisionDepth(settings.characterDepth);
  body->setStepHeight(settings.stepHeight);
  body->setPushForce(settings.pushForce);
  // Just these two spellings give a box; any other text, such as "BOX" or a misspelt name, falls
  // back to the capsule.
  const bool box = settings.collisionShape == "box" || settings.collisionShape == "Box";
  body->setCollisionShape(box ? Bullet::CT_BOX : Bullet::CT_CAPSULE);
  body->setFollowMovingObjects(settings.followMovingObjects ? 1 : 0);
  body->setCharictar(1);
  body->setCollision(1);
  // The player's body is never seen, lit or shadowing.
  body->setVisibility(0);
  body->setEntityLightMask(0);
  body->setCastShadowsEnable(0);
  // Added to the scene last, when size, shape and character settings are complete.
  body->addToScene(nullptr);
  // Stored only after everything succeeded; if a step above throws, character stays empty and a
  // later update can try again.
  character = std::move(body);
}

// With the game stopped it merely refreshes the direction vectors. With collision off the keys
// move the camera node directly; with collision on they go to the character and the frame time is
// not used, because the physics step does the moving.
void ZrvFirstPersonController::update(float deltaSeconds) {
  guarded("ZrvFirstPersonController::update", [&] {
    if (!getCameraNode()) return;
    if (!isGameRunning()) {
      if (settings.enableMove) updateMovementVectors();
      return;
    }
    // Catches collision that was switched on before the game started, when setCollision could not
    // build a body yet.
    if (settings.collision && !character) setupCharacterMesh();
    // The turn comes before the movement so that the keys already act along this frame's view.
    mouseLook();
    const Keys keys = readKeys();
    if (!settings.collision) {
      if (settings.enableMove) freeMove(keys, deltaSeconds);
      return;
    }
    // The keys steer the body even with enableMove off.
    characterStep(keys);
  });
}

// Works while the mouse is locked or the left button is held. Movement made otherwise is neither
// used nor reset here.
void ZrvFirstPersonController::mouseLook() {
  if (!settings.enableLook) return;
  const auto mouse = ZrvMouseManager::getInstance();
  if (!mouse || !(mouse->isMouseLocked() || mouse->isMouseButtonDown(OgreBites::BUTTON_LEFT))) return;
  const int dx = mouse->getMouseMovementX();
  const int dy = mouse->getMouseMovementY();
  if (dx == 0 && dy == 0) return;
  Ogre::SceneNode* node = getCameraNode();
  // Yaw turns about the parent's vertical axis and pitch about the node's own side axis. Turning
  // both about the node's own axes would tilt the horizon.
  node->yaw(Ogre::Degree(-dx * lookSensitivity), Ogre::Node::TS_PARENT);
  // The lower limit wins when the two cross.
  const float tilt =
      std::max(std::min(settings.tiltAngle + dy * lookSensitivity, settings.maxTiltAngle), settings.minTiltAngle);
  // Pitches by the part of the turn that the limits allow: at a tilt of 85 with a maximum of 90, a
  // movement worth 10 degrees turns the node by 5. The stored tilt and the node's pitch thus
  // change by the same amount.
  if (tilt - settings.tiltAngle != 0.0f) node->pitch(Ogre::Degree(-(tilt - settings.tiltAngle)), Ogre::Node::TS_LOCAL);
  // The movement is used up here; left standing, it would turn the camera again in the next frame.
  mouse->resetMouseMovement();
  settings.panAngle += dx * lookSensitivity;
  settings.tiltAngle = tilt;
}

ZrvFirstPersonController::Keys ZrvFirstPersonController::readKeys() const {
  Keys keys;
  const auto keyboard = engine ? engine->getKeyboard() : nullptr;
  if (!keyboard) return keys;
  // The mode is matched by its exact text. An unknown one gives no direction at all, but jumping
  // is read below for every mode. The values in braces go in the order forward, backward, left,
  // right.
  if (settings.keysMode == "Direction keys") {
    keys = {keyboard->isKeyDown("Up"), keyboard->isKeyDown("Down"), keyboard->isKeyDown("Left"),
            keyboard->isKeyDown("Right")};
  } else if (settings.keysMode == "Wasd keys") {
    keys = {keyboard->isKeyDown("W"), keyboard->isKeyDown("S"), keyboard->isKeyDown("A"), keyboard->isKeyDown("D")};
  } else if (settings.keysMode == "Wasd + Direction keys") {
    keys = {anyDown(*keyboard, {"Up", "W"}), anyDown(*keyboard, {"Down", "S"}), anyDown(*keyboard, {"Left", "A"}),
            anyDown(*keyboard, {"Right", "D"})};
  }
  keys.jump = keyboard->isKeyDown("Space");
  return keys;
}

// Outside fly mode the direction is laid flat and stretched back to its full length, so looking up
// or down does not slow the walk: (0, 0.6, -0.8) becomes (0, 0, -1). Looking straight up leaves no
// level part, and the zero vector avoids a division by zero.
Ogre::Vector3 ZrvFirstPersonController::alongView(const Ogre::Vector3& direction) const {
  if (settings.flyMode) return direction;
  const Ogre::Vector3 level(direction.x, 0.0f, direction.z);
  const float length = level.length();
  return length > 0.0f ? level * (direction.length() / length) : Ogre::Vector3::ZERO;
}

// Moves the camera node by speed times physics scale times frame time. Forward wins over backward
// and left over right when both are held; the two pairs add up to a diagonal step.
void ZrvFirstPersonController::freeMove(const Keys& keys, float deltaSeconds) {
  updateMovementVectors();
  Ogre::SceneNode* node = getCameraNode();
  const float k = engine->getPhysicsScale();
  const float walkStep = settings.walkSpeed * k * deltaSeconds;
  const float strafeStep = settings.strafeSpeed * k * deltaSeconds;
  // The vectors are already turned by the node: they move it in its
  // parent's space, turned once.
  if (keys.forward) {
    node->translate(alongView(forward) * walkStep, Ogre::Node::TS_PARENT);
  } else if (keys.backward) {
    node->translate(alongView(forward) * -walkStep, Ogre::Node::TS_PARENT);
  }
  if (keys.left) {
    node->translate(alongView(right) * -strafeStep, Ogre::Node::TS_PARENT);
  } else if (keys.right) {
    node->translate(alongView(right) * strafeStep, Ogre::Node::TS_PARENT);
  }
}

// Turns the body with the camera, hands the wanted walk to Bullet and then puts the camera on the
// body. The walk itself happens in the physics step, not in this call.
void ZrvFirstPersonController::characterStep(const Keys& keys) {
  if (!character || !character->getNode()) return;
  const Ogre::SceneNode* camera = getCameraNode();
  const bool flip = engine->getEnableZAxisFlip();
  character->getNode()->setOrientation(camera->getOrientation());
  btKinematicCharacterController* controller = character->getCharacterController();
  if (!controller) return;
  const float fw = keys.forward ? 1.0f : (keys.backward ? -1.0f : 0.0f);
  const float fs = keys.left ? -1.0f : (keys.right ? 1.0f : 0.0f);
  if (fw == 0.0f && fs == 0.0f) {
    // Bullet keeps the last walk direction, so without this zero the character would go on walking
    // after the keys are released.
    controller->setWalkDirection(btVector3(0, 0, 0));
  } else {
    const Ogre::Quaternion& q = camera->getOrientation();
    // Under the flip the axis is taken along the view and then mirrored: an unturned camera looks
    // along (0, 0, -1), and the body walks along (0, 0, 1).
    Ogre::Vector3 forwardAxis = q * (flip ? Ogre::Vector3::NEGATIVE_UNIT_Z : Ogre::Vector3::UNIT_Z);
    Ogre::Vector3 rightAxis = q * Ogre::Vector3::UNIT_X;
    if (flip) {
      forwardAxis.z = -forwardAxis.z;
      rightAxis.z = -rightAxis.z;
    }
    // A displacement per physics step; looking up or down shortens it.
    const float walk = settings.walkSpeed * fw * 0.5f;
    const float strafe = settings.strafeSpeed * fs * 0.5f;
    controller->setWalkDirection(btVector3(forwardAxis.x * walk + rightAxis.x * strafe, 0,
                                           forwardAxis.z * walk + rightAxis.z * strafe));
  }
  // Set in every frame, with 0 while the key is up, so that a jump does not outlast the key.
  character->setJump(keys.jump ? settings.jumpSpeed * 0.9f : 0.0f);
  placeCameraOnCharacter();
}

// The way back from the body to the camera: the height is raised by the capsule shift, and z is
// mirrored again under the flip, from -3 to 3. The camera node and the character's node must
// exist, which both callers check.
void ZrvFirstPersonController::placeCameraOnCharacter() {
  Ogre::Vector3 at = character->getNode()->getPosition();
  at.y += character->getCapsuleShift();
  if (engine->getEnableZAxisFlip()) at.z = -at.z;
  getCameraNode()->setPosition(at);
}

// Places the camera once more at the end of the frame, so it also follows a body that was moved
// after update had run.
void ZrvFirstPersonController::onFrameRenderingEnd() {
  guarded("ZrvFirstPersonController::onFrameRenderingEnd", [&] {
    if (!settings.collision || !character || !settings.followMovingObjects) return;
    if (!getCameraNode() || !character->getNode()) return;
    placeCameraOnCharacter();
  });
}

// Moves in one of three ways. Fly mode goes along the view, climbing or sinking with it. Otherwise
// the pan angle gives a level heading, and either the character's coordinates or the camera node
// are moved: with a pan of 90 degrees, a distance of 10 adds 10 to x and practically nothing to z.
void ZrvFirstPersonController::moveFarward(float distance) {
  Ogre::SceneNode* node = getCameraNode();
  if (!node) return;
  updateMovementVectors();
  if (settings.flyMode) {
    CameraAccess::translateWithin(*node, forward * distance, Ogre::Node::TS_PARENT);
    return;
  }
  const float s = std::sin(settings.panAngle * kDegreesToRadians);
  const float c = std::cos(settings.panAngle * kDegreesToRadians);
  if (character) {
    character->setX(character->getX() + distance * s);
    character->setZ(character->getZ() + distance * c);
    return;
  }
  // The character branch above works in mirrored coordinates already; the camera node does not, so
  // its z step changes sign under the flip.
  const float dz = distance * c;
  CameraAccess::translateWithin(*node, Ogre::Vector3(distance * s, 0, engine->getEnableZAxisFlip() ? -dz : dz),
                                Ogre::Node::TS_WORLD);
}

// The step stays level unless fly mode is on, and a negative distance goes left.
void ZrvFirstPersonController::moveRight(float distance) {
  Ogre::SceneNode* node = getCameraNode();
  if (!node) return;
  updateMovementVectors();
  CameraAccess::translateWithin(*node, alongView(right) * distance, Ogre::Node::TS_PARENT);
}

// Moves along the camera's own up axis, and just in fly mode; otherwise the call leaves the node
// where it is and merely writes the trace.
void ZrvFirstPersonController::moveUp(float distance) {
  Ogre::SceneNode* node = getCameraNode();
  if (!node) return;
  if (settings.flyMode) {
    updateMovementVectors();
    CameraAccess::translateWithin(*node, up * distance, Ogre::Node::TS_PARENT);
  }
  trace("Moving up: ", distance);
}

}  // namespace Zorvane3D
