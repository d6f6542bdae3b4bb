/*
 * Keeps a directional light's shadow distance in step with the camera and carries it into shadow
 * requests. init subscribes to far-clip changes, addToScene places the light through the base
 * class, and the base calls back into setupDirectionalShadows when shadows are wanted. The
 * distance in force and the fraction it may come from are held separately: a fraction of 0 marks
 * the distance as absolute. clear and the destructor undo the subscription and the request.
 */
#include "engine/lighting/ZrvDirectionalLight.h"

#include "engine/app/ZrvEventManager.h"
#include "engine/app/ZrvFarClipChangedEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/DirectionalLightLua.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/lighting/ZrvShadowManager.h"

#include <OgreCamera.h>
#include <OgreLight.h>
#include <OgreSceneManager.h>

#include <cmath>

namespace Zorvane3D {

namespace {

constexpr float kFarClipFallback = 10000.0f;
// Exclusive: 999,999 is used as it stands, 1,000,000 already gives the fallback.
constexpr float kFarClipLimit = 1000000.0f;

}  // namespace

// With the other angles at 0, 45 degrees about X shines along (0, -0.707, 0.707), down and towards
// +Z.
ZrvDirectionalLight::ZrvDirectionalLight() {
  rotationX = 45.0f;
  specular = 0.3f;
  ambient = 1.0f;
}

// The shadow request was filed under this object's address, so it is withdrawn while that address
// still belongs to the light.
ZrvDirectionalLight::~ZrvDirectionalLight() {
  removeDebugListeners();
  removeFarClipListener();
  releaseShadows();
}

void ZrvDirectionalLight::init() {
  // Without a scene manager the light stays uninitialised, so a later addToScene tries again.
  if (initialized || !sceneManager) return;
  if (name.empty()) name = ZrvLightManager::getNextLightName("directionallight");
  if (farClipListenerId < 0) {
    // The listener holds a weak pointer, so it does not keep the light alive. The light must be
    // owned by a shared_ptr, or the pointer is empty and far-clip changes pass it by.
    std::weak_ptr<ZrvLightBase> weak = weak_from_this();
    farClipListenerId = ZrvEventManager::getInstance()->addEventListener(
        ZrvEventEnum::FarClipChanged,
        [weak](const std::shared_ptr<ZrvEvent>& event) {
          // The camera's own far clip counts, not the event's figure.
          if (!std::dynamic_pointer_cast<ZrvFarClipChangedEvent>(event)) return;
          if (const auto self = std::static_pointer_cast<ZrvDirectionalLight>(weak.lock())) {
            self->refreshShadowDistanceFromRatio(self->currentCameraFarClip());
          }
        },
        ZrvListenerMode::Always);
  }
  initialized = true;
}

void ZrvDirectionalLight::addToScene(Ogre::SceneNode* parent) {
  if (!initialized) init();
  if (!placeInScene(parent, false)) return;
  finishPlacing();
}

// The request goes before the OGRE light it was filed with is destroyed. The fraction and the
// angles are not touched here.
void ZrvDirectionalLight::clear() {
  removeDebugListeners();
  removeFarClipListener();
  releaseShadows();
  destroyLight();
  debugModel.reset();
}

void ZrvDirectionalLight::removeFarClipListener() {
  if (farClipListenerId < 0) return;
  ZrvEventManager::getInstance()->unregisterCallback(ZrvEventEnum::FarClipChanged, farClipListenerId);
  farClipListenerId = -1;
}

float ZrvDirectionalLight::defaultShadowDistance() const {
  return ZrvShadowManager::getInstance()->getShadowDistance();
}

// A refused request sets the distance to 0, which the base class reads as unset, so a later state
// update can try again with the default distance. A missing OGRE light or scene manager returns
// false and leaves the distance alone.
bool ZrvDirectionalLight::setupDirectionalShadows() {
  if (!light || !sceneManager) return false;
  TextureShadowRequest request;
  request.textureSize = ZrvShadowManager::getInstance()->getShadowTextureSize();
  request.farDistance = shadowDistance;
  request.focusedCamera = true;
  if (requestShadows(request)) return true;
  shadowDistance = 0.0f;
  return false;
}

// Must run before the caller sets the distance to 0, since at 0 it returns without releasing
// anything.
void ZrvDirectionalLight::cleanupPSSMShadows() {
  if (shadowDistance <= 0.0f) return;
  releaseShadows();
  if (light) light->setCastShadows(false);
}

// A light that already casts is left alone, so repeated calls do not file the request again.
void ZrvDirectionalLight::enableShadowsIfNeeded() {
  if (castShadows == 0 || !lightManager->isLightingActive() || !initialized) return;
  if (light && light->getCastShadows()) return;
  takeDefaultShadowDistanceIfUnset();
  setupDirectionalShadows();
}

void ZrvDirectionalLight::reconfigureShadows() {
  if (!initialized || !light || shadowDistance <= 0.0f) return;
  shadowDistance = shadowDistanceRatio > 0.0f ? shadowDistanceRatio * currentCameraFarClip()
                                              : ZrvShadowManager::getInstance()->getShadowDistance();
  // Filing the request again replaces the old one in place.
  setupDirectionalShadows();
}

void ZrvDirectionalLight::setShadowDistance(float distance) {
  // Not a finite number: ignored, as a shadow far distance it would break
  // the shadow camera.
  if (!std::isfinite(distance)) return;
  // At a far clip of 5000, 0.5 gives 2500 and 1.0 gives 5000, while 1.5 is an absolute 1.5 units.
  if (distance > 0.0f && distance <= 1.0f) {
    shadowDistanceRatio = distance;
    shadowDistance = distance * currentCameraFarClip();
  } else {
    shadowDistanceRatio = 0.0f;
    shadowDistance = distance;
  }
  // Before the OGRE light exists the value is just stored; configureShadows picks it up when the
  // light is placed.
  if (!light) return;
  if (lightManager->isLightingActive() && shadowDistance > 0.0f) {
    // Adjusts shadows already set up; it sets none up itself.
    if (hasShadowRequest()) {
      setupDirectionalShadows();
    } else {
      light->setCastShadows(true);
    }
    return;
  }
  releaseShadows();
  light->setCastShadows(false);
}

float ZrvDirectionalLight::currentCameraFarClip() const {
  const Ogre::Camera* camera = engine ? engine->getCamera() : nullptr;
  if (!camera) return kFarClipFallback;
  const float farClip = camera->getFarClipDistance();
  // A NaN fails both comparisons and also gives the fallback, as does 0, OGRE's figure for an
  // infinite far plane.
  return farClip > 0.0f && farClip < kFarClipLimit ? farClip : kFarClipFallback;
}

void ZrvDirectionalLight::refreshShadowDistanceFromRatio(float farClip) {
  if (shadowDistanceRatio <= 0.0f || farClip <= 0.0f) return;
  shadowDistance = shadowDistanceRatio * farClip;
  // A far-clip change refiles shadows that are already running but does not switch them on;
  // otherwise just the stored number changes.
  if (sceneManager && light && light->getCastShadows() && hasShadowRequest()) setupDirectionalShadows();
}

void ZrvDirectionalLight::registerByName(const std::string& lightName) {
  if (!lightName.empty()) lightManager->registerLightByName(ZrvLightKind::Directional, lightName, this);
}

void ZrvDirectionalLight::unregisterByName(const std::string& lightName) {
  if (!lightName.empty()) lightManager->unregisterLightByName(ZrvLightKind::Directional, lightName, this);
}

void ZrvDirectionalLight::createDebugModel() {
  if (gizmoEnabled != 0) createDebugModelHelper();
}

void ZrvDirectionalLight::initLua(lua_State* L) {
  using T = ZrvDirectionalLight;
  LuaClass<T> type(L, "ZrvDirectionalLight");
  // Made through make_shared so that weak_from_this works in the listeners.
  type.factories([] { return std::make_shared<T>(); }).bases<ZrvDirectionalLightBase, ZrvLightBase>();
  bindDirectionalPlacement(type);
  bindLightLook(type);
  type.property("shadowDistance", &T::getShadowDistance, &T::setShadowDistance);
  bindLightSwitches(type);
}

}  // namespace Zorvane3D
