#include "engine/multiplayer/ZrvMultiplayer.h"

#include "engine/script/binding/LuaBinding.h"

namespace Zorvane3D {

ZrvMultiplayer* ZrvMultiplayer::getInstance() {
  static ZrvMultiplayer instance;
  return &instance;
}

void ZrvMultiplayer::initLua(lua_State* L) {
  LuaClass<ZrvMultiplayer>(L, "ZrvMultiplayer").method("setProjectGuid", &ZrvMultiplayer::setProjectGuid);
}

void ZrvMultiplayer::registerObject(const std::string& guid, ZrvBase3D* object) { objects[guid] = object; }

void ZrvMultiplayer::unregisterObject(const std::string& guid) { objects.erase(guid); }

ZrvBase3D* ZrvMultiplayer::getModelByGuid(const std::string& guid) const {
  const auto found = objects.find(guid);
  return found == objects.end() ? nullptr : found->second;
}

}  // namespace Zorvane3D
