#pragma once

#include "engine/camera/ZrvFirstPersonSettings.h"
#include "engine/camera/ZrvTargetCameraSettings.h"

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
class ZrvFullscreenManager;
class ZrvHoverController;
class ZrvLookAtController;
class ZrvModel;
class ZrvSpringController;

// The one object through which a running game picks and tunes its camera:
// it keeps the settings of all five kinds, makes the selected kind's
// controller on demand and runs it at its points of the engine's frame. It
// also owns play mode's mouse lock with its banner, and a player node that
// follows the camera's heading.
class ZrvGameCameraController {
 public:
  explicit ZrvGameCameraController(std::string name = "cameraController");
  ~ZrvGameCameraController();
  ZrvGameCameraController(const ZrvGameCameraController&) = delete;
  ZrvGameCameraController& operator=(const ZrvGameCameraController&) = delete;

  static void initLua(lua_State* L);

  void init();
  void resetToDefaults();
  // Unlocks the mouse, drops every kind's controller and the player node.
  void clear();

  // Frame entry points, in the order the engine calls them: update before
  // physics (first person, mouse lock), the target-tracking kinds and the
  // first-person camera placement after it, the player node after the
  // scripts, and the banner in the 2D pass.
  void update(float deltaSeconds);
  void updateTargetTrackingCameras(float deltaSeconds);
  void onFrameRenderingEnd();
  void syncYawOnlyPlayerNode();
  void drawMouseLockMessage();

  void setName(const std::string& value) { name = value; }
  std::string getName() const { return name; }
  // "firstPerson", "lookAt", "hover", "follow" or "spring", exactly; a
  // change takes effect at the next update.
  void setControllerType(const std::string& value) { controllerType = value; }
  std::string getControllerType() const { return controllerType; }
  void setLookAtObject(const std::string& value);
  std::string getLookAtObject() const { return targetSettings.lookAtObject; }
  void setDistance(float value);
  float getDistance() const { return targetSettings.distance; }
  void setPanAngle(float value);
  float getPanAngle() const { return firstPersonSettings.panAngle; }
  void setTiltAngle(float value);
  float getTiltAngle() const { return firstPersonSettings.tiltAngle; }
  void setRelativeX(float value);
  float getRelativeX() const { return targetSettings.relativeX; }
  void setRelativeY(float value);
  float getRelativeY() const { return targetSettings.relativeY; }
  void setRelativeZ(float value);
  float getRelativeZ() const { return targetSettings.relativeZ; }
  void setCollision(int value);
  bool getCollision() const { return firstPersonSettings.collision; }
  void setCharacterHeight(float value);
  float getCharacterHeight() const { return firstPersonSettings.characterHeight; }
  void setCharacterWidth(float value);
  float getCharacterWidth() const { return firstPersonSettings.characterWidth; }
  void setCharacterDepth(float value);
  float getCharacterDepth() const { return firstPersonSettings.characterDepth; }
  void setStepHeight(float value);
  float getStepHeight() const { return firstPersonSettings.stepHeight; }
  void setPushForce(float value);
  float getPushForce() const { return firstPersonSettings.pushForce; }
  void setCollisionShape(const std::string& value);
  std::string getCollisionShape() const { return firstPersonSettings.collisionShape; }
  void setWalkSpeed(float value);
  float getWalkSpeed() const { return firstPersonSettings.walkSpeed; }
  void setStrafeSpeed(float value);
  float getStrafeSpeed() const { return firstPersonSettings.strafeSpeed; }
  void setJumpSpeed(float value);
  float getJumpSpeed() const { return firstPersonSettings.jumpSpeed; }
  void setFlyMode(int value);
  bool getFlyMode() const { return firstPersonSettings.flyMode; }
  void setStiffness(float value);
  float getStiffness() const { return targetSettings.stiffness; }
  void setDamping(float value);
  float getDamping() const { return targetSettings.damping; }
  void setMass(float value);
  float getMass() const { return targetSettings.mass; }
  void setEnableLook(int value);
  bool getEnableLook() const { return firstPersonSettings.enableLook; }
  void setEnableMove(int value);
  bool getEnableMove() const { return firstPersonSettings.enableMove; }
  // Off while the mouse is locked releases it.
  void setMouseLock(int value);
  bool getMouseLock() const { return firstPersonSettings.mouseLock; }
  void setForceFullScreen(int value);
  bool getForceFullScreen() const { return firstPersonSettings.forceFullScreen; }
  void setMinTiltAngle(float value);
  float getMinTiltAngle() const { return firstPersonSettings.minTiltAngle; }
  void setMaxTiltAngle(float value);
  float getMaxTiltAngle() const { return firstPersonSettings.maxTiltAngle; }
  void setFollowMovingObjects(int value);
  bool getFollowMovingObjects() const { return firstPersonSettings.followMovingObjects; }
  void setKeysMode(const std::string& value);
  std::string getKeysMode() const { return firstPersonSettings.keysMode; }
  float getLockMessageTime() const { return lockMessageTime; }
  // The first-person settings; their angles and tilt limits also seed the
  // hover and follow kinds.
  const ZrvFirstPersonSettings& getFirstPersonSettings() const { return firstPersonSettings; }

