/*
 * Builds the metatable behind each registered class and fills it with members. classCreate has to
 * come first in a state: it files the metatable in the registry under the address of the class
 * record, where classAdd looks it up. Scripts reach members through two C closures that hold the
 * member tables as upvalues, so a member added later works at once. luaRegisteredClasses reads the
 * same tables back.
 */
#include "engine/script/binding/LuaClass.h"

#include "engine/script/binding/LuaInternal.h"

#include <algorithm>

namespace Zorvane3D::LuaRaw {
namespace {

// Private keys of a class metatable: its member tables and its type table.
const char kMethods = 0;
const char kGetters = 0;
const char kSetters = 0;
const char kNumbers = 0;
const char kTypeTable = 0;

// obj[key]: a method, else a getter's result, else the index fallback's.
// Plain C on purpose: errors raised below jump straight through it.
int indexMember(lua_State* L) {
  lua_settop(L, 2);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL) {
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
  }
  lua_pop(L, 1);
  if (lua_type(L, lua_upvalueindex(3)) == LUA_TNIL) return 0;
  lua_pushvalue(L, lua_upvalueindex(3));
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua_call(L, 2, 1);
  return 1;
}

// obj[key] = value: a setter, else the new-index fallback, else an error.
int newIndexMember(lua_State* L) {
  lua_settop(L, 3);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) {
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 3);
    lua_call(L, 2, 0);
    return 0;
  }
  lua_pop(L, 1);
  if (lua_type(L, lua_upvalueindex(3)) != LUA_TNIL) {
    lua_pushvalue(L, lua_upvalueindex(3));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_call(L, 3, 0);
    return 0;
  }
  const char* className = lua_tostring(L, lua_upvalueindex(4));
  if (lua_type(L, 2) != LUA_TSTRING) {
    return luaL_error(L, "%s has no member with a %s key", className, luaL_typename(L, 2));
  }
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL) {
    return luaL_error(L, "cannot assign to method '%s.%s'", className, lua_tostring(L, 2));
  }
  return luaL_error(L, "%s has no property '%s'", className, lua_tostring(L, 2));
}

// Stands in the getter or setter table like a real accessor, so the two lookup functions need no
// special case for read-only and write-only names.
int raiseStoredMessage(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  return lua_error(L);
}

void pushPropertyError(lua_State* L, const LuaClassInfo& info, std::string_view name,
                       const char* what) {
  lua_pushfstring(L, "property '%s.%s' is %s", info.name.c_str(), std::string(name).c_str(), what);
  lua_pushcclosure(L, &raiseStoredMessage, 1);
}

// metatable and value must be absolute indices, because the pushes here would shift relative ones.
// A name stored twice keeps the later value.
void storeInto(lua_State* L, int metatable, const char* key, std::string_view name, int value) {
  lua_rawgetp(L, metatable, key);
  lua_pushlstring(L, name.data(), name.size());
  lua_pushvalue(L, value);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void setFallback(lua_State* L, int metatable, const char* metamethod, int value) {
  lua_getfield(L, metatable, metamethod);
  lua_pushvalue(L, value);
  // The fallback is upvalue 3 in both closures, so one function serves both. lua_setupvalue pops
  // the value and changes the installed closure in place.
  lua_setupvalue(L, -2, 3);
  lua_pop(L, 1);
}

}  // namespace

