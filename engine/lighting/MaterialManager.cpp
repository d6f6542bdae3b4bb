// The service itself: registries, material lookup and reset, releasing, and
// dropping the game's materials at a reload.
#include "engine/lighting/MaterialManager.h"

#include "engine/lighting/MaterialResources.h"
#include "engine/shaders/RTShaderMaterialFade.h"
#include "engine/shaders/ZrvShaderManager.h"
#include "utils/core/ZrvLog.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreRoot.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include <stdexcept>

namespace Zorvane3D {

const MaterialManager::CloneSet MaterialManager::emptyCloneSet;

MaterialManager::MaterialManager() = default;

// Gives a null pointer for an unknown name, and also while OGRE has no material manager, because
// the check before the lookup covers both.
Ogre::MaterialPtr MaterialManager::getMaterialSafe(const std::string& name) const {
  if (!isMaterialLoaded(name)) return {};
  return Ogre::MaterialManager::getSingleton().getByName(name, Ogre::RGN_AUTODETECT);
}

bool MaterialManager::isMaterialLoaded(const std::string& name) const {
  auto* materials = Ogre::MaterialManager::getSingletonPtr();
  return materials && materials->resourceExists(name, Ogre::RGN_DEFAULT);
}

// These names are refused by registerGameMaterial, which keeps them out of what cleanGameMaterials
// releases.
bool MaterialManager::isBuiltInMaterial(const std::string& name) {
  return name == "defaultMaterial" || name == "transparentMaterial" || name == "Grid" || isMarkMaterial(name);
}

// Drops the settings kept under a material's name, including the fade alpha held outside this
// class, so that a material rebuilt under the same name does not inherit them. The game,
// engine-created, normal-map and clone records stay.
void MaterialManager::forgetMaterialRecords(const std::string& name) {
  effectiveLightPickers.erase(name);
  objectLightPickers.erase(name);
  materialLightPickers.erase(name);
  selfIlluminatedColours.erase(name);
  fadedMaterials.erase(name);
  RTShaderMaterialFade::clearFadeAlpha(name);
  shadowTypes.erase(name);
  castSelfShadow.erase(name);
  shadowsBeforeFade.erase(name);
}

bool MaterialManager::checkNamedMaterial(const std::string& name, const std::string& group) {
  if (Ogre::MaterialManager::getSingleton().getByName(name, group)) return true;
  ZrvLog::error("material lookup", "no material named \"" + name + "\"");
  return false;
}

// The result of the check is ignored on purpose of the flow: a missing name is logged, and the
// entity is still given it.
void MaterialManager::assignNamedMaterial(Ogre::Entity& entity, const std::string& name, const std::string& group) {
  checkNamedMaterial(name, group);
  entity.setMaterialName(name, group);
}

// Returns a material with at least one technique and one pass. A loaded one is emptied in place,
// so whoever holds the pointer keeps the same object; its generated techniques are removed before
// the rest.
Ogre::MaterialPtr MaterialManager::resetOrCreateMaterial(const std::string& name) {
  Ogre::MaterialPtr material;
  if (isMaterialLoaded(name)) {
    material = Ogre::MaterialManager::getSingleton().getByName(name, Ogre::RGN_AUTODETECT);
    MaterialResources::removeShaderTechniques(name, material->getGroup());
    material->removeAllTechniques();
    forgetMaterialRecords(name);
  } else {
    material = Ogre::MaterialManager::getSingleton().create(name, Ogre::RGN_DEFAULT);
  }
  engineCreatedMaterials.insert(name);
  if (material->getNumTechniques() == 0) material->createTechnique();
  Ogre::Technique* technique = material->getTechnique(0);
  if (!technique) throw std::out_of_range("material " + name + " has no technique");
  if (technique->getNumPasses() == 0) technique->createPass();
  return material;
}

void MaterialManager::registerGameMaterial(const std::string& name) {
  if (!name.empty() && !isBuiltInMaterial(name)) gameMaterials.insert(name);
}

// With the flag false nothing is recorded.
void MaterialManager::registerMaterialFromPtr(const std::string& name, bool gameMaterial) {
  if (gameMaterial) registerGameMaterial(name);
}

bool MaterialManager::isGameMaterial(const std::string& name) const { return gameMaterials.count(name) != 0; }

// Asks for the source's name, so a clone is judged by the material it was cloned from.
bool MaterialManager::isEngineCreatedMaterial(const std::string& name) const {
  return engineCreatedMaterials.count(getSourceMaterial(name)) != 0;
}

void MaterialManager::registerNormalMapMaterial(const std::string& name) { normalMapMaterials.insert(name); }

// A clone counts when either its own name or its source's is registered.
bool MaterialManager::hasNormalMap(const std::string& name) const {
  return normalMapMaterials.count(name) != 0 || normalMapMaterials.count(getSourceMaterial(name)) != 0;
}

// Removes a resource of the default group if it exists. An empty name, an absent manager or a
// second release does nothing, so callers may pass names that were never created.
template <class ResourceManager>
void MaterialManager::releaseOgreResource(const std::string& name) {
  // Headless programs have no render system and so no texture manager.
  ResourceManager* manager = Ogre::Root::getSingletonPtr() ? ResourceManager::getSingletonPtr() : nullptr;
  if (name.empty() || !manager) return;
  try {
    if (manager->resourceExists(name, Ogre::RGN_DEFAULT)) manager->remove(name, Ogre::RGN_DEFAULT);
  } catch (...) {
    // A resource that cannot be removed is left to OGRE's own shutdown.
  }
}

// The template's body is in this source file, so other files can link only to the instantiations
// listed here; a further manager type needs its own line.
template void MaterialManager::releaseOgreResource<Ogre::MaterialManager>(const std::string&);
template void MaterialManager::releaseOgreResource<Ogre::TextureManager>(const std::string&);

void MaterialManager::releaseMaterialResource(const std::string& name) {
  // Shaders let go of the parameter sets they keep for its passes.
  ZrvShaderManager::getInstance()->materialRemoved(name);
  // Generated techniques refer to the material: they go first.
  MaterialResources::removeShaderTechniques(name, Ogre::RGN_DEFAULT);
  releaseOgreResource<Ogre::MaterialManager>(name);
}

void MaterialManager::releaseTextureResource(const std::string& name) { releaseOgreResource<Ogre::TextureManager>(name); }

// Without an OGRE root there is nothing to release, so only the list of game materials is emptied.
// Otherwise the clone records are unlinked first, then each material goes with its shadow caster
// and textures.
void MaterialManager::cleanGameMaterials() {
  if (!Ogre::Root::getSingletonPtr()) {
    gameMaterials.clear();
    return;
  }
  // The names move to a local set, so the loops below do not depend on the registry. The clear
  // that follows is needed because a moved-from set has no guaranteed content.
  const std::set<std::string> released = std::move(gameMaterials);
  gameMaterials.clear();
  normalMapMaterials.clear();
  // Clones that stay (not game materials) keep their records, so their
  // owners can still unregister them.
  for (auto clone = sourceByClone.begin(); clone != sourceByClone.end();) {
    if (!released.count(clone->first)) {
      ++clone;
      continue;
    }
    // The two clone maps mirror each other, so the name leaves its source's set as well, and a set
    // left empty is dropped with its key.
    auto set = clonesBySource.find(clone->second);
    if (set != clonesBySource.end()) {
      set->second.erase(clone->first);
      if (set->second.empty()) clonesBySource.erase(set);
    }
    // erase returns the next entry; advancing the erased iterator would be undefined.
    clone = sourceByClone.erase(clone);
  }
  for (const std::string& name : released) {
    engineCreatedMaterials.erase(name);
    fadedMaterials.erase(name);
    RTShaderMaterialFade::clearFadeAlpha(name);
    shadowsBeforeFade.erase(name);
    // Companions are found by name: "rock" also releases "rock_ShadowCaster" and the textures
    // "rock" and "rock_color_tex".
    releaseMaterialResource(name + "_ShadowCaster");
    releaseMaterialResource(name);
    releaseTextureResource(name);
    releaseTextureResource(name + "_color_tex");
    // Textures whose names do not follow from the material's are listed in madeTextures; they go
    // after the material, and then the entry does.
    const auto made = madeTextures.find(name);
    if (made != madeTextures.end()) {
      for (const std::string& texture : made->second) releaseTextureResource(texture);
      madeTextures.erase(made);
    }
  }
}

}  // namespace Zorvane3D
