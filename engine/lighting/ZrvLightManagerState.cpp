// The scene's lighting state: whether lights shine, the lights that light
// every material, and the pass that pushes a change to lights, materials,
// objects and the scene's ambient colour.
#include "engine/lighting/ZrvLightManager.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/MaterialResources.h"
#include "engine/lighting/ZrvLightBase.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>

namespace Zorvane3D {

// Lights shine while the engine runs, or outside a run when showLights is on. Without an engine
// the answer is false.
bool ZrvLightManager::isLightingActive() const {
  const Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  return engine && (engine->isRunning() || engine->showLights);
}

// Stricter than isLightingActive: a running scene whose lights are all hidden gives false here,
// and updateLightingState then falls back to white ambient.
bool ZrvLightManager::hasAnyVisibleLight() const {
  if (!isLightingActive()) return false;
  for (const LightObjects& registry : lightsByKind) {
    for (const auto& [name, light] : registry) {
      if (light && light->getVisible() == 1) return true;
    }
  }
  return false;
}

bool ZrvLightManager::getLightEffectAllMaterials(const std::string& name) const {
  return effectAllMaterialLights.count(name) != 0;
}

void ZrvLightManager::setLightEffectAllMaterials(const std::string& name, bool enabled) {
  if (name.empty()) return;
  // Read before the set changes, since the comparison at the end needs the old membership.
  const bool was = getLightEffectAllMaterials(name);
  if (enabled) {
    effectAllMaterialLights.insert(name);
  } else {
    effectAllMaterialLights.erase(name);
  }
  // Must come before updateLightingState, which reads globalLightMask when it goes through the
  // objects.
  updateGlobalLightMask();
  // While clearing, the lights leaving are no news.
  if (was != enabled && !clearing) updateLightingState();
}

// The object's mask depends on applyMask, but a clone is synced with its source material either
// way.
void ZrvLightManager::updateLightPickerMaterial(ZrvBase3D* object, const std::string& material, bool applyMask) {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  MaterialManager* materials = engine ? engine->getMaterialManager().get() : nullptr;
  if (!object || !materials) return;
  if (applyMask) object->applyMaterialLightMask(material);
  if (!object->getClonedMaterialName().empty()) materials->syncCloneLighting(material, object->getClonedMaterialName());
}

// Lights or unlights a material that has no picker. The processed set is shared by one whole pass
// over the objects, so a material used by many is handled once, while an object's own clone is
// handled with that object.
void ZrvLightManager::updateGlobalLightMaterial(ZrvBase3D* object, const std::string& material, bool active,
                                                bool hasGlobalLights, std::unordered_set<std::string>& processed) {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  MaterialManager* materials = engine ? engine->getMaterialManager().get() : nullptr;
  if (!object || !materials) return;
  std::vector<std::string> names;
  // The insert succeeds only for the first object with this material; a second one adds just its
  // clone, or nothing.
  if (processed.insert(material).second) names.push_back(material);
  if (!object->getClonedMaterialName().empty()) names.push_back(object->getClonedMaterialName());
  try {
    // Both are needed: active lighting without a global light still shows the plain diffuse
    // colour.
    const bool lit = active && hasGlobalLights;
    const Ogre::ColourValue sum = lit ? sumGlobalLightsAmbient() : Ogre::ColourValue::Black;
    for (const std::string& name : names) {
      const Ogre::MaterialPtr found = materials->getMaterialSafe(name);
      Ogre::Pass* pass = MaterialManager::getFirstPass(found);
      if (!pass) continue;
      if (lit) {
        pass->setLightingEnabled(true);
        MaterialManager::applyEmissiveFromDiffuse(found, sum * materialAmbientReflectance(name));
      } else {
        MaterialManager::showDiffuseUnlit(*pass);
      }
      // Follows the pass changes, so the shading is redone from the finished pass.
      MaterialResources::reShade(name);
    }
  } catch (...) {
    // The object keeps the lighting it had.
  }
}

void ZrvLightManager::updateAllEntityLightMasks() {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  MaterialManager* materials = engine ? engine->getMaterialManager().get() : nullptr;
  if (!materials) return;
  const std::uint32_t globalMask = globalLightMask;
  const bool active = isLightingActive();
  std::unordered_set<std::string> processed;
  // Objects may leave the registry while they are lit.
  std::vector<std::shared_ptr<ZrvBase3D>> objects;
  for (const auto& [id, object] : engine->getObjectsByXmlId()) {
    if (object) objects.push_back(object);
  }
  for (const auto& object : objects) {
    const std::string texture = object->getTexture();
    if (texture.empty()) continue;
    // Set for both branches; an object with a picker may then get its mask again through
    // applyMaterialLightMask.
    object->setEntityLightMask(materials->getMaterialLightMask(texture));
    if (materials->hasMaterialLightPicker(texture)) {
      updateLightPickerMaterial(object.get(), texture, active);
    } else {
      updateGlobalLightMaterial(object.get(), texture, active, globalMask != 0, processed);
    }
  }
}

// Pushes the current state outwards in a set order: lights first, then materials, object masks,
// the objects' own refresh, scene ambient and last the shading of picked materials. Does nothing
// without an engine.
void ZrvLightManager::updateLightingState() {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  if (!engine) return;
  const bool active = isLightingActive();
  // Works on a copy of the light list, so the registry isn't being walked while lights react.
  for (const auto& light : copyLightObjects()) light->updateLightState(active);
  const bool visible = hasAnyVisibleLight();
  const std::shared_ptr<MaterialManager> materials = engine->getMaterialManager();
  if (materials) materials->updateMaterialsForShowLights(visible);
  updateAllEntityLightMasks();
  // The copy shares ownership, so an object that leaves the engine's list during a refresh stays
  // alive until the loop ends.
  const std::vector<std::shared_ptr<ZrvBase3D>> objects(engine->getObjectList().begin(),
                                                        engine->getObjectList().end());
  for (const auto& object : objects) {
    if (object) object->refreshLightState();
  }
  if (Ogre::SceneManager* sceneManager = engine->getSceneManager()) {
    // With visible lights the ambient part comes from the baked emissive colours, so scene ambient
    // goes black. With none, white shows the scene at full brightness.
    sceneManager->setAmbientLight(visible ? Ogre::ColourValue::Black : Ogre::ColourValue::White);
  }
  if (!materials) return;
  for (const auto& [name, picker] : materials->getEffectiveLightPickers()) {
    // An empty picker names no lights, so its material is passed over.
    if (!picker.empty()) MaterialResources::reShade(name);
  }
}

}  // namespace Zorvane3D
