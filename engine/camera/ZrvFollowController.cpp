#include "engine/camera/ZrvFollowController.h"

#include "engine/camera/CameraControllerLuaMembers.h"
#include "engine/scene/ZrvBase3D.h"
#include "utils/core/ZrvAngles.h"

#include <OgreSceneNode.h>

#include <cmath>

namespace Zorvane3D {

ZrvFollowController::ZrvFollowController(std::string name) : ZrvHoverController(std::move(name)) {
  applyFollowDefaults();
}

void ZrvFollowController::initLua(lua_State* L) {
  using C = ZrvFollowController;
  LuaClass<C> type(L, "ZrvFollowController");
  bindNamedFactories(type);
  type.bases<ZrvHoverController, ZrvLookAtController, ZrvCameraControllerBase>();
  bindCameraControllerMembers(type);
  bindOrbitMembers(type);
}

void ZrvFollowController::applyFollowDefaults() {
  // The eased tilt keeps the hover's 20, so a new follow camera rises to 45.
  distance = 700.0f;
  tiltAngle = 45.0f;
}

void ZrvFollowController::resetToDefaults() {
  ZrvHoverController::resetToDefaults();
  applyFollowDefaults();
}

void ZrvFollowController::update(float deltaSeconds) {
  Ogre::SceneNode* camera = getCameraNode();
  if (!camera) return;
  if (lookAtObject.empty()) {
    ZrvHoverController::update(deltaSeconds);
    return;
  }
  Ogre::SceneNode* node = getTargetSceneNode();
  if (!node) {
    panAngle = -180.0f;
    return;
  }
  // The orbit below puts the camera opposite (sin pan, cos pan): the pan is
  // the target's walking direction as the camera node's space holds it.
  const Ogre::Vector3 heading = getTargetFrameOffset(*node, Ogre::Vector3::UNIT_Z);
  panAngle = std::atan2(heading.x, heading.z) * kRadiansToDegrees;
  const Ogre::Vector3 target = getTargetPosition();
  // The pan jumps by 360 where the heading crosses +-180 (0 under the
  // mirror): ease the shorter way.
  easeAngles(true);
  const float p = static_cast<float>(currentPanAngle * kDegreesToRadiansDouble);
  const float t = static_cast<float>(currentTiltAngle * kDegreesToRadiansDouble);
  camera->setPosition(target + Ogre::Vector3(-distance * std::sin(p) * std::cos(t),
                                             distance * std::sin(t) * heightScale,
                                             -distance * std::cos(p) * std::cos(t)));
  aimCameraAt(target, Ogre::Math::HALF_PI);
}

}  // namespace Zorvane3D
