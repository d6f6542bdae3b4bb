#pragma once

// Shared by the binding layer's own .cpp files; nothing else includes it.

#include "engine/script/binding/LuaCore.h"

#include <lua.hpp>

#include <string>

namespace Zorvane3D::LuaRaw {

// The box of a userdata made by this layer, or null for any other value.
LuaBox* boxAt(lua_State* L, int index);
// Pushes a new metatable with the metamethods every object has (__gc, __eq,
// __tostring, __name) and the mark that tells this layer's userdata apart.
void newObjectMetatable(lua_State* L, const LuaClassInfo& info);
// The text of an error value, for C++ callers.
std::string errorText(lua_State* L, int index);

}  // namespace Zorvane3D::LuaRaw
