#pragma once

#include "engine/models/ZrvModelBase.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class btRaycastVehicle;
struct lua_State;

namespace Zorvane3D {

namespace Bullet {
struct EntityCollisionListener;
}
class ZrvVehicleRaycaster;

// A drivable car made of its children: one child is the car body (the
// chassis), four are the wheels, picked by their index among the children
// sorted by xmlId. Switching collision on builds a Bullet ray-cast vehicle
// whose chassis box is sized from the car body; while the game runs the
// car body hangs under the scene root and the physics place it, the
// vehicle node and the wheels every frame. The vehicle's own entity stays
// hidden.
//
// Split by concern: ZrvVehicle.cpp (life cycle, build and tear-down,
// synchronisation), ZrvVehicleDriving.cpp (driving rule, transforms,
// multiplayer properties), ZrvVehicleLua.cpp (the Lua type).
class ZrvVehicle : public ZrvModelBase {
 public:
  static constexpr float kChassisMass = 1200.0f;
  static constexpr float kMaxSteering = 0.5235988f;

  ZrvVehicle();
  ~ZrvVehicle() override;

  static void initLua(lua_State* L);

  void init() override;
  void removeFromScene() override;
  void clear() override;
  void setX(float value) override;
  void setY(float value) override;
  void setZ(float value) override;
  float getX() override;
  float getY() override;
  float getZ() override;
  void setRotationX(float value) override;
  void setRotationY(float value) override;
  void setRotationZ(float value) override;
  // The car body follows the vehicle node rigidly through the smoothing.
  void applyRenderPose(const Ogre::Vector3& renderPosition, const Ogre::Quaternion& renderOrientation,
                       const Ogre::Vector3& positionOffset, const Ogre::Quaternion& rotationOffset) override;
  // Normalised; a quaternion without direction changes nothing.
  void setOrientation(float x, float y, float z, float w) override;
  using ZrvBase3D::setOrientation;
  void updateRotationFromEulers() override;
  void setMultiPlayerReceive(int value) override;
  std::vector<std::string> getMultiplayerProps() override;
  double getNumericProp(const std::string& name) override;
  void setNumericProp(const std::string& name, double value) override;
  void setCollision(int on) override;
  // The chassis is rebuilt only by collision: while it exists, these store
  // their value for the next build and never replace it with a body of the
  // vehicle's own mesh.
  void setScale(Ogre::Vector3 value) override;
  void setScaleX(float value) override;
  void setScaleY(float value) override;
  void setScaleZ(float value) override;
  void setStatic(int value) override;
  void setPolygonCollisionKeepingChassis(int on);
  bool isMesh() const override { return false; }
  bool isVehicle() const override { return true; }
  void syncSceneNodesFromPhysics() override;

  // Physics.
  void createVehiclePhysics();
  void destroyVehiclePhysics();
  void restoreCarBodyToVehicle();
  void syncRigidBodyFromNode();
  // The driving rule, once per frame of a running game.
  void onFrameUpdate(float frameTime);

  btRaycastVehicle* getRaycastVehicle() const { return raycastVehicle.get(); }
  // The car body while its node hangs under the scene root; null otherwise
  // or once it is gone.
  ZrvBase3D* getDetachedCarBody() const;
  // Wheel object i (front left, front right, rear left, rear right), null
  // where there is none or it is gone.
  ZrvBase3D* getWheelObject(int index) const;
  const Ogre::Vector3& getChassisOffset() const { return chassisOffset; }
  int getFrameListenerId() const { return frameListenerId; }

