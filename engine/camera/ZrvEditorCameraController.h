#pragma once

// The free-flying camera of edit mode.

#include "engine/camera/IZrvCameraController.h"
#include "engine/camera/ZrvFirstPersonSettings.h"
#include "engine/camera/ZrvTargetCameraSettings.h"

#include <OgreVector.h>

#include <memory>
#include <string>

struct lua_State;

namespace Ogre {
class Camera;
class SceneNode;
}  // namespace Ogre

namespace Zorvane3D {

class Zorvane3DEngine;
class ZrvFirstPersonController;
class ZrvFollowController;
class ZrvHoverController;
class ZrvLookAtController;
class ZrvModel;
class ZrvSpringController;

// The game camera settings the editor stores in edit mode and previews, so
// a game's camera controller command builds its block in edit mode too.
struct ZrvCameraPreviewSettings {
  std::string name = "cameraController";
  // Its angles and tilt limits also steer the hover and follow previews.
  ZrvFirstPersonSettings firstPerson;
  // Softer than the game's own damping: the preview should not jerk the
  // view.
  ZrvTargetCameraSettings target{.damping = 4.0f};
};

class ZrvEditorCameraController : public IZrvCameraController {
 public:
  ZrvEditorCameraController(Ogre::Camera* camera, Ogre::SceneNode* cameraNode);
  ~ZrvEditorCameraController() override;

  void frameRendered(const Ogre::FrameEvent& evt) override;
  bool keyPressed(const OgreBites::KeyboardEvent& evt) override;
  bool keyReleased(const OgreBites::KeyboardEvent& evt) override;
  bool mouseMoved(const OgreBites::MouseMotionEvent& evt) override;
  bool mouseWheelRolled(const OgreBites::MouseWheelEvent& evt) override;
  bool mousePressed(const OgreBites::MouseButtonEvent& evt) override;
  bool mouseReleased(const OgreBites::MouseButtonEvent& evt) override;

  // Disabling also forgets held keys and the velocity, so the camera never
  // flies on by itself once enabled again.
  void setEnabled(int enabled) override;
  bool getEnabled() const override { return enabled; }
  void setPaused(int value) override { paused = value != 0; }
  bool getPaused() const override { return paused; }

  void handleCamera(const Ogre::FrameEvent& evt) { frameRendered(evt); }
  Ogre::SceneNode* getNode() const { return cameraNode; }
  const Ogre::Vector3& getVelocity() const { return velocity; }
  // The four flat movement flags, as an on-screen joystick steers them.
  void setMovementFlags(bool forward, bool backward, bool left, bool right) {
    goingForward = forward;
    goingBack = backward;
    goingLeft = left;
    goingRight = right;
  }
  bool isGoingForward() const { return goingForward; }
  bool isGoingBack() const { return goingBack; }
  bool isGoingLeft() const { return goingLeft; }
  bool isGoingRight() const { return goingRight; }
  const std::string& getControllerType() const { return controllerType; }
  void setControllerType(const std::string& value) { controllerType = value; }
  const ZrvCameraPreviewSettings& getSettings() const { return settings; }

