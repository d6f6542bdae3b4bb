/*
 * Runs the game's camera as one of five kinds, chosen by the text in controllerType, and keeps the
 * settings for all of them in two structs. A kind's controller is built the first time that kind
 * is updated and is seeded from the structs; later changes reach it through the setters. In a
 * frame, update handles the mouse lock, drops the controller of a kind no longer selected and runs
 * the first-person kind, while updateTargetTrackingCameras runs the other four.
 * onFrameRenderingEnd then lets the first-person camera settle on its character after physics. The
 * class also owns a player node in the scene that copies the camera's position and yaw, and clear
 * gives back the mouse, the controllers and that node.
 */
#include "engine/camera/ZrvGameCameraController.h"

#include "engine/app/ZrvFontManager.h"
#include "engine/app/ZrvFullscreenManager.h"
#include "engine/camera/ZrvCameraAccess.h"
#include "engine/camera/ZrvFirstPersonController.h"
#include "engine/camera/ZrvFollowController.h"
#include "engine/camera/ZrvHoverController.h"
#include "engine/camera/ZrvLookAtController.h"
#include "engine/camera/ZrvSpringController.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/input/ZrvMouseManager.h"
#include "engine/models/ZrvModel.h"
#include "engine/script/ZrvEulerHelper.h"
#include "utils/core/ZrvAngles.h"
#include "utils/core/ZrvGuarded.h"

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <imgui.h>

#include <algorithm>
#include <iostream>