// The index is made absolute before the loop pushes anything. Testing for a string first matters:
// lua_tostring would convert a number key in place and confuse lua_next. Lua gives no key order,
// hence the sort.
std::vector<std::string> sortedKeys(lua_State* L, int index) {
  std::vector<std::string> keys;
  index = lua_absindex(L, index);
  lua_pushnil(L);
  while (lua_next(L, index)) {
    lua_pop(L, 1);
    if (lua_type(L, -1) == LUA_TSTRING) keys.emplace_back(lua_tostring(L, -1));
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

void classCreate(lua_State* L, LuaClassInfo& info, std::string_view name) {
  // The name is stored first because newObjectMetatable receives only the record.
  info.name.assign(name);
  LuaStackGuard guard(L);
  newObjectMetatable(L, info);
  const int metatable = lua_gettop(L);
  lua_newtable(L);
  const int methods = lua_gettop(L);
  lua_newtable(L);
  const int getters = lua_gettop(L);
  lua_newtable(L);
  const int setters = lua_gettop(L);
  lua_pushvalue(L, methods);
  lua_rawsetp(L, metatable, &kMethods);
  lua_pushvalue(L, getters);
  lua_rawsetp(L, metatable, &kGetters);
  lua_pushvalue(L, setters);
  lua_rawsetp(L, metatable, &kSetters);
  lua_newtable(L);
  lua_rawsetp(L, metatable, &kNumbers);

  lua_pushvalue(L, methods);
  lua_pushvalue(L, getters);
  lua_pushnil(L);
  // The push order fixes the upvalue numbers that indexMember uses; nil keeps place 3 free for
  // setFallback.
  lua_pushcclosure(L, &indexMember, 3);
  lua_setfield(L, metatable, "__index");

  lua_pushvalue(L, setters);
  lua_pushvalue(L, methods);
  lua_pushnil(L);
  lua_pushlstring(L, info.name.data(), info.name.size());
  lua_pushcclosure(L, &newIndexMember, 4);
  lua_setfield(L, metatable, "__newindex");

  // The type table, reached by scripts as the global of the class name.
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_rawsetp(L, metatable, &kTypeTable);
  lua_pushglobaltable(L);
  lua_pushlstring(L, info.name.data(), info.name.size());
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);

  lua_pushvalue(L, metatable);
  // The record's address is the key, so registering the class again in this state replaces the
  // entry.
  lua_rawsetp(L, LUA_REGISTRYINDEX, &info);
}

// A slot that takes a function consumes it, even when this throws. With a stack top of 5, Method
// leaves 4 and ReadOnly leaves 5.
void classAdd(lua_State* L, const LuaClassInfo& info, MemberSlot slot, std::string_view name) {
  const bool takesFunction =
      slot != MemberSlot::ReadOnly && slot != MemberSlot::WriteOnly && slot != MemberSlot::Number;
  const int function = lua_gettop(L);
  const int restore = takesFunction ? function - 1 : function;
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &info) != LUA_TTABLE) {
    lua_settop(L, restore);
    throw LuaError("Lua type " + info.name + " was not created in this state");
  }
  const int metatable = lua_gettop(L);
  switch (slot) {
    case MemberSlot::Method: storeInto(L, metatable, &kMethods, name, function); break;
    case MemberSlot::Getter: storeInto(L, metatable, &kGetters, name, function); break;
    case MemberSlot::Setter: storeInto(L, metatable, &kSetters, name, function); break;
    case MemberSlot::ReadOnly:
      pushPropertyError(L, info, name, "read-only");
      storeInto(L, metatable, &kSetters, name, lua_gettop(L));
      break;
    case MemberSlot::WriteOnly:
      pushPropertyError(L, info, name, "write-only");
      storeInto(L, metatable, &kGetters, name, lua_gettop(L));
      break;
    case MemberSlot::Number:
      lua_pushboolean(L, 1);
      storeInto(L, metatable, &kNumbers, name, lua_gettop(L));
      break;
    case MemberSlot::IndexFallback: setFallback(L, metatable, "__index", function); break;
    case MemberSlot::NewIndexFallback: setFallback(L, metatable, "__newindex", function); break;
    // Files the function as "new" in the type table, so a second constructors or factories call
    // replaces the first; overloads have to arrive as one function.
    case MemberSlot::Constructor:
      lua_rawgetp(L, metatable, &kTypeTable);
      lua_pushvalue(L, function);
      lua_setfield(L, -2, "new");
      break;
  }
  lua_settop(L, restore);
}

}  // namespace Zorvane3D::LuaRaw

namespace Zorvane3D {

std::vector<LuaClassMembers> luaRegisteredClasses(lua_State* L) {
  using namespace LuaRaw;
  std::vector<LuaClassMembers> classes;
  LuaStackGuard guard(L);
  // A class's metatable is filed in the registry under its class record;
  // only registered classes have member tables.
  lua_pushnil(L);
  while (lua_next(L, LUA_REGISTRYINDEX)) {
    const int metatable = lua_gettop(L);
    if (lua_type(L, metatable - 1) == LUA_TLIGHTUSERDATA && lua_type(L, metatable) == LUA_TTABLE &&
        lua_rawgetp(L, metatable, &kMethods) == LUA_TTABLE) {
      LuaClassMembers members;
      members.methods = LuaRaw::sortedKeys(L, -1);
      lua_rawgetp(L, metatable, &kGetters);
      members.readable = LuaRaw::sortedKeys(L, -1);
      lua_rawgetp(L, metatable, &kSetters);
      members.writable = LuaRaw::sortedKeys(L, -1);
      lua_rawgetp(L, metatable, &kNumbers);
      members.numericProperties = LuaRaw::sortedKeys(L, -1);
      lua_getfield(L, metatable, "__name");
      members.name = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
      lua_rawgetp(L, metatable, &kTypeTable);
      members.constructible = lua_type(L, -1) == LUA_TTABLE && lua_getfield(L, -1, "new") != LUA_TNIL;
      classes.push_back(std::move(members));
    }
    // Drops the value and whatever was pushed above it but keeps the key, which lua_next needs to
    // go on.
    lua_settop(L, metatable - 1);
  }
  std::sort(classes.begin(), classes.end(),
            [](const LuaClassMembers& a, const LuaClassMembers& b) { return a.name < b.name; });
  return classes;
}

}  // namespace Zorvane3D