  const std::string& getName() const { return settings.name; }
  void setName(const std::string& value) { settings.name = value; }
  float getStepHeight() const { return settings.firstPerson.stepHeight; }
  void setStepHeight(float value) { settings.firstPerson.stepHeight = value; }
  float getPushForce() const { return settings.firstPerson.pushForce; }
  void setPushForce(float value) { settings.firstPerson.pushForce = value; }
  bool getFollowMovingObjects() const { return settings.firstPerson.followMovingObjects; }
  void setFollowMovingObjects(int value) { settings.firstPerson.followMovingObjects = value != 0; }
  const std::string& getKeysMode() const { return settings.firstPerson.keysMode; }
  void setKeysMode(const std::string& value) { settings.firstPerson.keysMode = value; }
  float getPanAngle() const { return settings.firstPerson.panAngle; }
  void setPanAngle(float value) { settings.firstPerson.panAngle = value; }
  float getTiltAngle() const { return settings.firstPerson.tiltAngle; }
  void setTiltAngle(float value) { settings.firstPerson.tiltAngle = value; }
  const std::string& getLookAtObject() const { return settings.target.lookAtObject; }
  void setLookAtObject(const std::string& value) { settings.target.lookAtObject = value; }
  float getDistance() const { return settings.target.distance; }
  void setDistance(float value) { settings.target.distance = value; }
  float getMinTiltAngle() const { return settings.firstPerson.minTiltAngle; }
  void setMinTiltAngle(float value) { settings.firstPerson.minTiltAngle = value; }
  float getMaxTiltAngle() const { return settings.firstPerson.maxTiltAngle; }
  void setMaxTiltAngle(float value) { settings.firstPerson.maxTiltAngle = value; }
  float getRelativeX() const { return settings.target.relativeX; }
  void setRelativeX(float value) { settings.target.relativeX = value; }
  float getRelativeY() const { return settings.target.relativeY; }
  void setRelativeY(float value) { settings.target.relativeY = value; }
  float getRelativeZ() const { return settings.target.relativeZ; }
  void setRelativeZ(float value) { settings.target.relativeZ = value; }
  float getStiffness() const { return settings.target.stiffness; }
  void setStiffness(float value) { settings.target.stiffness = value; }
  float getDamping() const { return settings.target.damping; }
  void setDamping(float value) { settings.target.damping = value; }
  float getMass() const { return settings.target.mass; }
  void setMass(float value) { settings.target.mass = value; }
  bool getForceFullScreen() const { return settings.firstPerson.forceFullScreen; }
  void setForceFullScreen(int value) { settings.firstPerson.forceFullScreen = value != 0; }
  // These also reach a first-person preview that exists.
  bool getCollision() const { return settings.firstPerson.collision; }
  void setCollision(int value);
  float getCharacterHeight() const { return settings.firstPerson.characterHeight; }
  void setCharacterHeight(float value);
  float getCharacterWidth() const { return settings.firstPerson.characterWidth; }
  void setCharacterWidth(float value);
  float getCharacterDepth() const { return settings.firstPerson.characterDepth; }
  void setCharacterDepth(float value);
  const std::string& getCollisionShape() const { return settings.firstPerson.collisionShape; }
  void setCollisionShape(const std::string& value);
  float getWalkSpeed() const { return settings.firstPerson.walkSpeed; }
  void setWalkSpeed(float value);
  float getStrafeSpeed() const { return settings.firstPerson.strafeSpeed; }
  void setStrafeSpeed(float value);
  float getJumpSpeed() const { return settings.firstPerson.jumpSpeed; }
  void setJumpSpeed(float value);
  bool getFlyMode() const { return settings.firstPerson.flyMode; }
  void setFlyMode(int value);
  bool getEnableLook() const { return settings.firstPerson.enableLook; }
  void setEnableLook(int value);
  bool getEnableMove() const { return settings.firstPerson.enableMove; }
  void setEnableMove(int value);
  bool getMouseLock() const { return settings.firstPerson.mouseLock; }
  void setMouseLock(int value);

  // The first-person preview's character while the type is exactly
  // "firstPerson"; otherwise null.
  ZrvModel* getCharacterMesh() const;
  // Where a game's player would stand: the previewed character, else a
  // node kept at the camera.
  Ogre::SceneNode* getPlayerNode();
  // One preview step of the game camera kind selected by the type; a host
  // calls it once per frame while it previews.
  void updateGameController(float deltaSeconds);
  // Ends the preview and restores the default settings.
  void clearGameControllers();
  ZrvHoverController* getHoverPreview() const { return hoverPreview.get(); }
  ZrvSpringController* getSpringPreview() const { return springPreview.get(); }
  ZrvFirstPersonController* getFirstPersonPreview() const { return firstPersonPreview.get(); }

  static void initLua(lua_State* L);

 private:
  // Sets or clears the flag of a movement key; false for other keys.
  bool setKeyFlag(int code, bool down);
  void flyStep(float seconds);
  // The player node at the camera, mirrored under the Z-axis flip.
  void placePlayerNodeAtCamera();
  template <class T>
  T& preview(std::unique_ptr<T>& slot);

  bool goingForward = false;
  bool goingBack = false;
  bool goingLeft = false;
  bool goingRight = false;
  bool goingUp = false;
  bool goingDown = false;
  bool fastMove = false;
  std::string controllerType;
  std::string activePreviewType;
  ZrvCameraPreviewSettings settings;
  Zorvane3DEngine* engine;
  bool enabled = true;
  bool paused = false;
  Ogre::Camera* camera;
  Ogre::SceneNode* cameraNode;
  bool mouseButtonDown = false;
  float topSpeed = 200.0f;
  Ogre::Vector3 velocity = Ogre::Vector3::ZERO;
  Ogre::SceneNode* playerNode = nullptr;
  std::unique_ptr<ZrvFollowController> followPreview;
  std::unique_ptr<ZrvLookAtController> lookAtPreview;
  std::unique_ptr<ZrvHoverController> hoverPreview;
  std::unique_ptr<ZrvFirstPersonController> firstPersonPreview;
  std::unique_ptr<ZrvSpringController> springPreview;
};

}  // namespace Zorvane3D
