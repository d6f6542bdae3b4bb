/*
 * Keeps a fog's entry in the fog manager in step with its name and with whether it is in the
 * scene. Entering the scene adds the entry, leaving or destruction drops it and a rename moves it,
 * with a recompute of the fog state afterwards. Setters store their value first and then notify
 * the manager by name; outside the scene they only store it.
 */
#include "engine/lighting/ZrvFog.h"

#include "engine/lighting/ColorUtils.h"
#include "engine/lighting/ZrvFogManager.h"
#include "engine/script/binding/LuaBinding.h"

#include <cmath>

namespace Zorvane3D {

// Makes sure the manager exists before any fog does, since the destructor may call it.
ZrvFog::ZrvFog() { ZrvFogManager::getInstance(); }

ZrvFog::~ZrvFog() {
  // Only an entry that still holds this fog is ours to drop: the manager
  // may be releasing it while it replaces or empties its registry.
  if (inScene && !name.empty() && ZrvFogManager::getInstance()->unregisterFog(name, this)) {
    ZrvFogManager::getInstance()->updateFogState();
  }
}

void ZrvFog::addToScene() {
  if (inScene) return;
  ZrvFogManager* manager = ZrvFogManager::getInstance();
  // A fog without a name enters the scene unregistered; setName registers it once it gets one.
  if (!name.empty()) manager->registerFog(name, this);
  inScene = true;
  manager->updateFogState();
}

void ZrvFog::clear() {
  if (inScene && !name.empty()) {
    ZrvFogManager* manager = ZrvFogManager::getInstance();
    // The registry may hold the only reference.
    const std::shared_ptr<ZrvFog> self = weak_from_this().lock();
    manager->unregisterFog(name, this);
    inScene = false;
    manager->updateFogState();
  }
  inScene = false;
}

void ZrvFog::setName(const std::string& newName) {
  if (newName == name) return;
  if (!inScene) {
    name = newName;
    return;
  }
  ZrvFogManager* manager = ZrvFogManager::getInstance();
  // Held for the move: the registry may hold the only reference.
  const std::shared_ptr<ZrvFog> self = weak_from_this().lock();
  // The old name is the key of the entry, so it has to be removed before the name changes. An
  // empty name on either side skips its half of the move, and one recompute at the end covers
  // both.
  if (!name.empty()) manager->unregisterFog(name, this);
  name = newName;
  if (!name.empty()) manager->registerFog(name, this);
  manager->updateFogState();
}

void ZrvFog::setMinDistance(float distance) {
  if (!std::isfinite(distance)) return;
  minDistance = distance;
  updateFog();
}

void ZrvFog::setMaxDistance(float distance) {
  if (!std::isfinite(distance)) return;
  maxDistance = distance;
  updateFog();
}

std::string ZrvFog::getFogColor() const { return ColorUtils::colorToString(fogColor); }

void ZrvFog::setFogColor(const std::string& text) {
  fogColor = ColorUtils::parseColor(text);
  updateFog();
}

void ZrvFog::setEffectAllMaterials(int value) {
  if (value == effectAllMaterials) return;
  effectAllMaterials = value;
  // Has its own call because it changes what the fog covers, not how it looks. Going from 1 to 2
  // stores the 2 but still sends true.
  if (inScene) ZrvFogManager::getInstance()->setFogEffectAllMaterials(name, value != 0);
}

void ZrvFog::setVisible(int value) {
  if (value == visible) return;
  visible = value;
  updateFog();
}

void ZrvFog::updateFog() {
  if (inScene) ZrvFogManager::getInstance()->updateFog(name);
}

void ZrvFog::initLua(lua_State* L) {
  using T = ZrvFog;
  // The factory makes shared pointers because clear and setName lock a weak reference to the fog
  // itself. The node given to addToScene is dropped, and getNode returns nil.
  LuaClass<T>(L, "ZrvFog")
      .factories([] { return std::make_shared<T>(); })
      .method("init", &T::init)
      .method("addToScene", [](T& fog, const LuaValue&) { fog.addToScene(); })
      .method("clear", &T::clear)
      .method("remove", &T::remove)
      .method("getNode", [](T&) { return LuaValue{}; })
      .property("xmlId", &T::getXmlId, &T::setXmlId)
      .property("name", &T::getName, &T::setName)
      .property("level", &T::getLevel, &T::setLevel)
      .property("minDistance", &T::getMinDistance, &T::setMinDistance)
      .property("maxDistance", &T::getMaxDistance, &T::setMaxDistance)
      .property("fogColor", &T::getFogColor, &T::setFogColor)
      .property("effectAllMaterials", &T::getEffectAllMaterials, &T::setEffectAllMaterials)
      .property("visible", &T::getVisible, &T::setVisible)
      .property("gizmoEnabled", &T::getGizmoEnabled, &T::setGizmoEnabled);
}

}  // namespace Zorvane3D