  int getCarBody() const { return carBody; }
  void setCarBody(int value) { carBody = value; }
  int getFrontLeftWheel() const { return frontLeftWheel; }
  void setFrontLeftWheel(int value) { frontLeftWheel = value; }
  int getFrontRightWheel() const { return frontRightWheel; }
  void setFrontRightWheel(int value) { frontRightWheel = value; }
  int getRearLeftWheel() const { return rearLeftWheel; }
  void setRearLeftWheel(int value) { rearLeftWheel = value; }
  int getRearRightWheel() const { return rearRightWheel; }
  void setRearRightWheel(int value) { rearRightWheel = value; }
  float getFrontLeftWheelRadius() const { return frontLeftWheelRadius; }
  void setFrontLeftWheelRadius(float value) { frontLeftWheelRadius = value; }
  float getFrontRightWheelRadius() const { return frontRightWheelRadius; }
  void setFrontRightWheelRadius(float value) { frontRightWheelRadius = value; }
  float getRearLeftWheelRadius() const { return rearLeftWheelRadius; }
  void setRearLeftWheelRadius(float value) { rearLeftWheelRadius = value; }
  float getRearRightWheelRadius() const { return rearRightWheelRadius; }
  void setRearRightWheelRadius(float value) { rearRightWheelRadius = value; }
  float getEngineForce() const { return engineForce; }
  void setEngineForce(float value) { engineForce = value; }
  float getBreakingForce() const { return breakingForce; }
  void setBreakingForce(float value) { breakingForce = value; }
  float getVehicleSteering() const { return vehicleSteering; }
  void setVehicleSteering(float value) { vehicleSteering = value; }
  float getEngineForceAmount() const { return engineForceAmount; }
  void setEngineForceAmount(float value) { engineForceAmount = value; }
  float getBreakForceAmount() const { return breakForceAmount; }
  void setBreakForceAmount(float value) { breakForceAmount = value; }
  float getHandBreakAmount() const { return handBreakAmount; }
  void setHandBreakAmount(float value) { handBreakAmount = value; }
  float getSteeringAmount() const { return steeringAmount; }
  void setSteeringAmount(float value) { steeringAmount = value; }
  float getTurningFrictionSlip() const { return turningFrictionSlip; }
  void setTurningFrictionSlip(float value) { turningFrictionSlip = value; }
  float getTurningSuspensionStiffness() const { return turningSuspensionStiffness; }
  void setTurningSuspensionStiffness(float value) { turningSuspensionStiffness = value; }
  float getTurningSuspensionDamping() const { return turningSuspensionDamping; }
  void setTurningSuspensionDamping(float value) { turningSuspensionDamping = value; }
  float getTurningSuspensionCompression() const { return turningSuspensionCompression; }
  void setTurningSuspensionCompression(float value) { turningSuspensionCompression = value; }
  float getTurningMaxSuspensionTravelCm() const { return turningMaxSuspensionTravelCm; }
  void setTurningMaxSuspensionTravelCm(float value) { turningMaxSuspensionTravelCm = value; }
  float getTurningMaxSuspensionForce() const { return turningMaxSuspensionForce; }
  void setTurningMaxSuspensionForce(float value) { turningMaxSuspensionForce = value; }
  float getWheelsDampingRelaxation() const { return wheelsDampingRelaxation; }
  void setWheelsDampingRelaxation(float value) { wheelsDampingRelaxation = value; }
  float getWheelsDampingCompression() const { return wheelsDampingCompression; }
  void setWheelsDampingCompression(float value) { wheelsDampingCompression = value; }
  float getWheelsSuspensionRestLength1() const { return wheelsSuspensionRestLength1; }
  void setWheelsSuspensionRestLength1(float value) { wheelsSuspensionRestLength1 = value; }
  float getWheelsRollInfluence() const { return wheelsRollInfluence; }
  void setWheelsRollInfluence(float value) { wheelsRollInfluence = value; }
  int getAutoKeys() const { return autoKeys; }
  void setAutoKeys(int value) { autoKeys = value; }
  // Any text; only the key sets' exact names drive.
  const std::string& getAutoKeysMode() const { return autoKeysMode; }
  void setAutoKeysMode(const std::string& mode) { autoKeysMode = mode; }

 private:
  // The other objects whose nodes hang directly under the vehicle node, by
  // ascending xmlId.
  std::vector<std::shared_ptr<ZrvBase3D>> sortedChildren() const;
  void logBuild(const std::string& message) const;
  void addWheels(const std::vector<std::shared_ptr<ZrvBase3D>>& children, void* tuning);
  void detachCarBody(const std::shared_ptr<ZrvBase3D>& body);
  // The vehicle node's coordinate `axis` set to `value`, the chassis moved
  // with it.
  void setNodeAxis(int axis, float value);
  // The coordinate as scripts see it, and setting it so.
  float readAxis(int axis);
  void placeAxis(int axis, float value);
  // One Euler angle stored and applied to node and chassis.
  void turnAxis(float& member, float value);
  // Runs a step of the base with the body slot empty.
  template <class Step>
  void withoutChassis(Step step) {
    btRigidBody* held = std::exchange(rigidBody, nullptr);
    step();
    rigidBody = held;
  }

  int carBody = 0;
  int frontLeftWheel = 1;
  int frontRightWheel = 2;
  int rearLeftWheel = 3;
  int rearRightWheel = 4;
  float frontLeftWheelRadius = 50.0f;
  float frontRightWheelRadius = 50.0f;
  float rearLeftWheelRadius = 50.0f;
  float rearRightWheelRadius = 50.0f;
  float engineForce = 0.0f;
  float breakingForce = 0.0f;
  float vehicleSteering = 0.0f;
  float engineForceAmount = 3500.0f;
  float breakForceAmount = 3500.0f;
  float handBreakAmount = 15000.0f;
  float steeringAmount = 0.05f;
  float turningFrictionSlip = 2.0f;
  float turningSuspensionStiffness = 100.0f;
  float turningSuspensionDamping = 0.85f;
  float turningSuspensionCompression = 0.83f;
  float turningMaxSuspensionTravelCm = 10.0f;
  float turningMaxSuspensionForce = 10000.0f;
  float wheelsDampingRelaxation = 4.5f;
  float wheelsDampingCompression = 4.5f;
  float wheelsSuspensionRestLength1 = 0.0f;
  float wheelsRollInfluence = 0.01f;
  int autoKeys = 0;
  std::string autoKeysMode = "Direction keys";
  // Weak: a script or live editing may remove a wheel or the car body while
  // the physics exist.
  std::array<std::weak_ptr<ZrvBase3D>, 4> wheelObjects;
  std::weak_ptr<ZrvBase3D> detachedCarBody;
  Ogre::SceneNode* carBodyFormerParent = nullptr;
  Ogre::Vector3 carBodySavedPosition = Ogre::Vector3::ZERO;
  Ogre::Quaternion carBodySavedOrientation = Ogre::Quaternion::IDENTITY;
  Ogre::Vector3 carBodySavedScale = Ogre::Vector3::UNIT_SCALE;
  Ogre::Vector3 chassisOffset = Ogre::Vector3::ZERO;
  // The chassis, also while a removal has taken it out of the body slot.
  btRigidBody* chassis = nullptr;
  std::unique_ptr<btRaycastVehicle> raycastVehicle;
  std::unique_ptr<ZrvVehicleRaycaster> raycaster;
  std::unique_ptr<Bullet::EntityCollisionListener> chassisListener;
  int frameListenerId = -1;
};

}  // namespace Zorvane3D
