/*
 * Keeps a light's settings and carries them to one OGRE light and the scene node it hangs on. Most
 * setters store the value first and push it on if there is something to take it, so a light can be
 * set up before it enters the scene. The manager's entries go by the current name, so they are
 * taken out before that name or the OGRE light is given up. Teardown runs from the manager's
 * entries to the node, then the OGRE light, then the fields here.
 */
#include "engine/lighting/ZrvLightBase.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/ColorUtils.h"
#include "engine/lighting/LightListRefresh.h"
#include "engine/lighting/ZrvLightManager.h"

#include <OgreLight.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>

namespace Zorvane3D {

ZrvLightBase::ZrvLightBase() : engine(Zorvane3DEngine::getEngine()), lightManager(ZrvLightManager::getInstance()) {
  if (engine) {
    sceneManager = engine->getSceneManager();
    rootNode = engine->getRootSceneNode();
  }
}

ZrvLightBase::~ZrvLightBase() = default;

// The position is relative to the parent node. With no OGRE light no node is made, though init may
// already have run; a call on a light already in the scene changes nothing.
void ZrvLightBase::addToScene(Ogre::SceneNode* parent) {
  if (!initialized) init();
  if (addedToScene || !light) return;
  if (!parent) parent = rootNode;
  if (!parent) return;
  node = parent->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
  node->setPosition(x, y, z);
  node->attachObject(light);
  if (gizmoEnabled == 1) createDebugModel();
  addedToScene = true;
}

void ZrvLightBase::removeFromScene() {
  if (!addedToScene) return;
  removeDebugModel();
  if (!Zorvane3DEngine::isShuttingDown() && light && node) {
    try {
      node->detachObject(light);
      if (Ogre::SceneNode* parent = node->getParentSceneNode()) parent->removeChild(node);
      sceneManager->destroySceneNode(node);
    } catch (...) {
      // A half-torn scene is OGRE's to finish; the light forgets its node.
    }
  }
  // Reset even when OGRE threw or the engine is shutting down, so moveToPosition leaves the old
  // node alone and a second removal returns at once.
  node = nullptr;
  addedToScene = false;
}

void ZrvLightBase::clear() {
  removeFromScene();
  initialized = false;
  addedToScene = false;
  light = nullptr;
  node = nullptr;
}

void ZrvLightBase::setX(float value) {
  if (!std::isfinite(value)) return;
  x = value;
  moveToPosition();
}

void ZrvLightBase::setY(float value) {
  if (!std::isfinite(value)) return;
  y = value;
  moveToPosition();
}

void ZrvLightBase::setZ(float value) {
  if (!std::isfinite(value)) return;
  z = value;
  moveToPosition();
}

void ZrvLightBase::moveToPosition() {
  if (node) node->setPosition(x, y, z);
  updateDebugModel();
}

void ZrvLightBase::setGizmoEnabled(int value) {
  gizmoEnabled = value;
  // The rule of updateLightState: a hidden light stays dark.
  if (light && lightManager) light->setVisible(lightManager->isLightingActive() && visible == 1);
  if (!addedToScene) return;
  if (gizmoEnabled == 1) {
    createDebugModel();
  } else {
    removeDebugModel();
  }
}

// The change goes through the manager, which settles the whole lighting state and not just this
// OGRE light. Outside the scene the value is merely kept. Only 1 means visible: 2 hides the light
// just as 0 does.
void ZrvLightBase::setVisible(int value) {
  if (value == visible) return;
  visible = value;
  if (initialized && addedToScene && lightManager) lightManager->updateLightingState();
}

void ZrvLightBase::updateLightState(bool active) {
  if (initialized && light) light->setVisible(active && visible == 1);
}

void ZrvLightBase::updateLightProperties() {
  if (!light) return;
  light->setDiffuseColour(color * diffuse);
  light->setSpecularColour(color * specular);
}

void ZrvLightBase::setName(std::string value) {
  if (value == name) return;
  if (!name.empty() && light) unregisterFromManager();
  name = std::move(value);
  if (!name.empty() && light) registerWithManager();
}

void ZrvLightBase::registerWithManager() {
  // The mask must exist before the flag is set, because updateGlobalLightMask counts a name
  // without a mask as 0.
  lightManager->registerLight(name, light);
  lightManager->setLightEffectAllMaterials(name, effectAllMaterials != 0);
  registerByName(name);
}

void ZrvLightBase::unregisterFromManager() {
  // A later light of the same name holds the entries now: they stay its.
  if (lightManager->unregisterLight(name, light)) lightManager->setLightEffectAllMaterials(name, false);
  unregisterByName(name);
}

void ZrvLightBase::destroyLight() {
  Ogre::Light* own = light;
  if (own && !name.empty()) unregisterFromManager();
  removeFromScene();
  if (own && sceneManager && !Zorvane3DEngine::isShuttingDown()) {
    try {
      sceneManager->destroyLight(own);
      refreshLightsAffectingFrustum(*sceneManager, engine ? engine->getCamera() : nullptr);
    } catch (...) {
      // Already gone with its scene manager.
    }
  }
  // Qualified on purpose: a kind's clear calls destroyLight, so a virtual call here would recurse
  // without end.
  ZrvLightBase::clear();
}

void ZrvLightBase::setXmlId(int id) {
  xmlId = id;
  if (engine) xmlNode = engine->getXmlNodeById(id);
}

std::string ZrvLightBase::getColor() const { return ColorUtils::colorToString(color); }

void ZrvLightBase::setColor(const std::string& text) {
  color = ColorUtils::parseColor(text);
  updateLightProperties();
  updateDebugModel();
}

void ZrvLightBase::setColor(int packed) {
  color = ColorUtils::fromPacked(static_cast<std::uint32_t>(packed));
  updateLightProperties();
  updateDebugModel();
}

void ZrvLightBase::setDiffuse(float value) {
  diffuse = value;
  updateLightProperties();
}

void ZrvLightBase::setSpecular(float value) {
  specular = value;
  updateLightProperties();
}

void ZrvLightBase::setAmbient(float value) {
  // std::clamp would hand NaN back unchanged, so it is stopped first; infinities do clamp, to 0 or
  // 1.
  if (std::isnan(value)) return;
  ambient = std::clamp(value, 0.0f, 1.0f);
  if (!initialized) bakeAmbient = ambient;
}

std::string ZrvLightBase::getAmbientColor() const { return ColorUtils::colorToString(ambientColor); }

void ZrvLightBase::setAmbientColor(const std::string& text) { ambientColor = ColorUtils::parseColor(text); }

Ogre::ColourValue ZrvLightBase::getBakeAmbientContribution() const {
  // The initial -1 means no factor was captured. Captured values are clamped to 0 or more, so a
  // captured 0 gives black and is not mistaken for "none".
  return ambientColor * (bakeAmbient >= 0.0f ? bakeAmbient : 1.0f);
}

void ZrvLightBase::setCastShadows(int value) {
  if (value == castShadows) return;
  castShadows = value;
  if (initialized && lightManager) lightManager->updateLightingState();
}

void ZrvLightBase::setEffectAllMaterials(int value) {
  if (value == effectAllMaterials) return;
  effectAllMaterials = value;
  // An unnamed light only keeps the flag; registerWithManager hands it over once the light has a
  // name and an OGRE light.
  if (!lightManager || name.empty()) return;
  lightManager->setLightEffectAllMaterials(name, value != 0);
  lightManager->updateLightingState();
}

}  // namespace Zorvane3D
