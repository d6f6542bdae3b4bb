// Light pickers and lighting modes: which lights reach a material, its
// ambient baked from them, self-illuminated colour materials and materials
// that ignore lights.
#include "engine/lighting/MaterialManager.h"

#include "engine/lighting/MaterialResources.h"
#include "engine/lighting/ZrvLightManager.h"

#include <OgreEntity.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>

namespace Zorvane3D {

namespace {

// Every bit except the topmost. getMaterialLightMask uses it in place of a mask of zero.
constexpr std::uint32_t kAnyLightMask = 0x7FFFFFFFu;

// Gives an empty string for an unknown material, so callers cannot tell "no entry" from "entry
// with an empty picker", and they treat both as having no picker.
std::string pickerOf(const MaterialManager::PickerMap& pickers, const std::string& name) {
  const auto found = pickers.find(name);
  return found == pickers.end() ? std::string() : found->second;
}

}  // namespace

void MaterialManager::setLightPicker(const std::string& materialName, const std::string& picker) {
  if (materialName.empty()) return;
  // The map is written first because the resolver on the next line reads it.
  objectLightPickers[materialName] = picker;
  effectiveLightPickers[materialName] = resolveEffectiveLightPicker(materialName);
}

// The result only tells whether the material now has a picker of its own. Storing an empty one is
// allowed and lets the object's picker take effect.
bool MaterialManager::setMaterialDefinedLightPicker(const std::string& materialName, const std::string& picker) {
  if (materialName.empty()) return false;
  materialLightPickers[materialName] = picker;
  effectiveLightPickers[materialName] = resolveEffectiveLightPicker(materialName);
  return !picker.empty();
}

// Picks between the material's own picker and the one from the object. With "lampA" defined and
// "lampB" from the object, the answer is "lampA" while it still names an existing light, otherwise
// "lampB". With no object picker "lampA" is kept even without a light, and bakeLightPickerAmbient
// then shows the plain diffuse colour.
std::string MaterialManager::resolveEffectiveLightPicker(const std::string& materialName) const {
  const std::string defined = pickerOf(materialLightPickers, materialName);
  const std::string object = pickerOf(objectLightPickers, materialName);
  if (defined.empty()) return object;
  // The document's picker holds while one of its lights exists.
  if (!object.empty() && !ZrvLightManager::getInstance()->pickerHasNamedLight(defined)) return object;
  return defined;
}

// The stored choices depend on which lights exist, so they have to be worked out again when lights
// come or go. The second loop skips names the first has already resolved, since the resolver looks
// at both maps anyway.
void MaterialManager::resolveAllLightPickers() {
  for (const auto& [name, picker] : materialLightPickers) {
    effectiveLightPickers[name] = resolveEffectiveLightPicker(name);
  }
  for (const auto& [name, picker] : objectLightPickers) {
    if (!materialLightPickers.count(name)) effectiveLightPickers[name] = resolveEffectiveLightPicker(name);
  }
}

std::string MaterialManager::getMaterialLightPicker(const std::string& materialName) const {
  return pickerOf(effectiveLightPickers, materialName);
}

// Also asks for the source's picker, because a clone may have no entry of its own.
bool MaterialManager::hasMaterialLightPicker(const std::string& materialName) const {
  return !getMaterialLightPicker(materialName).empty() ||
         !getMaterialLightPicker(getSourceMaterial(materialName)).empty();
}

std::uint32_t MaterialManager::getMaterialLightMask(const std::string& materialName) const {
  const ZrvLightManager* lights = ZrvLightManager::getInstance();
  // Looks the picker up through the source, so a clone such as "lamp_clone_7" gets the mask of
  // "lamp".
  const std::string picker = getMaterialLightPicker(getSourceMaterial(materialName));
  if (picker.empty()) return lights->getGlobalLightMask();
  const std::uint32_t mask = lights->getCombinedMask(picker);
  // A mask of zero shares no bit with any light and would shut them all out, so a picker whose
  // combined mask is empty falls back to nearly all bits.
  return mask == 0 ? kAnyLightMask : mask;
}

void MaterialManager::clearLightPickers() {
  effectiveLightPickers.clear();
  objectLightPickers.clear();
  materialLightPickers.clear();
  shadowTypes.clear();
  // Colour materials that outlive the game stay self-lit. The editor's
  // marks are not among them: lights never reach a mark material.
  for (auto entry = selfIlluminatedColours.begin(); entry != selfIlluminatedColours.end();) {
    // Asks whether the name is a game material, so the game's registrations must still be in place
    // when this method runs. Continuing from the iterator that erase returns keeps the loop valid.
    if (isGameMaterial(entry->first) || !isMaterialLoaded(entry->first)) {
      entry = selfIlluminatedColours.erase(entry);
    } else {
      ++entry;
    }
  }
}

// Chooses among three states. If the picker names no existing light, the diffuse colour is shown
// as self-illumination. If it does and lighting is active, the light manager computes the ambient
// from the picker. If its lights exist but lighting is inactive, the passes get their full diffuse
// as self-illumination.
void MaterialManager::bakeLightPickerAmbient(const std::string& materialName, const std::string& picker,
                                             bool lightingActive) {
  ZrvLightManager* lights = ZrvLightManager::getInstance();
  if (!lights->pickerHasNamedLight(picker)) {
    setMaterialUnlit(materialName);
  } else if (lightingActive) {
    lights->updateMaterialAmbient(materialName, picker);
  } else {
    applyEmissiveFromDiffuse(getMaterialSafe(materialName), Ogre::ColourValue::White);
  }
}

void MaterialManager::applyLightPickerLighting(const std::string& materialName, const std::string& picker,
                                               bool lightingActive) {
  bakeLightPickerAmbient(materialName, picker, lightingActive);
  for (const std::string& clone : getClonesOf(materialName)) bakeLightPickerAmbient(clone, picker, lightingActive);
}

void MaterialManager::updateLightPickerMaterials(bool lightingActive) {
  // Must come first, since the loop below reads the choices this call refreshes.
  resolveAllLightPickers();
  for (const auto& [name, picker] : effectiveLightPickers) {
    if (picker.empty()) continue;
    try {
      // Has its own try, so that one failing material does not stop the others; its clones are
      // skipped for this refresh.
      bakeLightPickerAmbient(name, picker, lightingActive);
    } catch (...) {
      continue;
    }
    try {
      for (const std::string& clone : getClonesOf(name)) bakeLightPickerAmbient(clone, picker, lightingActive);
    } catch (...) {
      // The material's other clones wait for the next refresh.
    }
  }
}

void MaterialManager::updateMaterialsForShowLights(bool showLights) {
  const std::uint32_t globalMask = ZrvLightManager::getInstance()->getGlobalLightMask();
  updateLightPickerMaterials(showLights);
  // Self-illuminated materials listen to the global lights, so showing lights is not enough: the
  // global mask must contain at least one light as well.
  relightSelfIlluminated(globalMask != 0 && showLights);
}

void MaterialManager::updateSelfIlluminationMaterials(bool lightingActive, bool showLights) {
  relightSelfIlluminated(lightingActive && showLights);
}

void MaterialManager::relightSelfIlluminated(bool lit) {
  for (const auto& [name, colour] : selfIlluminatedColours) {
    try {
      applySelfIlluminationLighting(name, colour, lit);
    } catch (...) {
      // The material keeps its lighting until the next refresh.
    }
  }
}

// Puts the lighting back after a material's colours have changed. A picker takes precedence over
// self-illumination, and a material with neither is left as it is.
void MaterialManager::reapplyLightingState(const std::string& materialName) {
  ZrvLightManager* lights = ZrvLightManager::getInstance();
  const bool active = lights->hasAnyVisibleLight();
  const std::string picker = getMaterialLightPicker(materialName);
  if (!picker.empty()) {
    applyLightPickerLighting(materialName, picker, active);
    return;
  }
  const auto selfLit = selfIlluminatedColours.find(materialName);
  if (selfLit != selfIlluminatedColours.end()) {
    applySelfIlluminationLighting(materialName, selfLit->second, lights->getGlobalLightMask() != 0 && active);
  }
}

// Switches a self-illuminated colour material between two looks. Lit, its passes take the stored
// colour and react to the global lights; unlit, lighting is turned off and the colour texture
// supplies the colour.
void MaterialManager::applySelfIlluminationLighting(const std::string& materialName, const Ogre::ColourValue& colour,
                                                    bool lit) {
  const Ogre::MaterialPtr material = getMaterialSafe(materialName);
  const Ogre::Pass* first = getFirstPass(material);
  if (!first) return;
  // Read before the passes change, because the comparison at the end needs the earlier state.
  const bool wasLit = first->getLightingEnabled();
  if (lit) {
    const float reflectance = ZrvLightManager::materialAmbientReflectance(materialName);
    const Ogre::ColourValue sum = ZrvLightManager::getInstance()->sumGlobalLightsAmbient();
    MaterialResources::forEachPass(material, [&](Ogre::Pass& pass) {
      pass.setLightingEnabled(true);
      pass.setDiffuse(colour);
      pass.setAmbient(colour * 0.7f);
      pass.setSpecular(colour);
    });
    // Must follow the loop above, since the self-illumination is worked out from the diffuse just
    // set. With red at 1, a light sum of 0.5 and a reflectance of 0.4, the red self-illumination
    // is 1 * 0.5 * 0.4 = 0.2.
    applyEmissiveFromDiffuse(material, sum * reflectance);
  } else {
    MaterialResources::forEachPass(material, [](Ogre::Pass& pass) { pass.setLightingEnabled(false); });
  }
  // Shaders are renewed only when lighting was switched on or off. A change of colours alone does
  // not ask for it.
  if (wasLit != lit) MaterialResources::reShade(materialName);
}

// Prepares the first pass only. Ambient is black because the given emissive colour stands in for
// the ambient light, and adding both would count it twice.
void MaterialManager::setupMaterialForLighting(const std::string& materialName, const Ogre::ColourValue& emissive) {
  Ogre::Pass* pass = getFirstPass(getMaterialSafe(materialName));
  if (!pass) return;
  const bool wasLit = pass->getLightingEnabled();
  pass->setLightingEnabled(true);
  pass->setShininess(32.0f);
  pass->setAmbient(Ogre::ColourValue::Black);
  pass->setDiffuse(Ogre::ColourValue::White);
  pass->setSpecular(Ogre::ColourValue::White);
  pass->setSelfIllumination(emissive.r, emissive.g, emissive.b);
  if (!wasLit) MaterialResources::reShade(materialName);
}

// Despite its name this leaves the pass with lighting enabled: the diffuse colour is copied into
// the self-illumination, so the surface shows its colour even where no light reaches it.
void MaterialManager::setMaterialUnlit(const std::string& materialName) {
  Ogre::Pass* pass = getFirstPass(getMaterialSafe(materialName));
  if (pass && showDiffuseUnlit(*pass)) MaterialResources::reShade(materialName);
}

void MaterialManager::setEntityUnlit(Ogre::Entity* entity) {
  if (!entity) return;
  for (unsigned i = 0; i < entity->getNumSubEntities(); ++i) {
    // Sub-entities may share a material. Repeating the call does no harm, because the diffuse it
    // copies from is not changed.
    setMaterialUnlit(entity->getSubEntity(i)->getMaterialName());
  }
}

// Works on all passes and leaves their lighting flag alone, while setMaterialUnlit handles the
// first pass only and switches lighting on.
void MaterialManager::setMaterialFullAmbient(const std::string& materialName) {
  applyEmissiveFromDiffuse(getMaterialSafe(materialName), Ogre::ColourValue::White);
}

// Multiplies channel by channel, so a diffuse red of 0.5 with a factor of 0.4 gives 0.2. The
// diffuse itself stays unchanged, so repeated refreshes start from the same value and do not
// darken the material step by step. Alpha plays no part.
void MaterialManager::applyEmissiveFromDiffuse(const Ogre::MaterialPtr& material, const Ogre::ColourValue& factor) {
  MaterialResources::forEachPass(material, [&](Ogre::Pass& pass) {
    const Ogre::ColourValue& diffuse = pass.getDiffuse();
    pass.setSelfIllumination(diffuse.r * factor.r, diffuse.g * factor.g, diffuse.b * factor.b);
    pass.setAmbient(Ogre::ColourValue::Black);
  });
}

// Returns true when lighting was off before, which tells the caller that the shaders have to be
// renewed.
bool MaterialManager::showDiffuseUnlit(Ogre::Pass& pass) {
  const bool wasLit = pass.getLightingEnabled();
  const Ogre::ColourValue& diffuse = pass.getDiffuse();
  pass.setLightingEnabled(true);
  pass.setAmbient(Ogre::ColourValue::Black);
  pass.setSelfIllumination(diffuse.r, diffuse.g, diffuse.b);
  return !wasLit;
}

// Brings a clone to the lighting of its source, using the source's picker and whether any light is
// visible now. Without a picker the clone is left as it is. The shaders are renewed here whether
// or not the lighting flag changed.
void MaterialManager::syncCloneLighting(const std::string& sourceName, const std::string& cloneName) {
  const std::string picker = getMaterialLightPicker(sourceName);
  if (picker.empty()) return;
  bakeLightPickerAmbient(cloneName, picker, ZrvLightManager::getInstance()->hasAnyVisibleLight());
  MaterialResources::reShade(cloneName);
}

}  // namespace Zorvane3D