  // The first-person controller's character, whatever the current kind.
  ZrvModel* getCharacterMesh() const;
  std::shared_ptr<ZrvModel> getCharacter() const;
  bool isCollidingWith(const std::string& objectName);
  // Move the first-person character; y is where the camera stands.
  void setX(float value);
  void setY(float value);
  void setZ(float value);
  // Moves the camera (the first-person kind's own moves when it is that
  // kind); a move off the float range leaves it where it is.
  void moveFarward(float distance);
  void moveBackward(float distance) { moveFarward(-distance); }
  void moveRight(float distance);
  void moveLeft(float distance) { moveRight(-distance); }
  void moveUp(float distance);
  void moveDown(float distance) { moveUp(-distance); }
  void rotateX(float angle);
  void rotateY(float angle);
  void rotateZ(float angle);
  // "GamePlayerNode" under the scene root, made on the first call.
  Ogre::SceneNode* getPlayerNode();
  Ogre::Camera* getCamera() const;
  Ogre::SceneNode* getCameraNode() const;

  // The live controllers of each kind (null while not made).
  ZrvFirstPersonController* getFirstPersonController() const { return firstPerson.get(); }
  ZrvHoverController* getHoverController() const { return hover.get(); }
  ZrvFollowController* getFollowController() const { return follow.get(); }
  ZrvLookAtController* getLookAtController() const { return lookAt.get(); }
  ZrvSpringController* getSpringController() const { return spring.get(); }

 private:
  void updateMouseLock(float deltaSeconds);
  bool isMouseLocked() const;
  void lockMouse();
  void cleanupPreviousController();
  void firstPersonUpdate(float deltaSeconds);
  void hoverUpdate(float deltaSeconds);
  void followUpdate(float deltaSeconds);
  void lookAtUpdate(float deltaSeconds);
  void springUpdate(float deltaSeconds);

  Zorvane3DEngine* engine;
  ZrvFullscreenManager* fullscreenManager;
  std::string name;
  std::string controllerType;
  ZrvTargetCameraSettings targetSettings;
  ZrvFirstPersonSettings firstPersonSettings;
  // Whether the lock is held is the mouse manager's to say: a kind's own
  // clear may release it behind this object's back.
  bool releasedByEscape = false;
  float lockMessageTime = 0.0f;
  std::unique_ptr<ZrvFirstPersonController> firstPerson;
  std::unique_ptr<ZrvHoverController> hover;
  std::unique_ptr<ZrvFollowController> follow;
  std::unique_ptr<ZrvLookAtController> lookAt;
  std::unique_ptr<ZrvSpringController> spring;
  std::string activeControllerType;
  Ogre::SceneNode* playerNode = nullptr;
};

}  // namespace Zorvane3D
