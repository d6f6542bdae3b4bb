#pragma once

#include "engine/camera/ZrvCameraControllerBase.h"

#include <OgreVector.h>

#include <memory>
#include <string>

namespace Zorvane3D {

class ZrvModel;

// Looking through the camera with the mouse and walking or flying with the
// keys. Without collision the camera node itself moves, passing through
// everything; with collision (while a game runs) an invisible model in
// character mode is the player's body, the keys steer it and the camera
// stands on it, raised by its capsule shift.
//
// The owner calls update before the physics step and onFrameRenderingEnd
// after it.
class ZrvFirstPersonController : public ZrvCameraControllerBase {
 public:
  explicit ZrvFirstPersonController(std::string name = "firstPersonController");
  ~ZrvFirstPersonController() override;

  static void initLua(lua_State* L);

  void update(float deltaSeconds) override;
  void clear() override;
  void moveFarward(float distance) override;
  void moveRight(float distance) override;
  void moveUp(float distance) override;
  bool isCollidingWith(const std::string& objectName) override;
  void resetToDefaults() override;
  // Places the camera on the character after physics.
  void onFrameRenderingEnd();

  void setPanAngle(float value) { panAngle = value; }
  float getPanAngle() const { return panAngle; }
  // Positive looks down.
  void setTiltAngle(float value) { tiltAngle = value; }
  float getTiltAngle() const { return tiltAngle; }
  void setWalkSpeed(float value) { walkSpeed = value; }
  float getWalkSpeed() const { return walkSpeed; }
  void setStrafeSpeed(float value) { strafeSpeed = value; }
  float getStrafeSpeed() const { return strafeSpeed; }
  void setJumpSpeed(float value) { jumpSpeed = value; }
  float getJumpSpeed() const { return jumpSpeed; }
  void setMinTiltAngle(float value) { minTiltAngle = value; }
  float getMinTiltAngle() const { return minTiltAngle; }
  void setMaxTiltAngle(float value) { maxTiltAngle = value; }
  float getMaxTiltAngle() const { return maxTiltAngle; }
  void setFlyMode(int value) { flyMode = value != 0; }
  bool getFlyMode() const { return flyMode; }
  void setEnableLook(int value) { enableLook = value != 0; }
  bool getEnableLook() const { return enableLook; }
  void setEnableMove(int value) { enableMove = value != 0; }
  bool getEnableMove() const { return enableMove; }
  // Stored for the owner; the controller does not act on them.
  void setMouseLock(int value) { mouseLock = value != 0; }
  bool getMouseLock() const { return mouseLock; }
  void setForceFullScreen(int value) { forceFullScreen = value != 0; }
  bool getForceFullScreen() const { return forceFullScreen; }

  // Changes that alter the character rebuild it while a game runs.
  void setCollision(int value);
  bool getCollision() const { return collision; }
  // At least 1.
  void setCharacterHeight(float value);
  float getCharacterHeight() const { return characterHeight; }
  void setCharacterWidth(float value);
  float getCharacterWidth() const { return characterWidth; }
  void setCharacterDepth(float value);
  float getCharacterDepth() const { return characterDepth; }
  // "box" or "Box" gives a box collider, any other text a capsule.
  void setCollisionShape(const std::string& value);
  std::string getCollisionShape() const { return collisionShape; }
  void setStepHeight(float value);
  float getStepHeight() const { return stepHeight; }
  void setPushForce(float value);
  float getPushForce() const { return pushForce; }
  void setFollowMovingObjects(int value);
  bool getFollowMovingObjects() const { return followMovingObjects; }
  // "Direction keys", "Wasd keys" or "Wasd + Direction keys"; any other
  // text moves nothing, though Space still jumps.
  void setKeysMode(const std::string& value) { keysMode = value; }
  std::string getKeysMode() const { return keysMode; }

  ZrvModel* getCharacterMesh() const { return character.get(); }
  std::shared_ptr<ZrvModel> getCharacter() const { return character; }
  // Drops the character and, with collision on in a running game, makes it
  // again where the camera stands.
  void setupCharacterMesh();
  void updateMovementVectors();
  const Ogre::Vector3& getForward() const { return forward; }
  const Ogre::Vector3& getRight() const { return right; }
  const Ogre::Vector3& getUp() const { return up; }

 private:
  struct Keys {
    bool forward = false;
    bool backward = false;
    bool left = false;
    bool right = false;
    bool jump = false;
  };
  void applyDefaults();
  bool isGameRunning() const;
  void mouseLook();
  Keys readKeys() const;
  void freeMove(const Keys& keys, float deltaSeconds);
  void characterStep(const Keys& keys);
  void placeCameraOnCharacter();
  // The vector as the camera moves along it: in fly mode as it is,
  // otherwise its level part at the same length.
  Ogre::Vector3 alongView(const Ogre::Vector3& direction) const;
  void rebuildCharacterWhileRunning();

  float panAngle = 0.0f;
  float tiltAngle = 0.0f;
  bool collision = false;
  float characterHeight = 40.0f;
  float characterWidth = 80.0f;
  float characterDepth = 80.0f;
  float stepHeight = 10.0f;
  float pushForce = 1.0f;
  std::string collisionShape = "capsule";
  float walkSpeed = 5.0f;
  float strafeSpeed = 5.0f;
  float jumpSpeed = 6.5f;
  bool flyMode = false;
  bool enableLook = true;
  bool enableMove = true;
  bool mouseLock = false;
  bool forceFullScreen = false;
  float minTiltAngle = -80.0f;
  float maxTiltAngle = 80.0f;
  bool followMovingObjects = true;
  std::string keysMode = "Wasd + Direction keys";
  float lookSensitivity = 0.3f;
  Ogre::Vector3 forward = Ogre::Vector3::NEGATIVE_UNIT_Z;
  Ogre::Vector3 right = Ogre::Vector3::UNIT_X;
  Ogre::Vector3 up = Ogre::Vector3::UNIT_Y;
  std::shared_ptr<ZrvModel> character;
};

}  // namespace Zorvane3D
