// Light pickers and ambient baking: picker texts turned into masks and
// ambient sums, and the sums baked into materials.
#include "engine/lighting/ZrvLightManager.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/MaterialResources.h"
#include "engine/lighting/ZrvLightBase.h"
#include "utils/core/ZrvLog.h"

#include <OgreEntity.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>

#include <exception>

namespace Zorvane3D {

namespace {

// Engine-made materials take this share of the ambient sum and others take all of it: a grey of
// 128 / 255, about 0.502, becomes about 0.117 before the diffuse colour is multiplied in.
constexpr float kEngineMaterialReflectance = 0.23333333f;

// Borrowed pointer, null while there is no engine or no material manager, so callers test it
// before use.
MaterialManager* engineMaterials() {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  return engine ? engine->getMaterialManager().get() : nullptr;
}

}  // namespace

// Cuts at commas and trims spaces and tabs only. Order and duplicates are kept, and blank pieces
// are dropped: "Sun, Lamp 2 ,," gives "Sun" and "Lamp 2".
std::vector<std::string> ZrvLightManager::splitTrimmedLightNames(const std::string& picker) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < picker.size()) {
    std::size_t end = picker.find(',', start);
    if (end == std::string::npos) end = picker.size();
    // This search may run past the piece it began in. A blank piece finds its own comma or
    // something later, so first is not below end and the piece is skipped.
    const std::size_t first = picker.find_first_not_of(" \t", start);
    if (first != std::string::npos && first < end) {
      // Here end is above first, so end - 1 cannot wrap below zero.
      const std::size_t last = picker.find_last_not_of(" \t", end - 1);
      names.push_back(picker.substr(first, last - first + 1));
    }
    start = end + 1;
  }
  return names;
}

// Starts from the global mask, so an empty picker still yields the lights that affect all
// materials. Sun with bit 1 global and Lamp with bit 2 picked give 3.
std::uint32_t ZrvLightManager::getCombinedMask(const std::string& picker) const {
  std::uint32_t mask = globalLightMask;
  for (const std::string& name : splitTrimmedLightNames(picker)) mask |= getLightMask(name);
  return mask;
}

// Leaves the global mask out, unlike getCombinedMask, and is true as soon as one name has a
// non-zero mask.
bool ZrvLightManager::pickerHasNamedLight(const std::string& picker) const {
  for (const std::string& name : splitTrimmedLightNames(picker)) {
    if (getLightMask(name) != 0) return true;
  }
  return false;
}

void ZrvLightManager::markLightsNeedingShadowsFromPicker(const std::string& picker) {
  for (const std::string& name : splitTrimmedLightNames(picker)) markLightNeedsShadows(name);
}

// Names without a light object add nothing, while a name listed twice counts twice. Alpha adds up
// too, starting from the 1 of Ogre's Black.
Ogre::ColourValue ZrvLightManager::sumLightsAmbient(const std::string& picker) const {
  Ogre::ColourValue sum = Ogre::ColourValue::Black;
  for (const std::string& name : splitTrimmedLightNames(picker)) {
    if (const ZrvLightBase* light = getLightObjectByName(name)) sum += light->getBakeAmbientContribution();
  }
  return sum;
}

Ogre::ColourValue ZrvLightManager::sumGlobalLightsAmbient() const {
  Ogre::ColourValue sum = Ogre::ColourValue::Black;
  for (const std::string& name : effectAllMaterialLights) sum += sumLightsAmbient(name);
  return sum;
}

float ZrvLightManager::materialAmbientReflectance(const std::string& material) {
  const MaterialManager* materials = engineMaterials();
  return materials && materials->isEngineCreatedMaterial(material) ? kEngineMaterialReflectance : 1.0f;
}

// Bakes the picker's ambient into the emissive colour and remembers the picker, so
// updatePendingRTSSClones can repeat the bake. A material that isn't found is not remembered.
void ZrvLightManager::updateMaterialAmbient(const std::string& material, const std::string& picker) {
  MaterialManager* materials = engineMaterials();
  if (!materials) return;
  const Ogre::MaterialPtr found = materials->getMaterialSafe(material);
  if (!found) return;
  MaterialManager::applyEmissiveFromDiffuse(found, sumLightsAmbient(picker) * materialAmbientReflectance(material));
  materialAmbientPickers[material] = picker;
}

void ZrvLightManager::ensureMaterialLighting(const std::string& material) {
  MaterialManager* materials = engineMaterials();
  // The editor's marks show their colour whatever lights the game has.
  if (material.empty() || !materials || MaterialManager::isMarkMaterial(material)) return;
  try {
    Ogre::Pass* pass = MaterialManager::getFirstPass(materials->getMaterialSafe(material));
    // A pass that is already lit keeps its own colours; the white values below are only for one
    // being switched on.
    if (!pass || pass->getLightingEnabled()) return;
    pass->setLightingEnabled(true);
    pass->setAmbient(Ogre::ColourValue::White);
    pass->setDiffuse(Ogre::ColourValue::White);
    pass->setSpecular(Ogre::ColourValue::White);
    pass->setShininess(32.0f);
    MaterialResources::reShade(material);
  } catch (...) {
    // A material that cannot be lit keeps drawing as it did.
  }
}

void ZrvLightManager::setupEntityLighting(Ogre::Entity* entity, const std::string& picker) {
  MaterialManager* materials = engineMaterials();
  if (!entity || picker.empty() || !materials) return;
  // The sum depends on the picker alone, so it is taken once; only the reflectance differs between
  // sub-entities.
  const Ogre::ColourValue sum = sumLightsAmbient(picker);
  for (unsigned i = 0; i < entity->getNumSubEntities(); ++i) {
    const std::string& material = entity->getSubEntity(i)->getMaterialName();
    materials->setLightPicker(material, picker);
    materials->setupMaterialForLighting(material, sum * materialAmbientReflectance(material));
  }
  entity->setLightMask(getCombinedMask(picker));
}

void ZrvLightManager::updatePendingRTSSClones() {
  if (materialAmbientPickers.empty()) return;
  MaterialManager* materials = engineMaterials();
  try {
    for (const auto& [material, picker] : materialAmbientPickers) {
      const Ogre::MaterialPtr found = materials ? materials->getMaterialSafe(material) : Ogre::MaterialPtr();
      if (!found) continue;
      const auto techniques = static_cast<std::uint16_t>(found->getNumTechniques());
      // A material seen for the first time gets a count of 0 here, so its first pass through the
      // loop bakes it.
      std::uint16_t& baked = lastTechniqueCount[material];
      // With 1 technique baked and a second one added since, 1 >= 2 fails and the material is
      // baked again.
      if (baked >= techniques) continue;
      MaterialManager::applyEmissiveFromDiffuse(found, sumLightsAmbient(picker) * materialAmbientReflectance(material));
      // Stored only after the bake, so a bake that throws is tried again on the next call. The
      // exception also ends the loop for the remaining materials.
      baked = techniques;
    }
  } catch (const std::exception& error) {
    ZrvLog::error("updatePendingRTSSClones", error.what());
  } catch (...) {
    ZrvLog::unknownError("updatePendingRTSSClones");
  }
}

}  // namespace Zorvane3D