namespace Zorvane3D {

namespace {

// The banner stands at full strength for the first two of these seconds and fades over the third.
constexpr float kLockMessageSeconds = 3.0f;
constexpr float kBannerFontSize = 48.0f;

// Clears a kind's controller and empties its slot.
template <class C>
void drop(std::unique_ptr<C>& slot) {
  // An empty slot is fine, so callers can drop a kind without knowing whether it was ever built.
  if (!slot) return;
  slot->clear();
  slot.reset();
}

}  // namespace

// The engine pointer is taken once, here; code that uses it checks it for null.
ZrvGameCameraController::ZrvGameCameraController(std::string name)
    : engine(Zorvane3DEngine::getEngine()),
      fullscreenManager(ZrvFullscreenManager::getInstance()),
      name(std::move(name)) {
  resetToDefaults();
}

// clear also releases the mouse and removes the player node from the scene, which destroying the
// members alone would not do.
ZrvGameCameraController::~ZrvGameCameraController() { clear(); }

void ZrvGameCameraController::init() {
  std::cout << "Initializing GameCameraController: " << name << std::endl;
  std::cout << "  controllerType: " << controllerType << std::endl;
  std::cout << "  lookAtObject: " << targetSettings.lookAtObject << std::endl;
  std::cout << "  collision: " << (firstPersonSettings.collision ? "true" : "false") << std::endl;
}

// Only stored values change here; live controllers are not told. With the type emptied, the next
// update drops the controller that was active. The push force, following moving objects and the
// keys mode survive, as the settings struct keeps them.
void ZrvGameCameraController::resetToDefaults() {
  controllerType.clear();
  targetSettings = {};
  firstPersonSettings.resetToDefaults();
}

// Returns to the state before the first frame but keeps the controller type and the settings other
// than mouseLock, so a later update builds the selected kind again. mouseLock is switched off, or
// the next update would take the mouse straight back.
void ZrvGameCameraController::clear() {
  if (const auto mouse = ZrvMouseManager::getInstance()) {
    if (mouse->isMouseLocked()) mouse->setMouseLocked(false);
    mouse->setRelativeMode(false);
  }
  firstPersonSettings.mouseLock = false;
  releasedByEscape = false;
  lockMessageTime = 0.0f;
  drop(firstPerson);
  drop(hover);
  drop(follow);
  drop(lookAt);
  drop(spring);
  // Must match the emptied slots: the next cleanup then has nothing to drop and just records the
  // current type.
  activeControllerType.clear();
  if (playerNode) {
    // Children are detached rather than destroyed, since nodes attached here by others are not
    // this class's to delete. Nulling the pointer lets getPlayerNode make a fresh node later.
    playerNode->removeAllChildren();
    if (Ogre::SceneManager* scene = engine ? engine->getSceneManager() : nullptr) scene->destroySceneNode(playerNode);
    playerNode = nullptr;
  }
}

// Settings: stored, then passed to the live controllers that use them.

void ZrvGameCameraController::setLookAtObject(const std::string& value) {
  // A target makes the default spring stiffer.
  if (!value.empty() && targetSettings.stiffness == 1.0f) targetSettings.stiffness = 4.0f;
  targetSettings.lookAtObject = value;
  if (lookAt) lookAt->setLookAtObject(value);
  if (hover) hover->setLookAtObject(value);
  if (follow) follow->setLookAtObject(value);
  if (spring) spring->setLookAtObject(value);
}

void ZrvGameCameraController::setDistance(float value) {
  targetSettings.distance = value;
  if (hover) hover->setDistance(value);
  if (follow) follow->setDistance(value);
}

// A live first-person controller is not told, because its mouse look owns the angle. The stored
// value seeds that controller when it is built, and from then on firstPersonUpdate overwrites it
// each frame.
void ZrvGameCameraController::setPanAngle(float value) {
  firstPersonSettings.panAngle = value;
  if (hover) hover->setPanAngle(value);
  if (follow) follow->setPanAngle(value);
}

void ZrvGameCameraController::setTiltAngle(float value) {
  firstPersonSettings.tiltAngle = value;
  if (hover) hover->setTiltAngle(value);
  if (follow) follow->setTiltAngle(value);
}

// The tilt limits are stored with the first-person settings but shared by three kinds, so hover
// and follow must be told as well.
void ZrvGameCameraController::setMinTiltAngle(float value) {
  firstPersonSettings.minTiltAngle = value;
  if (firstPerson) firstPerson->setMinTiltAngle(value);
  if (hover) hover->setMinTiltAngle(value);
  if (follow) follow->setMinTiltAngle(value);
}

void ZrvGameCameraController::setMaxTiltAngle(float value) {
  firstPersonSettings.maxTiltAngle = value;
  if (firstPerson) firstPerson->setMaxTiltAngle(value);
  if (hover) hover->setMaxTiltAngle(value);
  if (follow) follow->setMaxTiltAngle(value);
}

void ZrvGameCameraController::setRelativeX(float value) {
  targetSettings.relativeX = value;
  if (spring) spring->setRelativeX(value);
}

void ZrvGameCameraController::setRelativeY(float value) {
  targetSettings.relativeY = value;
  if (spring) spring->setRelativeY(value);
}

void ZrvGameCameraController::setRelativeZ(float value) {
  targetSettings.relativeZ = value;
  if (spring) spring->setRelativeZ(value);
}

void ZrvGameCameraController::setStiffness(float value) {
  targetSettings.stiffness = value;
  if (spring) spring->setStiffness(value);
}

void ZrvGameCameraController::setDamping(float value) {
  targetSettings.damping = value;
  if (spring) spring->setDamping(value);
}

void ZrvGameCameraController::setMass(float value) {
  targetSettings.mass = value;
  if (spring) spring->setMass(value);
}

// The live controller may build, drop or rebuild its character in response; the same goes for the
// size, shape, step and push setters below.
void ZrvGameCameraController::setCollision(int value) {
  firstPersonSettings.collision = value != 0;
  if (firstPerson) firstPerson->setCollision(value);
}

void ZrvGameCameraController::setCharacterHeight(float value) {
  firstPersonSettings.characterHeight = value;
  if (firstPerson) firstPerson->setCharacterHeight(value);
}

void ZrvGameCameraController::setCharacterWidth(float value) {
  firstPersonSettings.characterWidth = value;
  if (firstPerson) firstPerson->setCharacterWidth(value);
}

void ZrvGameCameraController::setCharacterDepth(float value) {
  firstPersonSettings.characterDepth = value;
  if (firstPerson) firstPerson->setCharacterDepth(value);
}

void ZrvGameCameraController::setStepHeight(float value) {
  firstPersonSettings.stepHeight = value;
  if (firstPerson) firstPerson->setStepHeight(value);
}

void ZrvGameCameraController::setPushForce(float value) {
  firstPersonSettings.pushForce = value;
  if (firstPerson) firstPerson->setPushForce(value);
}

void ZrvGameCameraController::setCollisionShape(const std::string& value) {
  firstPersonSettings.collisionShape = value;
  if (firstPerson) firstPerson->setCollisionShape(value);
}

void ZrvGameCameraController::setWalkSpeed(float value) {
  firstPersonSettings.walkSpeed = value;
  if (firstPerson) firstPerson->setWalkSpeed(value);
}

void ZrvGameCameraController::setStrafeSpeed(float value) {
  firstPersonSettings.strafeSpeed = value;
  if (firstPerson) firstPerson->setStrafeSpeed(value);
}

void ZrvGameCameraController::setJumpSpeed(float value) {
  firstPersonSettings.jumpSpeed = value;
  if (firstPerson) firstPerson->setJumpSpeed(value);
}

void ZrvGameCameraController::setFlyMode(int value) {
  firstPersonSettings.flyMode = value != 0;
  if (firstPerson) firstPerson->setFlyMode(value);
}

void ZrvGameCameraController::setEnableLook(int value) {
  firstPersonSettings.enableLook = value != 0;
  if (firstPerson) firstPerson->setEnableLook(value);
}

void ZrvGameCameraController::setEnableMove(int value) {
  firstPersonSettings.enableMove = value != 0;
  if (firstPerson) firstPerson->setEnableMove(value);
}

void ZrvGameCameraController::setFollowMovingObjects(int value) {
  firstPersonSettings.followMovingObjects = value != 0;
  if (firstPerson) firstPerson->setFollowMovingObjects(value);
}

void ZrvGameCameraController::setKeysMode(const std::string& value) {
  firstPersonSettings.keysMode = value;
  if (firstPerson) firstPerson->setKeysMode(value);
}

// Switching on sets relative mode at once, but the lock itself is taken by the next update.
// Switching off has to release a held lock here, because updateMouseLock returns early once the
// setting is off.
void ZrvGameCameraController::setMouseLock(int value) {
  firstPersonSettings.mouseLock = value != 0;
  if (firstPerson) firstPerson->setMouseLock(value);
  const auto mouse = ZrvMouseManager::getInstance();
  if (!mouse) return;
  mouse->setRelativeMode(firstPersonSettings.mouseLock);
  // Mouse lock handling stops with the setting: a held lock goes with it,
  // or Esc could no longer free the mouse.
  if (!firstPersonSettings.mouseLock && mouse->isMouseLocked()) {
    // The Esc state and the banner time are cleared too, so switching the setting on again locks
    // at once instead of waiting for a click.
    mouse->setMouseLocked(false);
    releasedByEscape = false;
    lockMessageTime = 0.0f;
  }
}

void ZrvGameCameraController::setForceFullScreen(int value) {
  firstPersonSettings.forceFullScreen = value != 0;
  if (fullscreenManager) fullscreenManager->requestFullscreen(firstPersonSettings.forceFullScreen);
}

// Frame.

void ZrvGameCameraController::update(float deltaSeconds) {
  updateMouseLock(deltaSeconds);
  // Runs before any new controller is built in this call, so the old first-person character is
  // gone before another kind takes the camera.
  cleanupPreviousController();
  // Only the first-person kind runs here, as its keys must steer the character before the physics
  // step.
  if (controllerType == "firstPerson") firstPersonUpdate(deltaSeconds);
}

bool ZrvGameCameraController::isMouseLocked() const {
  const auto mouse = ZrvMouseManager::getInstance();
  return mouse && mouse->isMouseLocked();
}

// Each new lock restarts the banner, including one taken again after Esc.
void ZrvGameCameraController::lockMouse() {
  const auto mouse = ZrvMouseManager::getInstance();
  if (!mouse) return;
  mouse->setMouseLocked(true);
  lockMessageTime = kLockMessageSeconds;
}

// Moves between three states: locked, released by Esc, and free. Locked waits for Esc; released
// waits for a click into the game; free locks at once.
void ZrvGameCameraController::updateMouseLock(float deltaSeconds) {
  if (!firstPersonSettings.mouseLock) return;
  // May end slightly below zero, which the drawing code treats the same as zero.
  if (lockMessageTime > 0.0f) lockMessageTime -= deltaSeconds;
  const auto mouse = ZrvMouseManager::getInstance();
  if (isMouseLocked()) {
    const auto keyboard = engine ? engine->getKeyboard() : nullptr;
    if (keyboard && keyboard->isKeyDown("Esc")) {
      mouse->setMouseLocked(false);
      // Without this mark the next update would find the mouse free and lock it again, undoing the
      // Esc.
      releasedByEscape = true;
    }
    // Leaves even after a release, so the lock is not taken back in the same frame.
    return;
  }
  if (releasedByEscape) {
    // Only a click into the game view takes the mouse again, not one on a panel.
    const bool uiWantsMouse = ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse;
    if (!mouse || !mouse->isMouseButtonDown(OgreBites::BUTTON_LEFT) || uiWantsMouse) return;
    releasedByEscape = false;
  }
  // Reached on the first update with the setting on, after an accepted click, and whenever the
  // lock was lost by something other than Esc.
  lockMouse();
}

// Acts only when the type text has changed. Going from "hover" to "spring" drops the hover
// controller here, and the spring one is built at its first update. A text that names no kind
// drops the old controller and builds none.
void ZrvGameCameraController::cleanupPreviousController() {
  if (activeControllerType == controllerType) return;
  if (activeControllerType == "firstPerson") {
    drop(firstPerson);
  } else if (activeControllerType == "hover") {
    drop(hover);
  } else if (activeControllerType == "follow") {
    drop(follow);
  } else if (activeControllerType == "lookAt") {
    drop(lookAt);
  } else if (activeControllerType == "spring") {
    drop(spring);
  }
  // Recorded even though the new kind's controller may not exist yet; the next change of type
  // relies on it to find the right slot.
  activeControllerType = controllerType;
}

void ZrvGameCameraController::firstPersonUpdate(float deltaSeconds) {
  if (!firstPerson) {
    firstPerson = std::make_unique<ZrvFirstPersonController>("firstPersonController");
    firstPerson->init();
    // Before the collision: the character it builds bears this name.
    firstPerson->setName(name);
    // Leaves out the look angles, so the two calls after it seed them; otherwise the view would
    // start from the controller's own angles.
    firstPerson->applySettings(firstPersonSettings);
    firstPerson->setPanAngle(firstPersonSettings.panAngle);
    firstPerson->setTiltAngle(firstPersonSettings.tiltAngle);
  }
  firstPerson->update(deltaSeconds);
  // "panAngle" and "tiltAngle" read the live mouse-look angles.
  firstPersonSettings.panAngle = firstPerson->getPanAngle();
  firstPersonSettings.tiltAngle = firstPerson->getTiltAngle();
}

// Seeding happens once, at creation. Unlike the first-person kind, nothing is copied back, so the
// stored pan and tilt stay what a setter last gave them.
void ZrvGameCameraController::hoverUpdate(float deltaSeconds) {
  if (!hover) {
    hover = std::make_unique<ZrvHoverController>("hoverController");
    hover->init();
    hover->setLookAtObject(targetSettings.lookAtObject);
    hover->setDistance(targetSettings.distance);
    hover->setPanAngle(firstPersonSettings.panAngle);
    hover->setTiltAngle(firstPersonSettings.tiltAngle);
    hover->setMinTiltAngle(firstPersonSettings.minTiltAngle);
    hover->setMaxTiltAngle(firstPersonSettings.maxTiltAngle);
  }
  hover->update(deltaSeconds);
}

void ZrvGameCameraController::followUpdate(float deltaSeconds) {
  if (!follow) {
    follow = std::make_unique<ZrvFollowController>("followController");
    follow->init();
    follow->setLookAtObject(targetSettings.lookAtObject);
    // Replaces the distance of 700 that the follow controller's constructor sets; the stored tilt
    // likewise replaces its 45.
    follow->setDistance(targetSettings.distance);
    // Matters only without a target: with one, the follow controller works out its pan from the
    // target's heading on every update.
    follow->setPanAngle(firstPersonSettings.panAngle);
    follow->setTiltAngle(firstPersonSettings.tiltAngle);
    follow->setMinTiltAngle(firstPersonSettings.minTiltAngle);
    follow->setMaxTiltAngle(firstPersonSettings.maxTiltAngle);
  }
  follow->update(deltaSeconds);
}

void ZrvGameCameraController::lookAtUpdate(float deltaSeconds) {
  if (!lookAt) {
    lookAt = std::make_unique<ZrvLookAtController>("lookAtController");
    lookAt->init();
    lookAt->setLookAtObject(targetSettings.lookAtObject);
  }
  lookAt->update(deltaSeconds);
}

// Offset, stiffness, damping and mass are all handed over before the first update, so the spring
// never moves with values the game did not choose.
void ZrvGameCameraController::springUpdate(float deltaSeconds) {
  if (!spring) {
    spring = std::make_unique<ZrvSpringController>("springController");
    spring->init();
    spring->setLookAtObject(targetSettings.lookAtObject);
    spring->setRelativeX(targetSettings.relativeX);
    spring->setRelativeY(targetSettings.relativeY);
    spring->setRelativeZ(targetSettings.relativeZ);
    spring->setStiffness(targetSettings.stiffness);
    spring->setDamping(targetSettings.damping);
    spring->setMass(targetSettings.mass);
  }
  spring->update(deltaSeconds);
}

// Does nothing for "firstPerson", which update has already run, nor for a text that names no kind.
void ZrvGameCameraController::updateTargetTrackingCameras(float deltaSeconds) {
  if (controllerType == "hover") {
    hoverUpdate(deltaSeconds);
  } else if (controllerType == "follow") {
    followUpdate(deltaSeconds);
  } else if (controllerType == "lookAt") {
    lookAtUpdate(deltaSeconds);
  } else if (controllerType == "spring") {
    springUpdate(deltaSeconds);
  }
}

void ZrvGameCameraController::onFrameRenderingEnd() {
  // Both checks are needed. After a switch away, the old first-person controller lives until the
  // next update and must not place the camera; after a switch to it, none exists until that
  // update.
  if (controllerType != "firstPerson" || !firstPerson) return;
  guarded("ZrvGameCameraController::onFrameRenderingEnd", [&] { firstPerson->onFrameRenderingEnd(); });
}

// Does nothing until getPlayerNode has been called once, since the node is made on demand.
void ZrvGameCameraController::syncYawOnlyPlayerNode() {
  const Ogre::SceneNode* camera = getCameraNode();
  if (!playerNode || !camera) return;
  const Ogre::Vector3& at = camera->getPosition();
  playerNode->setPosition(at.x, at.y, ZrvEulerHelper::adjustForZFlip(at.z));
  // The mouse-look pan counts the opposite way to a yaw about Y, hence the minus: a pan of 30 is a
  // yaw of -30 degrees. Other kinds have no such angle here, so the yaw is taken from the camera's
  // orientation. It then passes through the same flip as z, because mirroring z reverses turns
  // about Y.
  const float yaw = firstPerson ? -firstPerson->getPanAngle() : ZrvEulerHelper::getYawYXZ(camera->getOrientation());
  // Pitch and roll of the camera are dropped.
  playerNode->setOrientation(
      Ogre::Quaternion(Ogre::Radian(ZrvEulerHelper::adjustForZFlip(yaw) * kDegreesToRadians), Ogre::Vector3::UNIT_Y));
}

void ZrvGameCameraController::drawMouseLockMessage() {
  // The lock is checked as well as the time, so the banner vanishes at once when Esc frees the
  // mouse. The ImGui context must exist before any ImGui call below.
  if (lockMessageTime <= 0.0f || !isMouseLocked() || !ImGui::GetCurrentContext()) return;
  ImFont* font = ZrvFontManager::getInstance().getFont("Roboto", kBannerFontSize);
  if (!font) {
    // Falls back to ImGui's default font, then to the first loaded one; with no font at all the
    // banner is skipped.
    const ImGuiIO& io = ImGui::GetIO();
    font = io.FontDefault ? io.FontDefault : (io.Fonts->Fonts.empty() ? nullptr : io.Fonts->Fonts[0]);
  }
  if (!font) return;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // Full strength until the last second, then a linear fade.
  const float alpha = std::min(lockMessageTime, 1.0f);
  const char* text = "Press ESC to release mouse";
  // Measured with the same font and size as the text drawn below and without wrapping; ImGui's
  // current font could give another width and put the text off centre.
  const ImVec2 size = font->CalcTextSizeA(kBannerFontSize, FLT_MAX, 0.0f, text);
  // Centred across the screen, with its top at 8% of the height: on a 1920 by 1080 display, a text
  // 600 wide starts at x 660 and y 86.4.
  const ImVec2 p(display.x * 0.5f - size.x * 0.5f, display.y * 0.08f);
  // The foreground list is drawn over all ImGui windows, so panels cannot cover the banner.
  ImDrawList* list = ImGui::GetForegroundDrawList();
  // The box reaches 20 pixels past the text on each side. With half a second left alpha is 0.5,
  // giving the box an opacity of 90 and the text 127 out of 255.
  list->AddRectFilled(ImVec2(p.x - 20, p.y - 20), ImVec2(p.x + size.x + 20, p.y + size.y + 20),
                      IM_COL32(0, 0, 0, static_cast<int>(alpha * 180)), 8.0f);
  list->AddText(font, kBannerFontSize, p, IM_COL32(255, 255, 255, static_cast<int>(alpha * 255)), text);
}

// Direct moves and the first-person character.

ZrvModel* ZrvGameCameraController::getCharacterMesh() const {
  // The pointer is borrowed and goes stale when the character is rebuilt or dropped; code that
  // keeps it should hold the shared pointer from getCharacter instead.
  return firstPerson ? firstPerson->getCharacterMesh() : nullptr;
}

std::shared_ptr<ZrvModel> ZrvGameCameraController::getCharacter() const {
  return firstPerson ? firstPerson->getCharacter() : nullptr;
}

bool ZrvGameCameraController::isCollidingWith(const std::string& objectName) {
  return firstPerson && firstPerson->isCollidingWith(objectName);
}

// Moves the character, not the camera, which follows when it is next placed on the character.
// Without a character the call has no effect; setY and setZ behave the same way.
void ZrvGameCameraController::setX(float value) {
  if (ZrvModel* character = getCharacterMesh()) character->setX(value);
}

// The value is the wanted camera height: with a capsule shift of 12, a value of 200 puts the
// character's node at 188.
void ZrvGameCameraController::setY(float value) {
  // The camera stands above the character's node by the capsule shift.
  if (ZrvModel* character = getCharacterMesh()) character->setY(value - character->getCapsuleShift());
}

void ZrvGameCameraController::setZ(float value) {
  if (ZrvModel* character = getCharacterMesh()) character->setZ(value);
}

// The choice depends on whether a first-person controller exists, not on the type text, so a move
// made before its first update shifts the camera node directly.
void ZrvGameCameraController::moveFarward(float distance) {
  if (firstPerson) {
    firstPerson->moveFarward(distance);
    return;
  }
  Ogre::SceneNode* camera = getCameraNode();
  if (!camera) return;
  // Along the node's own -Z: given in its local space, OGRE turns it once.
  CameraAccess::translateWithin(*camera, Ogre::Vector3(0, 0, -distance), Ogre::Node::TS_LOCAL);
}

// Sideways along the camera node's own X, so a rolled camera moves along its tilted side axis.
void ZrvGameCameraController::moveRight(float distance) {
  if (firstPerson) {
    firstPerson->moveRight(distance);
    return;
  }
  Ogre::SceneNode* camera = getCameraNode();
  if (!camera) return;
  CameraAccess::translateWithin(*camera, Ogre::Vector3(distance, 0, 0), Ogre::Node::TS_LOCAL);
}

// Along the world's Y, so a tilted camera still rises straight up. Unlike the two moves above,
// this one acts on the camera node even when a first-person controller exists.
void ZrvGameCameraController::moveUp(float distance) {
  if (Ogre::SceneNode* camera = getCameraNode()) {
    CameraAccess::translateWithin(*camera, Ogre::Vector3(0, distance, 0), Ogre::Node::TS_WORLD);
  }
}

// The three rotations only write a trace line; they do not turn the camera.
void ZrvGameCameraController::rotateX(float angle) { std::cout << "Rotating X: " << angle << std::endl; }

void ZrvGameCameraController::rotateY(float angle) { std::cout << "Rotating Y: " << angle << std::endl; }

void ZrvGameCameraController::rotateZ(float angle) { std::cout << "Rotating Z: " << angle << std::endl; }

// Made on the first call and then reused, so there is one player node at a time. The scene manager
// owns it, and clear destroys it, after which pointers kept by callers are stale. Without a scene
// the result is null and the next call tries again.
Ogre::SceneNode* ZrvGameCameraController::getPlayerNode() {
  if (playerNode) return playerNode;
  Ogre::SceneManager* scene = engine ? engine->getSceneManager() : nullptr;
  if (!scene) return nullptr;
  playerNode = scene->getRootSceneNode()->createChildSceneNode("GamePlayerNode");
  return playerNode;
}

Ogre::Camera* ZrvGameCameraController::getCamera() const { return engine ? engine->getCamera() : nullptr; }

// Null without an engine; the methods here that move the camera or copy its position check for
// that first.
Ogre::SceneNode* ZrvGameCameraController::getCameraNode() const { return engine ? engine->getCamNode() : nullptr; }

}  // namespace Zorvane3D
