// The editor's preview of the game camera kinds, from the settings stored
// in edit mode, and the player node it keeps at the camera.
#include "engine/camera/ZrvEditorCameraController.h"

#include "engine/camera/ZrvCameraAccess.h"
#include "engine/camera/ZrvFirstPersonController.h"
#include "engine/camera/ZrvFollowController.h"
#include "engine/camera/ZrvHoverController.h"
#include "engine/camera/ZrvLookAtController.h"
#include "engine/camera/ZrvSpringController.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/models/ZrvModel.h"

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

namespace Zorvane3D {

namespace {

// Compared as an exact, case-sensitive string. The switch in updateGameController and the test in
// getCharacterMesh must use the same spelling, or the character would outlive its type.
constexpr const char* kFirstPersonType = "firstPerson";

// Serves both the follow and the hover preview. The angles come from the first-person part of the
// settings, which the preview kinds share. It runs before every update, so a changed setting shows
// in the next frame.
void pushOrbit(ZrvHoverController& hover, const ZrvCameraPreviewSettings& s) {
  hover.setLookAtObject(s.target.lookAtObject);
  hover.setDistance(s.target.distance);
  hover.setPanAngle(s.firstPerson.panAngle);
  hover.setTiltAngle(s.firstPerson.tiltAngle);
  hover.setMinTiltAngle(s.firstPerson.minTiltAngle);
  hover.setMaxTiltAngle(s.firstPerson.maxTiltAngle);
}

void pushSpring(ZrvSpringController& spring, const ZrvCameraPreviewSettings& s) {
  spring.setLookAtObject(s.target.lookAtObject);
  spring.setRelativeX(s.target.relativeX);
  spring.setRelativeY(s.target.relativeY);
  spring.setRelativeZ(s.target.relativeZ);
  spring.setStiffness(s.target.stiffness);
  spring.setDamping(s.target.damping);
  spring.setMass(s.target.mass);
}

}  // namespace

// Here, where the preview kinds are complete types.
ZrvEditorCameraController::ZrvEditorCameraController(Ogre::Camera* camera, Ogre::SceneNode* cameraNode)
    : engine(Zorvane3DEngine::getEngine()), camera(camera), cameraNode(cameraNode) {}

ZrvEditorCameraController::~ZrvEditorCameraController() = default;

// Makes a preview the first time its type is updated and initialises it once. Later calls return
// the same object, so switching from hover to spring and back finds the old hover preview with its
// state.
template <class T>
T& ZrvEditorCameraController::preview(std::unique_ptr<T>& slot) {
  if (!slot) {
    slot = std::make_unique<T>();
    slot->init();
  }
  return *slot;
}

// Changing the type takes effect here and not when it is set. An empty type returns before the
// switch is noticed, so a first-person preview stays alive until another type or
// clearGameControllers ends it. A type that matches no branch still ends it, but updates no
// preview.
void ZrvEditorCameraController::updateGameController(float deltaSeconds) {
  if (controllerType.empty()) return;
  if (controllerType != activePreviewType) {
    // Just the first-person preview is ended on a switch, because it may hold a character in the
    // scene and the mouse lock; the other kinds stay in their slots and are simply no longer
    // updated.
    if (activePreviewType == kFirstPersonType && firstPersonPreview) {
      firstPersonPreview->clear();
      firstPersonPreview.reset();
    }
    activePreviewType = controllerType;
  }
  if (controllerType == "follow") {
    auto& follow = preview(followPreview);
    pushOrbit(follow, settings);
    follow.update(deltaSeconds);
  } else if (controllerType == "lookAt") {
    auto& lookAt = preview(lookAtPreview);
    lookAt.setLookAtObject(settings.target.lookAtObject);
    lookAt.update(deltaSeconds);
  } else if (controllerType == "hover") {
    auto& hover = preview(hoverPreview);
    pushOrbit(hover, settings);
    hover.update(deltaSeconds);
  } else if (controllerType == kFirstPersonType) {
    auto& firstPerson = preview(firstPersonPreview);
    // Passing all settings every frame is cheap: the setters that rebuild the character return
    // early when the value is unchanged.
    firstPerson.applySettings(settings.firstPerson);
    firstPerson.update(deltaSeconds);
  } else if (controllerType == "spring") {
    auto& spring = preview(springPreview);
    pushSpring(spring, settings);
    spring.update(deltaSeconds);
  }
  // Done after the preview's update, so the node gets the camera's place of this frame and not the
  // last one.
  if (playerNode && cameraNode) placePlayerNodeAtCamera();
}

// Ends every preview, forgets the type and puts the settings back to their defaults. A node
// obtained earlier from getPlayerNode is destroyed here when it is the controller's own, so
// callers must not keep it.
void ZrvEditorCameraController::clearGameControllers() {
  if (firstPersonPreview) {
    firstPersonPreview->clear();
    firstPersonPreview.reset();
  }
  springPreview.reset();
  followPreview.reset();
  lookAtPreview.reset();
  hoverPreview.reset();
  activePreviewType.clear();
  controllerType.clear();
  if (playerNode) {
    // Children are detached first: models hung under the player node belong to others and must not
    // depend on its life.
    playerNode->removeAllChildren();
    playerNode->getCreator()->destroySceneNode(playerNode);
    playerNode = nullptr;
  }
  settings = ZrvCameraPreviewSettings{};
}

// Both conditions are needed: after the type is changed, the old preview still exists until the
// next update, and its character must no longer be reported.
ZrvModel* ZrvEditorCameraController::getCharacterMesh() const {
  return controllerType == kFirstPersonType && firstPersonPreview ? firstPersonPreview->getCharacterMesh() : nullptr;
}

// Prefers the node of a standing first-person character. Otherwise it makes one node of its own,
// reuses it on later calls and moves it to the camera each time. The result is null when there is
// no scene manager.
Ogre::SceneNode* ZrvEditorCameraController::getPlayerNode() {
  if (ZrvModel* character = getCharacterMesh()) {
    if (Ogre::SceneNode* node = character->getNode()) return node;
  }
  if (!playerNode) {
    Ogre::SceneManager* scene = engine ? engine->getSceneManager() : nullptr;
    if (!scene) return nullptr;
    playerNode = scene->getRootSceneNode()->createChildSceneNode("PlayerNode");
  }
  if (cameraNode) placePlayerNodeAtCamera();
  return playerNode;
}

// Both nodes must exist; the callers check that. Under the flip, position and rotation are
// mirrored together: a camera at (1, 2, 3) with a yaw of 30 degrees puts the node at (1, 2, -3)
// with a yaw of -30.
void ZrvEditorCameraController::placePlayerNodeAtCamera() {
  Ogre::Vector3 position = cameraNode->getPosition();
  Ogre::Quaternion orientation = cameraNode->getOrientation();
  if (engine && engine->getEnableZAxisFlip()) {
    Ogre::Matrix3 r;
    orientation.ToRotationMatrix(r);
    orientation = Ogre::Quaternion(CameraAccess::mirrored(r));
    position.z = -position.z;
  }
  playerNode->setPosition(position);
  playerNode->setOrientation(orientation);
}

// Each setter stores the value for a preview made later and hands it on to one that is already
// alive. Convert is an expression over value, while the live preview gets the value unconverted
// and applies its own rules: a height of 0.5 is stored as 0.5 here but raised to 1 there.
#define ZRV_PASS_TO_FIRST_PERSON(Setter, Field, Type, Convert) \
  void ZrvEditorCameraController::Setter(Type value) {         \
    settings.firstPerson.Field = Convert;                       \
    if (firstPersonPreview) firstPersonPreview->Setter(value);  \
  }

ZRV_PASS_TO_FIRST_PERSON(setCollision, collision, int, value != 0)
ZRV_PASS_TO_FIRST_PERSON(setCharacterHeight, characterHeight, float, value)
ZRV_PASS_TO_FIRST_PERSON(setCharacterWidth, characterWidth, float, value)
ZRV_PASS_TO_FIRST_PERSON(setCharacterDepth, characterDepth, float, value)
ZRV_PASS_TO_FIRST_PERSON(setCollisionShape, collisionShape, const std::string&, value)
ZRV_PASS_TO_FIRST_PERSON(setWalkSpeed, walkSpeed, float, value)
ZRV_PASS_TO_FIRST_PERSON(setStrafeSpeed, strafeSpeed, float, value)
ZRV_PASS_TO_FIRST_PERSON(setJumpSpeed, jumpSpeed, float, value)
ZRV_PASS_TO_FIRST_PERSON(setFlyMode, flyMode, int, value != 0)
ZRV_PASS_TO_FIRST_PERSON(setEnableLook, enableLook, int, value != 0)
ZRV_PASS_TO_FIRST_PERSON(setEnableMove, enableMove, int, value != 0)
ZRV_PASS_TO_FIRST_PERSON(setMouseLock, mouseLock, int, value != 0)

#undef ZRV_PASS_TO_FIRST_PERSON

}  // namespace Zorvane3D
