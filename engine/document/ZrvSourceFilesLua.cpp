// The store's one Lua entry: the global "getXmlNodeById".
#include "engine/document/ZrvSourceFiles.h"

#include "engine/document/ZrvXmlNode.h"
#include "engine/script/binding/LuaBinding.h"

namespace Zorvane3D {

void ZrvSourceFiles::initLua(lua_State* lua) {
  if (!lua) return;
  ZrvXmlNode::initLua(lua);
  // The Lua function holds only a weak pointer, so it does not keep the store alive; once the
  // store is gone, a lookup wraps an empty node.
  std::weak_ptr<ZrvSourceFiles> self = weak_from_this();
  LuaTable::globals(lua).setFunction("getXmlNodeById", [self](int id) {
    auto store = self.lock();
    return ZrvXmlNode(self, store ? store->getXmlNodeById(id) : pugi::xml_node());
  });
}

}  // namespace Zorvane3D
