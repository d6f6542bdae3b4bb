#pragma once

#include "engine/camera/ZrvCameraControllerBase.h"
#include "engine/camera/ZrvFirstPersonSettings.h"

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
  // A move off the float range leaves the camera where it is.
  void moveFarward(float distance) override;
  void moveRight(float distance) override;
  void moveUp(float distance) override;
  bool isCollidingWith(const std::string& objectName) override;
  void resetToDefaults() override;
  // Places the camera on the character after physics.
  void onFrameRenderingEnd();

  void setPanAngle(float value) { settings.panAngle = value; }
  float getPanAngle() const { return settings.panAngle; }
  // Positive looks down.
  void setTiltAngle(float value) { settings.tiltAngle = value; }
  float getTiltAngle() const { return settings.tiltAngle; }
  void setWalkSpeed(float value) { settings.walkSpeed = value; }
  float getWalkSpeed() const { return settings.walkSpeed; }
  void setStrafeSpeed(float value) { settings.strafeSpeed = value; }
  float getStrafeSpeed() const { return settings.strafeSpeed; }
  void setJumpSpeed(float value) { settings.jumpSpeed = value; }
  float getJumpSpeed() const { return settings.jumpSpeed; }
  void setMinTiltAngle(float value) { settings.minTiltAngle = value; }
  float getMinTiltAngle() const { return settings.minTiltAngle; }
  void setMaxTiltAngle(float value) { settings.maxTiltAngle = value; }
  float getMaxTiltAngle() const { return settings.maxTiltAngle; }
  void setFlyMode(int value) { settings.flyMode = value != 0; }
  bool getFlyMode() const { return settings.flyMode; }
  void setEnableLook(int value) { settings.enableLook = value != 0; }
  bool getEnableLook() const { return settings.enableLook; }
  void setEnableMove(int value) { settings.enableMove = value != 0; }
  bool getEnableMove() const { return settings.enableMove; }
  // Stored for the owner; the controller does not act on them.
  void setMouseLock(int value) { settings.mouseLock = value != 0; }
  bool getMouseLock() const { return settings.mouseLock; }
  void setForceFullScreen(int value) { settings.forceFullScreen = value != 0; }
  bool getForceFullScreen() const { return settings.forceFullScreen; }

  // Changes that alter the character rebuild it while a game runs.
  void setCollision(int value);
  bool getCollision() const { return settings.collision; }
  // At least 1.
  void setCharacterHeight(float value);
  float getCharacterHeight() const { return settings.characterHeight; }
  void setCharacterWidth(float value);
  float getCharacterWidth() const { return settings.characterWidth; }
  void setCharacterDepth(float value);
  float getCharacterDepth() const { return settings.characterDepth; }
  // "box" or "Box" gives a box collider, any other text a capsule.
  void setCollisionShape(const std::string& value);
  std::string getCollisionShape() const { return settings.collisionShape; }
  void setStepHeight(float value);
  float getStepHeight() const { return settings.stepHeight; }
  void setPushForce(float value);
  float getPushForce() const { return settings.pushForce; }
  void setFollowMovingObjects(int value);
  bool getFollowMovingObjects() const { return settings.followMovingObjects; }
  // "Direction keys", "Wasd keys" or "Wasd + Direction keys"; any other
  // text moves nothing, though Space still jumps.
  void setKeysMode(const std::string& value) { settings.keysMode = value; }
  std::string getKeysMode() const { return settings.keysMode; }

  const ZrvFirstPersonSettings& getSettings() const { return settings; }
  // Every setting but the mouse-look angles, through the setters in an
  // order that builds a character at most once; the angles are the live
  // mouse look's, which an owner seeds on its own.
  void applySettings(const ZrvFirstPersonSettings& wanted);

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

  ZrvFirstPersonSettings settings;
  float lookSensitivity = 0.3f;
  Ogre::Vector3 forward = Ogre::Vector3::NEGATIVE_UNIT_Z;
  Ogre::Vector3 right = Ogre::Vector3::UNIT_X;
  Ogre::Vector3 up = Ogre::Vector3::UNIT_Y;
  std::shared_ptr<ZrvModel> character;
};

}  // namespace Zorvane3D
