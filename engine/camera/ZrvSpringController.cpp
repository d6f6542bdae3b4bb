/*
 * Drives the camera by a damped spring whose rest point is the target's position plus a scaled
 * offset. Between updates the motion itself lives on in the velocity; the position is read back
 * from the camera node, so a camera moved from elsewhere is pulled from its new place.
 * initializeCameraPosition skips the motion and places the camera directly, which update does at
 * most once per reset when automatic placement is on.
 */
#include "engine/camera/ZrvSpringController.h"

#include "engine/camera/CameraControllerLuaMembers.h"

#include <OgreSceneNode.h>

#include <algorithm>

namespace Zorvane3D {

namespace {

constexpr float kMaxSubSteps = 20.0f;
// A right angle less 0.1: the camera never looks straight up or down.
constexpr float kPitchLimit = 1.4707963f;

// Above `high` gives `high`; not above `low` (NaN included) gives `low`.
float limited(float value, float low, float high) {
  if (value > high) return high;
  return value > low ? value : low;
}

}  // namespace

ZrvSpringController::ZrvSpringController(std::string name) : ZrvLookAtController(std::move(name)) {
  applySpringDefaults();
}

void ZrvSpringController::initLua(lua_State* L) {
  using C = ZrvSpringController;
  LuaClass<C> type(L, "ZrvSpringController");
  bindNamedFactories(type);
  type.bases<ZrvLookAtController, ZrvCameraControllerBase>();
  bindCameraControllerMembers(type);
  type.property("lookAtObject", &C::getLookAtObject, &C::setLookAtObject)
      .property("relativeX", &C::getRelativeX, &C::setRelativeX)
      .property("relativeY", &C::getRelativeY, &C::setRelativeY)
      .property("relativeZ", &C::getRelativeZ, &C::setRelativeZ)
      .property("stiffness", &C::getStiffness, &C::setStiffness)
      .property("damping", &C::getDamping, &C::setDamping)
      .property("mass", &C::getMass, &C::setMass)
;
  bindFlag<C, &C::getAutoInitCameraPosition, &C::setAutoInitCameraPosition>(type, "autoInitCameraPosition");
}

void ZrvSpringController::applySpringDefaults() {
  relativeX = 0.0f;
  relativeY = 500.0f;
  relativeZ = -1000.0f;
  stiffness = 1.0f;
  damping = 4.0f;
  mass = 40.0f;
  velocity = Ogre::Vector3::ZERO;
  // A reset arms the automatic placement again but also switches it off, so it takes a new
  // setAutoInitCameraPosition to use it.
  initialised = false;
  autoInitCameraPosition = false;
}

void ZrvSpringController::resetToDefaults() {
  ZrvLookAtController::resetToDefaults();
  applySpringDefaults();
}

void ZrvSpringController::setStiffness(float value) { stiffness = limited(value, 0.01f, 100.0f); }

void ZrvSpringController::setDamping(float value) { damping = limited(value, 0.01f, 100.0f); }

// update divides by the mass, which is why the lower bound is above zero.
void ZrvSpringController::setMass(float value) { mass = limited(value, 0.1f, 1000.0f); }

Ogre::Vector3 ZrvSpringController::restPosition(Ogre::SceneNode* target, const Ogre::Vector3& t) const {
  const Ogre::Vector3& scale = target->_getDerivedScale();
  // A scale of 2 turns the default offset (0, 500, -1000) into (0, 1000, -2000). An axis scaled to
  // 0 counts as 1, so the offset does not collapse onto the target.
  const auto scaled = [](float offset, float factor) { return offset * (factor == 0.0f ? 1.0f : factor); };
  const Ogre::Vector3 r(scaled(relativeX, scale.x), scaled(relativeY, scale.y), scaled(relativeZ, scale.z));
  return t + getTargetFrameOffset(*target, r);
}

void ZrvSpringController::initializeCameraPosition() {
  Ogre::SceneNode* camera = getCameraNode();
  if (!camera || lookAtObject.empty()) return;
  Ogre::SceneNode* target = getTargetSceneNode();
  if (!target) return;
  const Ogre::Vector3 t = getTargetPosition();
  camera->setPosition(restPosition(target, t));
  aimCameraAt(t, Ogre::Math::HALF_PI);
  // Leftover speed would carry the camera off the rest point on the next update.
  velocity = Ogre::Vector3::ZERO;
}

void ZrvSpringController::update(float deltaSeconds) {
  Ogre::SceneNode* camera = getCameraNode();
  if (!camera || lookAtObject.empty()) return;
  if (!initialised && autoInitCameraPosition) {
    // Tried once, found or not, until the next reset.
    initializeCameraPosition();
    initialised = true;
    return;
  }
  // A target at the origin is still a target.
  Ogre::SceneNode* target = getTargetSceneNode();
  if (!target) return;
  const Ogre::Vector3 t = getTargetPosition();
  const Ogre::Vector3 rest = restPosition(target, t);
  Ogre::Vector3 p = camera->getPosition();
  Ogre::Vector3 v = velocity;
  // Frames of 1/60 s; time beyond 20 of them is dropped.
  for (float remaining = std::min(deltaSeconds * 60.0f, kMaxSubSteps); remaining > 0.0f; remaining -= 1.0f) {
    // The last step may be partial: 0.02 s makes 1.2 frames, stepped as 1 and then 0.2.
    const float h = std::min(remaining, 1.0f);
    // With the defaults, no velocity and the camera 2000 units out, a is -2000 / 40 = -50, so the
    // first full step moves it to 1950. The velocity is advanced first and the position uses the
    // new one.
    const Ogre::Vector3 a = (-stiffness * (p - rest) - damping * v) / mass;
    v += a * h;
    p += v * h;
  }
  if (v.length() > MAX_VELOCITY_LIMIT) v = v.normalisedCopy() * MAX_VELOCITY_LIMIT;
  velocity = v;
  camera->setPosition(p);
  aimCameraAt(t, kPitchLimit);
}

}  // namespace Zorvane3D
