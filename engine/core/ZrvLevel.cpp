/*
 * Swaps in a level's new name first, then gives the engine both old and new, and exposes the name
 * to Lua.
 */
#include "engine/core/ZrvLevel.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/binding/LuaBinding.h"

#include <utility>

namespace Zorvane3D {

void ZrvLevel::setName(const std::string& value) {
  const std::string old = std::exchange(name, value);
  engine.renameLevel(old, value);
}

void ZrvLevel::initLua(lua_State* L) {
  LuaClass<ZrvLevel>(L, "ZrvLevel").property("name", &ZrvLevel::getName, &ZrvLevel::setName);
}

}  // namespace Zorvane3D
