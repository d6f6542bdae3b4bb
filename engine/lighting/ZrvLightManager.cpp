// The registry: OGRE lights and their mask bits, light objects by kind,
// shadow needs, automatic names and the reset at a game reload.
#include "engine/lighting/ZrvLightManager.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/lighting/ZrvLightBase.h"
#include "engine/lighting/ZrvShadowManager.h"
#include "utils/core/ZrvLog.h"

#include <OgreLight.h>
#include <OgreSceneManager.h>

#include <algorithm>
#include <exception>

namespace Zorvane3D {

namespace {

// The enum value is the index into lightsByKind: Point 0, Directional 1, Spot 2. A new kind needs
// kLightKindCount raised with it, or its index runs past the array.
std::size_t slot(ZrvLightKind kind) { return static_cast<std::size_t>(kind); }

}  // namespace

ZrvLightManager* ZrvLightManager::getInstance() {
  // Allocated once and not deleted, so code that runs during static destruction can still reach
  // it.
  static ZrvLightManager* const instance = new ZrvLightManager();
  return instance;
}

std::uint32_t ZrvLightManager::registerLight(const std::string& name, Ogre::Light* light) {
  if (!light || name.empty()) return 0;
  // Reusing the mask keeps entities that already carry this bit lit by the new light. The light
  // replaced here is not destroyed, and its own unregisterLight will later return false because
  // the pointer no longer matches.
  if (const auto known = lightMasks.find(name); known != lightMasks.end()) {
    lights[name] = light;
    light->setLightMask(known->second);
    return known->second;
  }
  const std::uint32_t mask = maskBits.take();
  lights[name] = light;
  lightMasks[name] = mask;
  light->setLightMask(mask);
  return mask;
}

bool ZrvLightManager::unregisterLight(const std::string& name, const Ogre::Light* light) {
  const auto found = lights.find(name);
  if (found == lights.end() || found->second != light) return false;
  lights.erase(found);
  // The name's bit is not given back (see LightMaskBits).
  lightMasks.erase(name);
  return true;
}

Ogre::Light* ZrvLightManager::getLightByName(const std::string& name) const {
  const auto found = lights.find(name);
  return found == lights.end() ? nullptr : found->second;
}

// An unknown name gives 0, which adds nothing when masks are ORed together.
std::uint32_t ZrvLightManager::getLightMask(const std::string& name) const {
  const auto found = lightMasks.find(name);
  return found == lightMasks.end() ? 0 : found->second;
}

std::vector<Ogre::Light*> ZrvLightManager::getAllLights() const {
  std::vector<Ogre::Light*> all;
  all.reserve(lights.size());
  for (const auto& [name, light] : lights) all.push_back(light);
  return all;
}

void ZrvLightManager::updateGlobalLightMask() {
  // Rebuilt from zero, since a bit cannot be taken out of an OR otherwise. With masks 1 and 4 the
  // result is 5; when the second light leaves the set, the next call gives 1.
  globalLightMask = 0;
  for (const std::string& name : effectAllMaterialLights) globalLightMask |= getLightMask(name);
}

void ZrvLightManager::registerLightByName(ZrvLightKind kind, const std::string& name, ZrvLightBase* light) {
  if (name.empty() || !light) return;
  // shared_from_this throws std::bad_weak_ptr when no shared pointer owns the light, so a light on
  // the stack cannot be registered.
  lightsByKind[slot(kind)][name] = light->shared_from_this();
}

void ZrvLightManager::unregisterLightByName(ZrvLightKind kind, const std::string& name, const ZrvLightBase* light) {
  if (clearing) return;
  LightObjects& registry = lightsByKind[slot(kind)];
  const auto found = registry.find(name);
  // Erasing drops one owner, perhaps the last, so a caller that goes on using the light needs an
  // owner of its own.
  if (found != registry.end() && found->second.get() == light) registry.erase(found);
}

ZrvLightBase* ZrvLightManager::getLightByKind(ZrvLightKind kind, const std::string& name) const {
  const LightObjects& registry = lightsByKind[slot(kind)];
  const auto found = registry.find(name);
  return found == registry.end() ? nullptr : found->second.get();
}

ZrvLightBase* ZrvLightManager::getLightObjectByName(const std::string& name) const {
  for (const LightObjects& registry : lightsByKind) {
    const auto found = registry.find(name);
    if (found != registry.end() && found->second) return found->second.get();
  }
  return nullptr;
}

// A light registered under two names or kinds appears twice in the result.
std::vector<std::shared_ptr<ZrvLightBase>> ZrvLightManager::copyLightObjects() const {
  std::vector<std::shared_ptr<ZrvLightBase>> owners;
  for (const LightObjects& registry : lightsByKind) {
    for (const auto& [name, light] : registry) {
      if (light) owners.push_back(light);
    }
  }
  return owners;
}

void ZrvLightManager::registerPointLight(ZrvLightBase* light) {
  if (!light) return;
  // A light listed twice would refresh its shadows twice a frame, and unregisterPointLight takes
  // out just one entry.
  const bool listed = std::any_of(shadowPointLights.begin(), shadowPointLights.end(),
                                  [light](const auto& listedLight) { return listedLight.get() == light; });
  if (!listed) shadowPointLights.push_back(light->shared_from_this());
}

void ZrvLightManager::unregisterPointLight(const ZrvLightBase* light) {
  const auto found = std::find_if(shadowPointLights.begin(), shadowPointLights.end(),
                                  [light](const auto& listedLight) { return listedLight.get() == light; });
  if (found != shadowPointLights.end()) shadowPointLights.erase(found);
}

void ZrvLightManager::updatePointLightShadows() {
  // A light may leave the list while it refreshes.
  const std::vector<std::shared_ptr<ZrvLightBase>> listed = shadowPointLights;
  try {
    for (const auto& light : listed) {
      if (light && light->hasShadows()) light->updateShadows();
    }
  } catch (const std::exception& error) {
    ZrvLog::error("updatePointLightShadows", error.what());
  } catch (...) {
    ZrvLog::unknownError("updatePointLightShadows");
  }
}

bool ZrvLightManager::shadowTypeNeedsShadows(const std::string& shadowType) {
  // The match is exact, so any other text, even "none", asks for shadows.
  return !shadowType.empty() && shadowType != "None";
}

void ZrvLightManager::markLightNeedsShadows(const std::string& name) {
  if (name.empty()) return;
  // Stored before the light is called, so that lightNeedsShadows already answers true if the light
  // asks from within enableShadowsIfNeeded.
  lightsNeedingShadows.insert(name);
  if (ZrvLightBase* light = getLightObjectByName(name)) light->enableShadowsIfNeeded();
}

bool ZrvLightManager::lightNeedsShadows(const std::string& name) const { return lightsNeedingShadows.count(name) != 0; }

void ZrvLightManager::reconfigureAllDirectionalShadows() {
  // Walks a copy, because a light that registers or unregisters while rebuilding would change the
  // map under the loop. The copied pointers also keep each light alive until the loop ends.
  const LightObjects directional = lightsByKind[slot(ZrvLightKind::Directional)];
  for (const auto& [name, light] : directional) {
    if (light) light->reconfigureShadows();
  }
}

std::string ZrvLightManager::getNextLightName(const std::string& base) {
  return ZrvSourceFiles::getInstance()->getNextAutoName(base);
}

void ZrvLightManager::clear() {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  Ogre::SceneManager* sceneManager = engine ? engine->getSceneManager() : nullptr;
  ZrvShadowManager::getInstance()->releaseAllTextureShadows();

  // Lights clear themselves, so one that Lua keeps alive no longer points
  // at an OGRE light destroyed here; their by-kind unregistrations find
  // nothing to do.
  clearing = true;
  // Everything is moved into one list before any light is cleared, so the lights can call back
  // into the manager without disturbing a walk. A point light with shadows may be in the list
  // twice; its second clear finds no OGRE light left.
  std::vector<std::shared_ptr<ZrvLightBase>> owners = std::move(shadowPointLights);
  shadowPointLights.clear();
  for (auto kind = lightsByKind.rbegin(); kind != lightsByKind.rend(); ++kind) {
    for (auto& [name, light] : *kind) owners.push_back(std::move(light));
    // Moving the pointers out left null entries behind, so the map is emptied at once.
    kind->clear();
  }
  // The OGRE registry is still filled at this point, so each light can take out its own entry.
  // What remains in it afterwards is what the next loop destroys.
  for (const auto& light : owners) {
    if (light) light->clear();
  }
  // Lights held by nothing else die here, while the clearing flag is still set.
  owners.clear();
  clearing = false;

  // OGRE lights that no light object owned.
  if (sceneManager) {
    for (const auto& [name, light] : lights) {
      if (!light) continue;
      try {
        sceneManager->destroyMovableObject(light);
      } catch (...) {
        // Already gone; the next one is destroyed all the same.
      }
    }
  }
  lights.clear();
  lightMasks.clear();
  lightsNeedingShadows.clear();
  materialAmbientPickers.clear();
  effectAllMaterialLights.clear();
  lastTechniqueCount.clear();
  globalLightMask = 0;
  // The bits restart together with the emptied lightMasks. A name that kept its old mask could
  // otherwise share a bit with a new light, and entities lit by one would be lit by both.
  maskBits.reset();
}

}  // namespace Zorvane3D
