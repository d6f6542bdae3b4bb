/*
 * Holds the registered fogs by name and turns them, with the material, water and terrain bindings,
 * into OGRE fog settings. The setters and binders edit their tables and then call updateFogState,
 * which recomputes everything from those tables. registerFog and unregisterFog change only the
 * tables, so the recomputation is left to their caller. Within updateFogState the scene fog is
 * settled before the terrains, because a change of its mode marks terrain materials to be made
 * again, and their passes must be written after that.
 */
#include "engine/lighting/ZrvFogManager.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/MaterialResources.h"
#include "engine/lighting/ZrvFog.h"
#include "engine/script/binding/LuaBinding.h"

#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreShaderFFPFog.h>
#include <OgreShaderGenerator.h>
#include <OgreShaderRenderState.h>

#include <algorithm>

namespace Zorvane3D {

namespace {

using Ogre::RTShader::ShaderGenerator;

const Ogre::String& shaderScheme() { return ShaderGenerator::DEFAULT_SCHEME_NAME; }

// A null fog and an invisible one end the same way: the pass overrides the scene with no fog.
void fogPasses(const Ogre::MaterialPtr& material, ZrvFog* fog) {
  MaterialResources::forEachPass(material, [fog](Ogre::Pass& pass) {
    if (fog && fog->getVisible()) {
      pass.setFog(true, Ogre::FOG_LINEAR, fog->getColour(), 0.0f, fog->getMinDistance(), fog->getMaxDistance());
    } else {
      // The first argument stays true: with false the pass would take the scene's fog instead of
      // showing none.
      pass.setFog(true, Ogre::FOG_NONE, Ogre::ColourValue::White, 0.001f, 0.0f, 1.0f);
    }
  });
}

// Changing the pass is not enough, since a shader already made keeps the fog code it was made
// with. Without a generator only the pass settings change.
void reShade(const Ogre::MaterialPtr& material) {
  if (auto* generator = ShaderGenerator::getSingletonPtr()) {
    generator->invalidateMaterial(shaderScheme(), material->getName(), material->getGroup());
  }
}

// Every pass of the material fogged by a visible fog, otherwise showing no
// fog even under a scene fog; its shaders are made again.
void applyFogToOgreMaterial(const Ogre::MaterialPtr& material, ZrvFog* fog) {
  // An unknown name arrives here as a null material, because forMaterialAndClones passes lookups
  // on unchecked.
  if (!material) return;
  fogPasses(material, fog);
  reShade(material);
}

Ogre::MaterialPtr findFogMaterial(const std::string& name) {
  auto* materials = Ogre::MaterialManager::getSingletonPtr();
  return materials ? materials->getByName(name) : Ogre::MaterialPtr();
}

// The named material first, then its per-object clones.
template <class Visit>
void forMaterialAndClones(const std::string& name, Visit visit) {
  visit(findFogMaterial(name));
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  const std::shared_ptr<MaterialManager> service = engine ? engine->getMaterialManager() : nullptr;
  // Without an engine or a material service, the named material alone has been visited.
  if (!service) return;
  // A copy: a visit may make OGRE call back into the service.
  const MaterialManager::CloneSet clones = service->getClonesOf(name);
  for (const std::string& clone : clones) visit(findFogMaterial(clone));
}

Ogre::SceneManager* sceneManager() {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  return engine ? engine->getSceneManager() : nullptr;
}

}  // namespace

ZrvFogManager* ZrvFogManager::getInstance() {
  static ZrvFogManager* instance = new ZrvFogManager();
  return instance;
}

void ZrvFogManager::registerFog(const std::string& name, ZrvFog* fog) {
  // The fog must already be owned by a shared pointer. One on the stack locks to null below and is
  // silently not registered.
  if (name.empty() || !fog) return;
  std::shared_ptr<ZrvFog> shared = fog->weak_from_this().lock();
  if (!shared) return;
  // The replaced fog is released after the entry holds the new one, so its
  // destructor finds the entry no longer its own.
  std::shared_ptr<ZrvFog> replaced = std::exchange(fogs[name], std::move(shared));
  // The flag can add the name but never takes it away: if "Haze" was global and a non-global
  // "Haze" replaces it, the name stays global and keeps its place.
  if (fog->getEffectAllMaterials() && !isGlobal(name)) globalFogs.push_back(name);
  // When the same fog is registered again under its name, the entry shares it, so this reset does
  // not destroy it.
  replaced.reset();
}

void ZrvFogManager::unregisterFog(const std::string& name) {
  // Declared first so that it dies last: a fog destroyed here goes only after its entry and its
  // global name are gone.
  std::shared_ptr<ZrvFog> released;
  if (const auto entry = fogs.find(name); entry != fogs.end()) {
    released = std::move(entry->second);
    fogs.erase(entry);
  }
  // Done even when no fog was found, because setFogEffectAllMaterials accepts names that are not
  // registered.
  globalFogs.erase(std::remove(globalFogs.begin(), globalFogs.end(), name), globalFogs.end());
}

// Compares addresses without reading through `holder`. If fog A was replaced by fog B under
// "Haze", a late call for A returns false and leaves B registered.
bool ZrvFogManager::unregisterFog(const std::string& name, const ZrvFog* holder) {
  const auto entry = fogs.find(name);
  if (entry == fogs.end() || entry->second.get() != holder) return false;
  unregisterFog(name);
  return true;
}

// The pointer is borrowed: it lasts only while the registry or another owner holds the fog.
ZrvFog* ZrvFogManager::getFogByName(const std::string& name) const {
  const auto entry = fogs.find(name);
  return entry == fogs.end() ? nullptr : entry->second.get();
}

bool ZrvFogManager::isGlobal(const std::string& fogName) const {
  return std::find(globalFogs.begin(), globalFogs.end(), fogName) != globalFogs.end();
}

// Names without a registered fog are skipped. With "Red" then "Green" and Red invisible, the
// result is Green.
ZrvFog* ZrvFogManager::firstVisible(const std::vector<std::string>& names) const {
  for (const std::string& name : names) {
    ZrvFog* fog = getFogByName(name);
    if (fog && fog->getVisible()) return fog;
  }
  return nullptr;
}

ZrvFog* ZrvFogManager::getActiveGlobalFog() const { return firstVisible(globalFogs); }

// A global fog gives null because it reaches things through the scene fog, not through an override
// of their own.
ZrvFog* ZrvFogManager::boundFog(const std::string& fogName) const {
  return isGlobal(fogName) ? nullptr : getFogByName(fogName);
}

// Setting a global name again keeps its place, but turning it off and on moves it to the back:
// Red, Green becomes Green, Red, and Green is then the first candidate for the scene fog.
void ZrvFogManager::setFogEffectAllMaterials(const std::string& name, bool global) {
  if (global) {
    if (!isGlobal(name)) globalFogs.push_back(name);
  } else {
    globalFogs.erase(std::remove(globalFogs.begin(), globalFogs.end(), name), globalFogs.end());
  }
  updateFogState();
}

bool ZrvFogManager::getFogEffectAllMaterials(const std::string& name) const { return isGlobal(name); }

bool ZrvFogManager::isFogActive() const {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  return engine && engine->showLights;
}

// The name is ignored: one fog's change can decide which other fog becomes the scene's, so the
// whole state is recomputed.
void ZrvFogManager::updateFog(const std::string&) { updateFogState(); }

void ZrvFogManager::configurePerPixelFog() {
  auto* generator = ShaderGenerator::getSingletonPtr();
  if (!generator) return;
  Ogre::RTShader::RenderState* state = generator->getRenderState(shaderScheme());
  if (!state) return;
  Ogre::RTShader::FFPFog* stage = nullptr;
  for (Ogre::RTShader::SubRenderState* subState : state->getSubRenderStates()) {
    if (subState->getType() == Ogre::RTShader::FFPFog::Type) stage = static_cast<Ogre::RTShader::FFPFog*>(subState);
  }
  // updateFogState comes through here on every change. Without this return, each one would have
  // all shaders of the scheme made again.
  if (stage && stage->getCalcMode() == Ogre::RTShader::FFPFog::CM_PER_PIXEL) return;
  if (!stage) {
    stage = generator->createSubRenderState<Ogre::RTShader::FFPFog>();
    state->addTemplateSubRenderState(stage);
  }
  stage->setCalcMode(Ogre::RTShader::FFPFog::CM_PER_PIXEL);
  // Shaders made before this point still carry the earlier fog stage, or none.
  generator->invalidateScheme(shaderScheme());
}

void ZrvFogManager::setSceneFog(const ZrvFog* fog) {
  Ogre::SceneManager* scene = sceneManager();
  if (!scene) return;
  const Ogre::FogMode mode = fog ? Ogre::FOG_LINEAR : Ogre::FOG_NONE;
  // Must be read before setFog below overwrites the mode, otherwise no change would ever be seen.
  const bool modeChanged = scene->getFogMode() != mode;
  if (fog) {
    scene->setFog(mode, fog->getColour(), 0.0f, fog->getMinDistance(), fog->getMaxDistance());
  } else {
    scene->setFog(mode, Ogre::ColourValue::White, 0.0f, 0.0f, 0.0f);
  }
  // Colour and distances are only constants, so moving the far distance from 900 to 500 remakes
  // nothing. Hiding the last fog goes from linear to none and does.
  if (!modeChanged) return;
  if (auto* generator = ShaderGenerator::getSingletonPtr()) generator->invalidateScheme(shaderScheme());
  regenerateTerrainMaterials();
}

// Null does nothing here; removing the scene fog is left to clearSceneFog.
void ZrvFogManager::applySceneFog(ZrvFog* fog) {
  if (fog) setSceneFog(fog);
}

void ZrvFogManager::clearSceneFog() { setSceneFog(nullptr); }

void ZrvFogManager::applyFogToMaterial(const std::string& materialName, ZrvFog* fog) {
  if (materialName.empty()) return;
  forMaterialAndClones(materialName,
                       [fog](const Ogre::MaterialPtr& material) { applyFogToOgreMaterial(material, fog); });
}

void ZrvFogManager::clearFogOnMaterial(const std::string& materialName) {
  if (materialName.empty()) return;
  forMaterialAndClones(materialName, [](const Ogre::MaterialPtr& material) {
    if (!material) return;
    MaterialResources::forEachPass(material, [](Ogre::Pass& pass) {
      // False gives up the override, so the pass follows the scene again. The remaining values
      // match the "none" case of fogPasses, where the override stays on.
      pass.setFog(false, Ogre::FOG_NONE, Ogre::ColourValue::White, 0.001f, 0.0f, 1.0f);
    });
    reShade(material);
  });
}

// Unbinding only drops the entry. The recomputation then no longer visits that material, so its
// passes keep their last settings.
void ZrvFogManager::bind(Bindings& bindings, const std::string& key, const std::string& fogName) {
  if (key.empty()) return;
  if (fogName.empty()) {
    bindings.erase(key);
  } else {
    bindings[key] = fogName;
  }
  updateFogState();
}

void ZrvFogManager::bindMaterialToFog(const std::string& materialName, const std::string& fogName) {
  bind(materialFogs, materialName, fogName);
}

void ZrvFogManager::bindWaterToFog(const std::string& waterMaterialName, const std::string& fogName) {
  bind(waterFogs, waterMaterialName, fogName);
}

// Kept as a list because order matters: without a global fog, the first binding with a visible fog
// supplies the scene fog. Binding a terrain again changes its fog but keeps its place.
void ZrvFogManager::bindTerrainToFog(const std::string& terrainName, const std::string& fogName) {
  if (terrainName.empty()) return;
  const auto entry = std::find_if(terrainFogs.begin(), terrainFogs.end(),
                                  [&](const auto& binding) { return binding.first == terrainName; });
  if (fogName.empty()) {
    if (entry != terrainFogs.end()) terrainFogs.erase(entry);
  } else if (entry != terrainFogs.end()) {
    entry->second = fogName;
  } else {
    terrainFogs.emplace_back(terrainName, fogName);
  }
  updateFogState();
}

// Points into the map, so it is valid only until this binding is removed or the manager is
// cleared.
const std::string* ZrvFogManager::materialBinding(const std::string& materialName) const {
  const auto entry = materialFogs.find(materialName);
  return entry == materialFogs.end() ? nullptr : &entry->second;
}

const std::string* ZrvFogManager::waterBinding(const std::string& waterMaterialName) const {
  const auto entry = waterFogs.find(waterMaterialName);
  return entry == waterFogs.end() ? nullptr : &entry->second;
}

void ZrvFogManager::updateFogState() {
  configurePerPixelFog();
  const bool active = isFogActive();
  if (active) {
    ZrvFog* sceneFog = getActiveGlobalFog();
    // Terrain programs get fog code only under a scene fog, so without a global one the first
    // visible terrain fog is used for the whole scene. Materials without an override show it too.
    for (auto binding = terrainFogs.begin(); !sceneFog && binding != terrainFogs.end(); ++binding) {
      ZrvFog* fog = getFogByName(binding->second);
      if (fog && fog->getVisible()) sceneFog = fog;
    }
    if (sceneFog) {
      applySceneFog(sceneFog);
    } else {
      clearSceneFog();
    }
    for (const auto& [material, fogName] : materialFogs) {
      // Three outcomes: a visible fog of its own is applied, an invisible one is still non-null
      // and forces no fog, and an unknown or global name lets the material follow the scene.
      if (ZrvFog* fog = boundFog(fogName)) {
        applyFogToMaterial(material, fog);
      } else {
        clearFogOnMaterial(material);
      }
    }
    for (const auto& [material, fogName] : waterFogs) {
      if (ZrvFog* fog = boundFog(fogName)) {
        // Unlike the materials above, only the named material is written, not its clones, and no
        // shader is invalidated.
        fogOwnProgramPasses(findFogMaterial(material), fog);
      } else {
        clearFogOnMaterial(material);
      }
    }
  } else {
    // The bindings themselves stay, so turning show-lights on again restores every override from
    // them.
    clearSceneFog();
    for (const auto& binding : materialFogs) clearFogOnMaterial(binding.first);
    for (const auto& binding : waterFogs) clearFogOnMaterial(binding.first);
  }
  // A copy: a terrain's material may be made again meanwhile.
  const auto registered = terrains;
  for (const std::weak_ptr<ZrvTerrain>& entry : registered) {
    // Terrains that have gone are skipped here, not removed; pruneTerrain does that.
    if (const std::shared_ptr<ZrvTerrain> terrain = entry.lock()) updateTerrainFog(*terrain);
  }
}

void ZrvFogManager::fogOwnProgramPasses(const Ogre::MaterialPtr& material, const ZrvFog* fog) {
  MaterialResources::forEachPass(material, [fog](Ogre::Pass& pass) {
    if (fog && fog->getVisible()) {
      pass.setFog(true, Ogre::FOG_LINEAR, fog->getColour(), 0.0f, fog->getMinDistance(), fog->getMaxDistance());
    } else {
      // The usual linear formula, (end - distance) / (end - start), gives about 2 at distance
      // 5000, which clamps to 1: no fog. Start and end differ, so nothing divides by zero, and
      // both fit a float.
      pass.setFog(true, Ogre::FOG_LINEAR, Ogre::ColourValue::White, 0.0f, 1e30f, 2e30f);
    }
  });
}

void ZrvFogManager::clear() {
  clearSceneFog();
  // Emptied before the fogs go: a fog's destructor may look its name up.
  auto released = std::move(fogs);
  // A moved-from map is valid but its content is unspecified, so it is emptied explicitly.
  fogs.clear();
  globalFogs.clear();
  materialFogs.clear();
  waterFogs.clear();
  terrainFogs.clear();
  terrains.clear();
  // Fogs owned by nobody else are destroyed here, when every table is already empty.
  released.clear();
}

void ZrvFogManager::initLua(lua_State* L) {
  using T = ZrvFogManager;
  LuaClass<T>(L, "ZrvFogManager")
      .method("getFogEffectAllMaterials", &T::getFogEffectAllMaterials)
      .method("setFogEffectAllMaterials", &T::setFogEffectAllMaterials)
      .method("isFogActive", &T::isFogActive)
      .method("updateFogState", &T::updateFogState);
}

}  // namespace Zorvane3D
