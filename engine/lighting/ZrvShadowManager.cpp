/*
 * Holds the scene-wide shadow quality and distance and passes changes on to the directional
 * lights. A setter first replaces unusable input with the default and stops if nothing changed.
 * Otherwise it ends in notifySettingsChanged, which rebuilds shadows only if the scene already has
 * a shadow technique. Lua goes through the same setters.
 */
#include "engine/lighting/ZrvShadowManager.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/script/binding/LuaBinding.h"

#include <OgreSceneManager.h>

#include <cmath>

namespace Zorvane3D {

namespace {

struct Quality {
  const char* name;
  int textureSize;
};

// "High" is left out on purpose of the lookup: it is the name for any size not listed, as 2048 is
// the size for any name not listed.
constexpr Quality kQualities[] = {{"Low", 512}, {"Medium", 1024}, {"Very High", 4096}};

}  // namespace

ZrvShadowManager* ZrvShadowManager::getInstance() {
  static ZrvShadowManager* const instance = new ZrvShadowManager();
  return instance;
}

std::string ZrvShadowManager::getShadowQualityString() const {
  for (const Quality& quality : kQualities) {
    if (quality.textureSize == textureSize) return quality.name;
  }
  return "High";
}

void ZrvShadowManager::setShadowQuality(const std::string& quality) {
  int size = kDefaultTextureSize;
  for (const Quality& known : kQualities) {
    if (quality == known.name) size = known.textureSize;
  }
  if (size == textureSize) return;
  textureSize = size;
  notifySettingsChanged();
}

void ZrvShadowManager::setShadowDistance(float distance) {
  // NaN is not <= 0, so the isfinite test is what catches it.
  if (!std::isfinite(distance) || distance <= 0.0f) distance = kDefaultDistance;
  if (distance == shadowDistance) return;
  shadowDistance = distance;
  notifySettingsChanged();
}

void ZrvShadowManager::notifySettingsChanged() {
  // Raised before the early return, so the change is counted even when nothing is rebuilt.
  ++settingsGeneration;
  const Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  const Ogre::SceneManager* sceneManager = engine ? engine->getSceneManager() : nullptr;
  // Without shadows yet, the next light that sets them up reads the values.
  if (!sceneManager || sceneManager->getShadowTechnique() == Ogre::SHADOWTYPE_NONE) return;
  ZrvLightManager::getInstance()->reconfigureAllDirectionalShadows();
}

// Filed shadow requests and the generation counter stay as they are.
void ZrvShadowManager::clear() {
  textureSize = kDefaultTextureSize;
  shadowDistance = kDefaultDistance;
}

void ZrvShadowManager::initLua(lua_State* L) {
  LuaClass<ZrvShadowManager>(L, "ZrvShadowManager")
      .property("shadowQuality", &ZrvShadowManager::getShadowQualityString, &ZrvShadowManager::setShadowQuality)
      .property("shadowDistance", &ZrvShadowManager::getShadowDistance, &ZrvShadowManager::setShadowDistance)
      .readOnly("textureSize", &ZrvShadowManager::getShadowTextureSize);
}

}  // namespace Zorvane3D
