#pragma once

#include "engine/camera/ZrvLookAtController.h"

namespace Zorvane3D {

// Pulls the camera toward a point fixed in the target's horizontal frame
// with a damped spring, integrated in sub-steps of 1/60 s, so the camera
// lags, overshoots a little and settles.
class ZrvSpringController : public ZrvLookAtController {
 public:
  // World units per 1/60 s: the largest speed kept between frames.
  static constexpr float MAX_VELOCITY_LIMIT = 5000.0f;

  explicit ZrvSpringController(std::string name = "springController");

  static void initLua(lua_State* L);

  void update(float deltaSeconds) override;
  void resetToDefaults() override;
  // Puts the camera at rest at once, aimed at the target.
  void initializeCameraPosition();

  void setRelativeX(float value) { relativeX = value; }
  float getRelativeX() const { return relativeX; }
  void setRelativeY(float value) { relativeY = value; }
  float getRelativeY() const { return relativeY; }
  void setRelativeZ(float value) { relativeZ = value; }
  float getRelativeZ() const { return relativeZ; }
  // Into [0.01, 100]; NaN becomes 0.01.
  void setStiffness(float value);
  float getStiffness() const { return stiffness; }
  void setDamping(float value);
  float getDamping() const { return damping; }
  // Into [0.1, 1000]; NaN becomes 0.1.
  void setMass(float value);
  float getMass() const { return mass; }
  void setAutoInitCameraPosition(int value) { autoInitCameraPosition = value != 0; }
  bool getAutoInitCameraPosition() const { return autoInitCameraPosition; }
  const Ogre::Vector3& getVelocity() const { return velocity; }
  void setVelocity(const Ogre::Vector3& value) { velocity = value; }

 private:
  void applySpringDefaults();
  Ogre::Vector3 restPosition(Ogre::SceneNode* target, const Ogre::Vector3& targetPosition) const;

  float relativeX = 0.0f;
  float relativeY = 500.0f;
  float relativeZ = -1000.0f;
  float stiffness = 1.0f;
  float damping = 4.0f;
  float mass = 40.0f;
  Ogre::Vector3 velocity = Ogre::Vector3::ZERO;
  bool initialised = false;
  bool autoInitCameraPosition = false;
};

}  // namespace Zorvane3D
