/*
 * Turns a spot light's settings into an OGRE light, a shadow request and volumetric shafts. The
 * cone and range setters bring their value into range, push all properties to the OGRE light and
 * refresh the debug model. Shadows serve two users, the light's own shadow distance and the
 * shafts, and updateShadowRequest combines both into one request. Shafts are created by a deferred
 * action after the light is placed, so that step checks the light's state again.
 */
#include "engine/lighting/ZrvSpotLight.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/DirectionalLightLua.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/lighting/ZrvShadowManager.h"
#include "utils/core/ZrvAngles.h"

#include <OgreLight.h>
#include <OgreSceneManager.h>

#include <algorithm>
#include <cmath>

namespace Zorvane3D {

namespace {

constexpr float kMaxShadowDistance = 1000.0f;
constexpr int kShadowTextureSize = 1024;
constexpr float kShadowNearClip = 1.0f;

// 90 above 90, the value above 0, else 0 (NaN too).
float clampAngle(float value) {
  if (value > 90.0f) return 90.0f;
  return value > 0.0f ? value : 0.0f;
}

}  // namespace

ZrvSpotLight::ZrvSpotLight() {
  rotationX = 45.0f;
  ambient = 0.4f;
}

ZrvSpotLight::~ZrvSpotLight() {
  if (!Zorvane3DEngine::isShuttingDown()) {
    // An exception that left the destructor would end the program.
    try {
      destroyVolumetricLighting();
    } catch (...) {
      // The scene manager owns what is left.
    }
  }
  removeDebugListeners();
  releaseShadows();
}

void ZrvSpotLight::init() {
  if (initialized || !sceneManager) return;
  if (name.empty()) name = ZrvLightManager::getNextLightName("spotlight");
  initialized = true;
}

void ZrvSpotLight::addToScene(Ogre::SceneNode* parent) {
  if (!initialized) init();
  if (!placeInScene(parent, true)) return;
  finishPlacing();
  if (volumetricEnabled == 0) return;
  deferOnSelf([](ZrvSpotLight& self) {
    // Asked again because the light may have been cleared, switched off or given its shafts
    // between the deferral and this call.
    if (self.initialized && self.volumetricEnabled != 0 && self.addedToScene && !self.volumetricBillboards) {
      self.createVolumetricLighting();
    }
  });
}

// Takes a plain function pointer, so an action cannot capture `this` and reaches the light only
// through the locked pointer. A light not owned by a shared_ptr has an empty weak pointer, and its
// action is skipped.
void ZrvSpotLight::deferOnSelf(void (*action)(ZrvSpotLight&)) {
  if (!engine) return;
  // The light may be gone by the frame's end.
  std::weak_ptr<ZrvLightBase> weak = weak_from_this();
  engine->deferAction([weak, action] {
    if (const auto self = weak.lock()) action(static_cast<ZrvSpotLight&>(*self));
  });
}

void ZrvSpotLight::clear() {
  removeDebugListeners();
  if (!Zorvane3DEngine::isShuttingDown()) {
    try {
      destroyVolumetricLighting();
    } catch (...) {
      // Gone with the scene.
    }
  }
  shaftShadows = false;
  // Must come before destroyLight, because the filed request points to the OGRE light.
  releaseShadows();
  destroyLight();
  debugModel.reset();
  volumetricBillboards = nullptr;
  volumetricRecreatePending = false;
  volumetricRecreateScheduled = false;
}

void ZrvSpotLight::updateLightProperties() {
  if (!light) return;
  light->setDiffuseColour(color * diffuse * intensity);
  light->setSpecularColour(color * specular * intensity);
  light->setSpotlightRange(Ogre::Radian(innerAngle * kDegreesToRadians), Ogre::Radian(outerAngle * kDegreesToRadians),
                           1.0f);
  // With a range of 100 the reach is 500, the linear term 4.5 / 500 = 0.009 and the quadratic term
  // 75 / 250000 = 0.0003. At distance 100 that leaves 1 / (1 + 0.9 + 3), about a fifth of the
  // light. setRange keeps the range above 0, which these divisions need.
  const float reach = 5.0f * range;
  light->setAttenuation(reach, 1.0f, 4.5f / reach, 75.0f / (reach * reach));
}

void ZrvSpotLight::setInnerAngle(float value) {
  innerAngle = clampAngle(value);
  // The angle set last wins and pulls the other along: inner 60 with outer 45 makes both 60, and a
  // later outer of 30 makes both 30.
  if (innerAngle > outerAngle) outerAngle = innerAngle;
  updateLightProperties();
  updateDebugModel();
}

void ZrvSpotLight::setOuterAngle(float value) {
  outerAngle = clampAngle(value);
  if (innerAngle > outerAngle) innerAngle = outerAngle;
  updateLightProperties();
  updateDebugModel();
}

void ZrvSpotLight::setRange(float value) {
  // Written as "above 0" so that NaN falls back to 1 as well.
  range = value > 0.0f ? value : 1.0f;
  updateLightProperties();
  updateDebugModel();
}

void ZrvSpotLight::setIntensity(float value) {
  intensity = value > 0.0f ? value : 0.0f;
  updateLightProperties();
}

// A range of 300 gives 300, a range of 4000 gives 1000.
float ZrvSpotLight::defaultShadowDistance() const { return std::min(range, kMaxShadowDistance); }

bool ZrvSpotLight::updateShadowRequest() {
  if (!light) return false;
  // With a range of 300, shafts alone ask for a 512 texture and a far distance of 300. An own
  // distance of 500 on top raises that to 1024 and 500. With neither, the request is dropped and
  // casting goes off.
  const bool own = shadowDistance > 0.0f;
  if (!own && !shaftShadows) {
    releaseShadows();
    light->setCastShadows(false);
    return false;
  }
  TextureShadowRequest request;
  // The shafts ask for a small texture of their own and see themselves.
  request.textureSize = own ? kShadowTextureSize : kShadowTextureSize / 2;
  request.selfShadow = shaftShadows;
  request.farDistance = shaftShadows ? std::max(range, shadowDistance) : shadowDistance;
  request.nearClip = shaftShadows ? 8.0f : kShadowNearClip;
  request.farClip = request.farDistance;
  return requestShadows(request);
}

bool ZrvSpotLight::setupSpotLightShadows() {
  if (!light || !sceneManager) return false;
  if (updateShadowRequest()) return true;
  // Zero marks the shadows as not set up, so enableShadowsIfNeeded can try again later.
  shadowDistance = 0.0f;
  return false;
}

void ZrvSpotLight::cleanupShadows() {
  if (shadowDistance <= 0.0f || !sceneManager) return;
  // The shafts may still need the shadow texture.
  const float kept = shadowDistance;
  // Set to 0 only for the call, so that updateShadowRequest sees the shafts' needs alone; the
  // stored distance is then put back.
  shadowDistance = 0.0f;
  updateShadowRequest();
  shadowDistance = kept;
}

void ZrvSpotLight::enableShadowsIfNeeded() {
  // A distance above 0 means the set-up has been done or a distance was chosen, so the default is
  // not applied over it.
  if (castShadows == 0 || !lightManager->isLightingActive() || shadowDistance > 0.0f || !initialized) return;
  takeDefaultShadowDistanceIfUnset();
  setupSpotLightShadows();
}

void ZrvSpotLight::setShadowDistance(float distance) {
  shadowDistance = distance;
  // Without an OGRE light the distance is only stored.
  if (!light) return;
  if (lightManager->isLightingActive() && shadowDistance > 0.0f) {
    setupSpotLightShadows();
    return;
  }
  shadowDistance = std::max(shadowDistance, 0.0f);
  updateShadowRequest();
}

void ZrvSpotLight::updateLightState(bool active) {
  if (!initialized) return;
  // The shared light state is updated first, then the shafts are shown or hidden to match.
  ZrvDirectionalLightBase::updateLightState(active);
  updateVolumetricVisibility();
}

void ZrvSpotLight::registerByName(const std::string& lightName) {
  if (!lightName.empty()) lightManager->registerLightByName(ZrvLightKind::Spot, lightName, this);
}

void ZrvSpotLight::unregisterByName(const std::string& lightName) {
  if (!lightName.empty()) lightManager->unregisterLightByName(ZrvLightKind::Spot, lightName, this);
}

void ZrvSpotLight::createDebugModel() {
  if (gizmoEnabled != 0) createDebugModelHelper();
}

void ZrvSpotLight::initLua(lua_State* L) {
  using T = ZrvSpotLight;
  LuaClass<T> type(L, "ZrvSpotLight");
  // Lights made from Lua are owned by a shared_ptr, which deferOnSelf relies on.
  type.factories([] { return std::make_shared<T>(); }).bases<ZrvDirectionalLightBase, ZrvLightBase>();
  bindDirectionalPlacement(type);
  type.property("innerAngle", &T::getInnerAngle, &T::setInnerAngle)
      .property("outerAngle", &T::getOuterAngle, &T::setOuterAngle)
      .property("range", &T::getRange, &T::setRange)
      .property("intensity", &T::getIntensity, &T::setIntensity);
  bindLightLook(type);
  type.property("volumetricEnabled", &T::getVolumetricEnabled, &T::setVolumetricEnabled)
      .property("volumetricDensity", &T::getVolumetricDensity, &T::setVolumetricDensity)
      .property("volumetricQuality", &T::getVolumetricQuality, &T::setVolumetricQuality)
      .property("volumetricTexture", &T::getVolumetricTexture, &T::setVolumetricTexture)
      .property("volumetricNoiseEnabled", &T::getVolumetricNoiseEnabled, &T::setVolumetricNoiseEnabled)
      .property("volumetricNoiseScale", &T::getVolumetricNoiseScale, &T::setVolumetricNoiseScale)
      .property("volumetricNoiseSpeed", &T::getVolumetricNoiseSpeed, &T::setVolumetricNoiseSpeed)
      .property("volumetricAttenuation", &T::getVolumetricAttenuation, &T::setVolumetricAttenuation);
  bindLightSwitches(type);
}

}  // namespace Zorvane3D
