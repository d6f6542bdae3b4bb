/*
 * Converts between Lua values and JSON with two recursive walks: toJson reads values from the Lua
 * stack and pushLua builds them there. Both count depth from 0 at the outermost value, refuse
 * tables at kMaxDepth and reserve their stack slots at every level. A round trip can change a
 * value: an empty JSON array becomes an empty Lua table, which converts back as an empty object.
 */
#include "engine/script/SaveLoadJson.h"

#include "engine/script/binding/LuaStack.h"
#include "utils/core/ZrvLog.h"

#include <lua.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace Zorvane3D::SaveLoadJson {

namespace {

using json = nlohmann::json;

void reserveStack(lua_State* L, int slots) {
  if (!lua_checkstack(L, slots)) throw std::runtime_error("Lua stack exhausted");
}

// With kMaxDepth at 100, tables at depths 0 to 99 pass and the one at depth 100 throws.
void checkDepth(int depth) {
  if (depth >= kMaxDepth) {
    throw std::runtime_error("value nested deeper than " + std::to_string(kMaxDepth) +
                             " levels (a table that contains itself?)");
  }
}

// A number key names an object member as "%f" prints it: 1 gives "1.000000".
std::string numberKeyName(double key) {
  // The largest double printed with "%f" takes 316 characters.
  char name[320];
  std::snprintf(name, sizeof name, "%f", key);
  return name;
}

// Stands for the whole object by its name. The pushed slots are left for the guard in toJson to
// drop.
json userdataToJson(lua_State* L, int index) {
  lua_pushvalue(L, index);
  lua_pushliteral(L, "name");
  try {
    // Ordinary field access, so a bound class's `name` property answers.
    LuaRaw::getTable(L);
  } catch (const LuaError&) {
    // A failed lookup must still leave a value on top for the type test below.
    lua_pushnil(L);
  }
  std::size_t length = 0;
  // The type is tested first because lua_tolstring would also accept a number and turn it into
  // text.
  const char* name = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &length) : nullptr;
  if (name && length > 0) return std::string(name, length);
  ZrvLog::message("ZrvSaveLoad: userdata without 'name' — stored as null");
  return nullptr;
}

json toJson(lua_State* L, int index, int depth);

json tableToJson(lua_State* L, int index, int depth) {
  checkDepth(depth);
  // A table is an array when all of its keys are numbers; its length is the
  // number of pairs, not the largest index.
  lua_Integer count = 0;
  bool allNumbers = true;
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    if (lua_type(L, -2) != LUA_TNUMBER) {
      allNumbers = false;
      // Leaving the traversal early means removing the key as well as the value; a normal step
      // keeps the key for lua_next.
      lua_pop(L, 2);
      break;
    }
    ++count;
    lua_pop(L, 1);
  }

  // An empty table has no keys to tell its kind and becomes an object.
  if (allNumbers && count >= 1) {
    json array = json::array();
    // Reads indices 1 to count whatever the keys were: {[1]='a', [3]='c'} has two pairs, so
    // indices 1 and 2 give ["a",null] and key 3 is left out.
    for (lua_Integer i = 1; i <= count; ++i) {
      lua_pushvalue(L, index);
      lua_pushinteger(L, i);
      // Unlike the raw count above, this read honours __index, which can fill a missing index.
      LuaRaw::getTable(L);
      array.push_back(toJson(L, lua_gettop(L), depth + 1));
      lua_pop(L, 1);
    }
    return array;
  }

  json object = json::object();
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    std::string name;
    switch (lua_type(L, -2)) {
      case LUA_TSTRING: {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, -2, &length);
        name.assign(text, length);
        break;
      }
      case LUA_TNUMBER:
        // lua_tonumber leaves the key as it is; lua_tolstring would turn it into a string in place
        // and confuse lua_next.
        name = numberKeyName(static_cast<double>(lua_tonumber(L, -2)));
        break;
      default:
        throw std::runtime_error(std::string("a table key of type ") + luaL_typename(L, -2) +
                                 " has no JSON form");
    }
    // Key 1 and key "1.000000" share one member name, so the one visited later wins.
    object[name] = toJson(L, lua_gettop(L), depth + 1);
    lua_pop(L, 1);
  }
  return object;
}

json toJson(lua_State* L, int index, int depth) {
  reserveStack(L, 4);
  // Restores the stack on return and on a throw; the loops in tableToJson rely on it when they pop
  // just their own slots.
  LuaStackGuard guard(L);
  switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL:
      return nullptr;
    case LUA_TBOOLEAN:
      return lua_toboolean(L, index) != 0;
    case LUA_TNUMBER:
      if (lua_isinteger(L, index)) return static_cast<std::int64_t>(lua_tointeger(L, index));
      return static_cast<double>(lua_tonumber(L, index));
    case LUA_TSTRING: {
      std::size_t length = 0;
      const char* text = lua_tolstring(L, index, &length);
      return std::string(text, length);
    }
    case LUA_TTABLE:
      return tableToJson(L, index, depth);
    case LUA_TUSERDATA:
      return userdataToJson(L, index);
    default:
      ZrvLog::message("ZrvSaveLoad: unsupported Lua value type — stored as null");
      return nullptr;
  }
}

// Leaves one new value on the stack. A throw leaves half-built tables behind, which jsonToSol
// removes.
void pushLua(lua_State* L, const json& value, int depth) {
  reserveStack(L, 3);
  switch (value.type()) {
    case json::value_t::object:
      checkDepth(depth);
      lua_createtable(L, 0, static_cast<int>(value.size()));
      for (const auto& [name, member] : value.items()) {
        lua_pushlstring(L, name.data(), name.size());
        pushLua(L, member, depth + 1);
        // Storing nil creates no entry, so a null member is missing from the Lua table.
        lua_rawset(L, -3);
      }
      break;
    case json::value_t::array: {
      checkDepth(depth);
      lua_createtable(L, static_cast<int>(value.size()), 0);
      lua_Integer position = 1;
      for (const json& element : value) {
        pushLua(L, element, depth + 1);
        // The position advances past nulls too, so ["a",null,"c"] keeps "c" at index 3.
        lua_rawseti(L, -2, position++);
      }
      break;
    }
    case json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      lua_pushlstring(L, text.data(), text.size());
      break;
    }
    case json::value_t::boolean:
      lua_pushboolean(L, value.get<bool>());
      break;
    case json::value_t::number_integer:
      lua_pushinteger(L, value.get<std::int64_t>());
      break;
    case json::value_t::number_unsigned:
      // Above the signed range the value wraps, as Lua integers do.
      lua_pushinteger(L, static_cast<lua_Integer>(value.get<std::uint64_t>()));
      break;
    case json::value_t::number_float:
      lua_pushnumber(L, value.get<double>());
      break;
    default:
      lua_pushnil(L);
      break;
  }
}

}  // namespace

json solToJson(lua_State* L, int index) {
  // The index is made absolute because a relative one such as -1 would name another slot after the
  // first push.
  return toJson(L, lua_absindex(L, index), 0);
}

void jsonToSol(lua_State* L, const json& value) {
  const int top = lua_gettop(L);
  try {
    pushLua(L, value, 0);
  } catch (...) {
    lua_settop(L, top);
    throw;
  }
}

}  // namespace Zorvane3D::SaveLoadJson
