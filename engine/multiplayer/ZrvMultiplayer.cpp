#include "engine/multiplayer/ZrvMultiplayer.h"

#include "engine/document/ZrvGuid.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/script/binding/LuaBinding.h"

namespace Zorvane3D {

namespace {

// The generated program hands every object of the document to the identity
// members, lights and 2D objects included: only 3D objects take part, and
// any other value (nil among them) stands for no object.
ZrvBase3D* sceneObjectOf(const LuaValue& value) { return value.is<ZrvBase3D*>() ? value.as<ZrvBase3D*>() : nullptr; }

}  // namespace

ZrvMultiplayer::ZrvMultiplayer() : localPlayerGuid(ZrvGuid::generate()) {}

ZrvMultiplayer* ZrvMultiplayer::getInstance() {
  static ZrvMultiplayer instance;
  return &instance;
}

void ZrvMultiplayer::initLua(lua_State* L) {
  LuaClass<ZrvMultiplayer>(L, "ZrvMultiplayer")
      .method("setProjectGuid", &ZrvMultiplayer::setProjectGuid)
      .method("setObjectGuid",
              [](ZrvMultiplayer& session, const LuaValue& object, const std::string& guid,
                 const std::string& originalGuid, bool isInstance) {
                session.setObjectGuid(sceneObjectOf(object), guid, originalGuid, isInstance);
              })
      .method("setObjectPlayerGuid",
              [](ZrvMultiplayer& session, const LuaValue& object, const std::string& playerGuid) {
                session.setObjectPlayerGuid(sceneObjectOf(object), playerGuid);
              });
}

void ZrvMultiplayer::registerObject(const std::string& guid, ZrvBase3D* object) { objects[guid] = object; }

void ZrvMultiplayer::unregisterObject(const std::string& guid) { objects.erase(guid); }

ZrvBase3D* ZrvMultiplayer::getModelByGuid(const std::string& guid) const {
  const auto found = objects.find(guid);
  return found == objects.end() ? nullptr : found->second;
}

}  // namespace Zorvane3D
