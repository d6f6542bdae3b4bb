#pragma once

#include "engine/camera/ZrvLookAtController.h"

namespace Zorvane3D {

// Orbits the target on a sphere given by a distance, a pan and a tilt,
// easing toward newly set angles, and aims at it.
class ZrvHoverController : public ZrvLookAtController {
 public:
  explicit ZrvHoverController(std::string name = "hoverController");

  static void initLua(lua_State* L);

  void update(float deltaSeconds) override;
  void resetToDefaults() override;

  // Stored as given; the eased angles are left alone.
  void setDistance(float value) { distance = value; }
  float getDistance() const { return distance; }
  void setPanAngle(float value) { panAngle = value; }
  float getPanAngle() const { return panAngle; }
  void setTiltAngle(float value) { tiltAngle = value; }
  float getTiltAngle() const { return tiltAngle; }
  void setMinTiltAngle(float value) { minTiltAngle = value; }
  float getMinTiltAngle() const { return minTiltAngle; }
  void setMaxTiltAngle(float value) { maxTiltAngle = value; }
  float getMaxTiltAngle() const { return maxTiltAngle; }
  float getCurrentPanAngle() const { return currentPanAngle; }
  float getCurrentTiltAngle() const { return currentTiltAngle; }

 protected:
  void applyHoverDefaults();
  // One easing step of both angles toward the set ones. With `shortestPan`
  // the pan eases along the shorter way round.
  void easeAngles(bool shortestPan);

  float distance = 1000.0f;
  float panAngle = 0.0f;
  float tiltAngle = 20.0f;
  float minTiltAngle = -90.0f;
  float maxTiltAngle = 90.0f;
  float heightScale = 2.0f;
  float smoothing = 8.0f;
  float currentPanAngle = 0.0f;
  float currentTiltAngle = 20.0f;
};

}  // namespace Zorvane3D
