#include "engine/camera/ZrvHoverController.h"

#include "engine/camera/CameraControllerLuaMembers.h"
#include "utils/core/ZrvAngles.h"

#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>

namespace Zorvane3D {

namespace {

// Closes 1/(1 + smoothing) of the gap and snaps once within 0.01 degrees.
float eased(float current, float gap, float goal, float smoothing) {
  current += gap / (1.0f + smoothing);
  return std::abs(goal - current) < 0.01f ? goal : current;
}

}  // namespace

ZrvHoverController::ZrvHoverController(std::string name) : ZrvLookAtController(std::move(name)) {
  applyHoverDefaults();
}

void ZrvHoverController::initLua(lua_State* L) {
  using C = ZrvHoverController;
  LuaClass<C> type(L, "ZrvHoverController");
  bindNamedFactories(type);
  type.bases<ZrvLookAtController, ZrvCameraControllerBase>();
  bindCameraControllerMembers(type);
  bindOrbitMembers(type);
}

void ZrvHoverController::applyHoverDefaults() {
  distance = 1000.0f;
  // Under the flip the orbit starts on the other side, facing the same way.
  panAngle = getEnableZAxisFlip() ? 180.0f : 0.0f;
  tiltAngle = 20.0f;
  minTiltAngle = -90.0f;
  maxTiltAngle = 90.0f;
  heightScale = 2.0f;
  smoothing = 8.0f;
  currentPanAngle = panAngle;
  currentTiltAngle = 20.0f;
}

void ZrvHoverController::resetToDefaults() {
  ZrvLookAtController::resetToDefaults();
  applyHoverDefaults();
}

void ZrvHoverController::easeAngles(bool shortestPan) {
  const float tilt = std::max(std::min(tiltAngle, maxTiltAngle), minTiltAngle);
  currentTiltAngle = eased(currentTiltAngle, tilt - currentTiltAngle, tilt, smoothing);
  float panGap = panAngle - currentPanAngle;
  if (shortestPan) panGap = std::remainder(panGap, 360.0f);
  // Along the shorter way the goal is the set pan moved next to the current one.
  const float panGoal = currentPanAngle + panGap;
  currentPanAngle = eased(currentPanAngle, panGap, panGoal, smoothing);
}

void ZrvHoverController::update(float /*deltaSeconds*/) {
  Ogre::SceneNode* camera = getCameraNode();
  if (!camera || lookAtObject.empty()) return;
  // A target at the origin is still a target.
  if (!getTargetSceneNode()) return;
  const Ogre::Vector3 target = getTargetPosition();
  easeAngles(false);
  const float p = static_cast<float>(currentPanAngle * kDegreesToRadiansDouble);
  const float t = static_cast<float>(currentTiltAngle * kDegreesToRadiansDouble);
  camera->setPosition(target + Ogre::Vector3(distance * std::sin(p) * std::cos(t), distance * std::sin(t) * heightScale,
                                             distance * std::cos(p) * std::cos(t)));
  aimCameraAt(target, Ogre::Math::HALF_PI);
}

}  // namespace Zorvane3D
