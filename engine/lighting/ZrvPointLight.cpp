// The point light: its OGRE light, the custom lighting of the shader stage
// and the shadow decision with its cube shadow mapper.
#include "engine/lighting/ZrvPointLight.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/lighting/ZrvPointLightShadowMapper.h"
#include "engine/primitives/ZrvSphere.h"
#include "engine/shaders/RTShaderPointLightShadow.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreLight.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreShaderGenerator.h>

#include <algorithm>
#include <exception>

namespace Zorvane3D {

namespace {

// Makes the shader generator build the default scheme's shaders again, which is needed once the
// lights or shadow maps they were generated for have changed. Without a generator it does nothing.
void invalidateShaderScheme() {
  if (auto* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr()) {
    generator->invalidateScheme(Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME);
  }
}

// Positive, or 1 (also for NaN).
float positiveOrOne(float value) { return value > 0.0f ? value : 1.0f; }

}  // namespace

ZrvPointLight::ZrvPointLight() {
  // A point light adds no ambient light of its own.
  setAmbient(0.0f);
}

// The shader stage was given a raw pointer to this light, so the light is taken off its list in
// either case, even when the engine is no longer the one it belonged to.
ZrvPointLight::~ZrvPointLight() {
  // A light the engine outlived has nothing of OGRE's left to release.
  if (Zorvane3DEngine::getEngine() == engine) {
    removeDebugModel();
    deleteShadowMapper();
    if (cameraFollowListenerId != -1) removeListener(cameraFollowListenerId, ZrvEventEnum::FrameRenderingQueued);
    initialized = false;
    destroyLight();
  }
  RTShaderPointLightShadow::removeActivePointLight(this);
}

// Without a scene manager the light stays uninitialized, and addToScene tries again later. A
// second call does nothing.
void ZrvPointLight::init() {
  if (initialized || !sceneManager) return;
  if (name.empty()) name = ZrvLightManager::getNextLightName("pointlight");
  initialized = true;
}

// Returns without a change if the light is already in the scene or there is neither a parent nor a
// root node. The manager is told of the light before shadows are configured, because wantsShadows
// may ask it about this light by name.
void ZrvPointLight::addToScene(Ogre::SceneNode* parent) {
  if (!initialized) init();
  if (addedToScene || !sceneManager) return;
  if (!parent) parent = rootNode;
  if (!parent) return;
  node = parent->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
  node->setPosition(x, y, z);
  if (!light) {
    // Unnamed: two lights of one name are the game's to tell apart, not
    // OGRE's to refuse.
    light = sceneManager->createLight();
    light->setType(Ogre::Light::LT_POINT);
    light->setCastShadows(false);
  }
  node->attachObject(light);
  updateLightProperties();
  registerWithManager();
  // Both branches leave the OGRE light hidden; registerForCustomLighting does it in the first.
  if (lightManager->isLightingActive()) {
    registerForCustomLighting();
  } else {
    light->setVisible(false);
  }
  configureShadows();
  // setGizmoEnabled leaves the sphere alone until the light is in the scene, so a gizmo asked for
  // earlier gets its sphere here.
  if (gizmoEnabled == 1) createDebugModel();
  addedToScene = true;
}

// Whatever refers back to the light goes first: the sphere with its listeners, the shadow
// registration, the shader stage entry and the camera listener. updateLightState returns at once
// when initialized is false, which keeps destroyLight from reviving any of it.
void ZrvPointLight::clear() {
  removeDebugModel();
  deleteShadowMapper();
  RTShaderPointLightShadow::removeActivePointLight(this);
  if (cameraFollowListenerId != -1) removeListener(cameraFollowListenerId, ZrvEventEnum::FrameRenderingQueued);
  // Leaving the manager refreshes every light's state: this one must not
  // take its lighting and shadows back on the way out.
  initialized = false;
  destroyLight();
}

// The light is unregistered while the mapper still exists, and the mapper is released last, even
// if one of the calls throws.
void ZrvPointLight::deleteShadowMapper() {
  if (!shadowMapper) return;
  try {
    lightManager->unregisterPointLight(this);
    invalidateShaderScheme();
  } catch (...) {
    // The mapper goes all the same.
  }
  shadowMapper.reset();
}

// Can be called repeatedly: the shaders are invalidated only when one of the two calls reports
// something new.
void ZrvPointLight::registerForCustomLighting() {
  if (light) light->setVisible(false);
  const bool added = RTShaderPointLightShadow::addActivePointLight(this);
  const bool templated = RTShaderPointLightShadow::ensureTemplateInScheme();
  if (added || templated) invalidateShaderScheme();
}

void ZrvPointLight::unregisterFromCustomLighting() { RTShaderPointLightShadow::removeActivePointLight(this); }

void ZrvPointLight::setVisible(int value) { ZrvLightBase::setVisible(value); }

void ZrvPointLight::updateLightProperties() {
  if (!light) return;
  ZrvLightBase::updateLightProperties();
  // The default fallOff of 300 gives a range of 3000. The three factors make the attenuation 1 /
  // (1 + d / range) squared, so a quarter is left at distance 3000. The divisions rely on
  // setFallOff keeping the value above 0.
  const float range = 10.0f * fallOff;
  light->setAttenuation(range, 1.0f, 2.0f / range, 1.0f / (range * range));
}

void ZrvPointLight::setRadius(float value) {
  radius = positiveOrOne(value);
  updateLightProperties();
  updateDebugModel();
}

// The sphere shows fallOff, so its size changes here and not in setRadius.
void ZrvPointLight::setFallOff(float value) {
  fallOff = positiveOrOne(value);
  updateLightProperties();
  if (debugModel) debugModel->setRadius(fallOff);
}

void ZrvPointLight::registerByName(const std::string& lightName) {
  if (!lightName.empty()) lightManager->registerLightByName(ZrvLightKind::Point, lightName, this);
}

void ZrvPointLight::unregisterByName(const std::string& lightName) {
  if (!lightName.empty()) lightManager->unregisterLightByName(ZrvLightKind::Point, lightName, this);
}

// ---- Shadows ----

bool ZrvPointLight::wantsShadows() const {
  // Mode 0 is off and mode 1 is on; any other value leaves the choice to the manager. None of them
  // gives shadows while lighting is inactive.
  if (castShadows == 0 || !lightManager->isLightingActive()) return false;
  return castShadows == 1 || lightManager->lightNeedsShadows(name);
}

// Setting the distance first matters: a failed setup leaves it at 0, and setupShadowMapper would
// return early on that. The defaults 250 and 300 give 300.
void ZrvPointLight::switchShadowsOn() {
  shadowDistance = std::max(radius, fallOff);
  setupShadowMapper();
}

void ZrvPointLight::configureShadows() {
  if (wantsShadows()) switchShadowsOn();
}

// Any mode but 0 is enough here; unlike wantsShadows, this does not ask the manager whether the
// light needs shadows.
void ZrvPointLight::enableShadowsIfNeeded() {
  if (lightManager->isLightingActive() && !shadowMapper && initialized && castShadows != 0) switchShadowsOn();
}

void ZrvPointLight::updateLightState(bool active) {
  if (!initialized) return;
  if (light) light->setVisible(false);
  if (!active) {
    RTShaderPointLightShadow::removeActivePointLight(this);
    cleanupShadowMapper();
    return;
  }
  registerForCustomLighting();
  // An existing mapper is kept, so repeated state updates do not build the cube map again.
  if (wantsShadows()) {
    if (!shadowMapper) switchShadowsOn();
  } else {
    cleanupShadowMapper();
  }
}

float ZrvPointLight::getShadowRange() const {
  // -1 stands for "as far as the light reaches".
  return shadowDistance == -1.0f ? std::max(radius, fallOff) : shadowDistance;
}

bool ZrvPointLight::hasShadows() const { return (shadowDistance > 0.0f || shadowDistance == -1.0f) && shadowMapper; }

void ZrvPointLight::updateShadows() {
  // The derived position is the node's place in the world, which differs from x, y and z under a
  // moved parent or while following the camera.
  if (hasShadows() && node) shadowMapper->update(node->_getDerivedPosition(), getShadowRange());
}

void ZrvPointLight::setShadowMapSize(int value) {
  shadowMapSize = value > 0 ? value : kDefaultShadowMapSize;
  // Without a mapper, or with lighting inactive, the size is only stored for the next setup.
  if (shadowMapper && lightManager->isLightingActive()) {
    shadowMapper.reset();
    setupShadowMapper();
  }
}

void ZrvPointLight::setupShadowMapper() {
  if (!(shadowDistance > 0.0f || shadowDistance == -1.0f) || !sceneManager) return;
  registerForCustomLighting();
  // An unnamed light still needs an id of its own for the mapper.
  const std::string lightId = name.empty() ? "PointLight_" + Zorvane3DUtils::getNextIdStr() : name;
  shadowMapper.reset();
  shadowMapper = std::make_unique<ZrvPointLightShadowMapper>();
  try {
    shadowMapper->setup(sceneManager, lightId, shadowMapSize, this);
  } catch (const std::exception& error) {
    ZrvLog::error("ZrvPointLight::setupShadowMapper", error.what());
  } catch (...) {
    ZrvLog::unknownError("ZrvPointLight::setupShadowMapper");
  }
  // A setup that threw and one that quietly stayed incomplete are treated alike; only a complete
  // mapper is registered with the manager.
  if (shadowMapper->isComplete()) {
    lightManager->registerPointLight(this);
    invalidateShaderScheme();
    return;
  }
  // The light shines on without shadows.
  shadowMapper.reset();
  shadowDistance = 0.0f;
}

void ZrvPointLight::cleanupShadowMapper() { deleteShadowMapper(); }

}  // namespace Zorvane3D
