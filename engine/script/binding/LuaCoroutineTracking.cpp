#include "engine/script/binding/LuaCoroutineTracking.h"

#include "engine/script/binding/LuaRunningStates.h"

#include <lua.hpp>

#include <mutex>

namespace Zorvane3D {

namespace {

// Lua's own functions (one library for every state). Each is called as C
// code from its replacement's call frame: it reads the same arguments and
// upvalue 1 there, names itself after the call, and raises as it would.
lua_CFunction luaResume = nullptr;
lua_CFunction luaClose = nullptr;
lua_CFunction luaWrap = nullptr;
lua_CFunction luaWrapped = nullptr;  // what wrap's functions run, with the coroutine as upvalue 1

// A chain slot may outlive its resume when an error jumps past the code
// that empties it (wrap raises the coroutine's error itself); until the
// next resume drops it, the slot's coroutine stays anchored in this table
// (index = slot + 1) so no collected state is ever armed. Its array part is
// made at its full size, so setting a slot never allocates or raises.
int enter(lua_State* L, int coroutine, int anchors) {
  const int before = LuaRunningStates::depth();
  const int at = LuaRunningStates::pushResumed(L, lua_tothread(L, coroutine));
  if (at < 0) return at;
  for (int slot = at + 1; slot < before; ++slot) {
    lua_pushnil(L);
    lua_rawseti(L, anchors, slot + 1);
  }
  lua_pushvalue(L, coroutine);
  lua_rawseti(L, anchors, at + 1);
  return at;
}

void leave(lua_State* L, int at, int anchors) {
  LuaRunningStates::popTo(at);
  // The results are on top; without room for one more the anchor waits for
  // the slot's next use.
  if (!lua_checkstack(L, 1)) return;
  lua_pushnil(L);
  lua_rawseti(L, anchors, at + 1);
}

// Past the chain's capacity it fails as Lua fails past its own nesting
// limit: a resume with false and the message, the others with an error.
int runTracked(lua_State* L, int coroutine, int anchors, lua_CFunction own, bool raiseWhenFull) {
  const int at = enter(L, coroutine, anchors);
  if (at == LuaRunningStates::kFull) {
    if (raiseWhenFull) return luaL_error(L, "C stack overflow");
    lua_pushboolean(L, 0);
    lua_pushliteral(L, "C stack overflow");
    return 2;
  }
  const int results = own(L);
  if (at >= 0) leave(L, at, anchors);
  return results;
}

int trackedResume(lua_State* L) {
  // Not a coroutine: Lua's own argument error.
  if (lua_type(L, 1) != LUA_TTHREAD) return luaResume(L);
  // Never raises for a coroutine: its errors come back as results.
  return runTracked(L, 1, lua_upvalueindex(1), luaResume, false);
}

int trackedWrapped(lua_State* L) { return runTracked(L, lua_upvalueindex(1), lua_upvalueindex(2), luaWrapped, true); }

int trackedWrap(lua_State* L) {
  luaWrap(L);
  lua_getupvalue(L, -1, 1);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushcclosure(L, &trackedWrapped, 2);
  return 1;
}

// A suspended or dead coroutine runs its pending __close handlers; closing
// a running or normal one is Lua's own error.
int trackedClose(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  lua_Debug frame;
  if (!co || co == L || (lua_status(co) == LUA_OK && lua_getstack(co, 0, &frame))) return luaClose(L);
  return runTracked(L, 1, lua_upvalueindex(1), luaClose, true);
}

lua_CFunction field(lua_State* L, const char* name) {
  lua_getfield(L, -1, name);
  const lua_CFunction function = lua_tocfunction(L, -1);
  lua_pop(L, 1);
  return function;
}

int nothing(lua_State*) { return 0; }

}  // namespace

void LuaCoroutineTracking::install(lua_State* L) {
  static std::once_flag once;
  std::call_once(once, [L] {
    luaResume = field(L, "resume");
    luaClose = field(L, "close");
    luaWrap = field(L, "wrap");
    lua_pushcfunction(L, luaWrap);
    lua_pushcfunction(L, &nothing);
    lua_call(L, 1, 1);
    luaWrapped = lua_tocfunction(L, -1);
    lua_pop(L, 1);
  });
  lua_createtable(L, LuaRunningStates::kCapacity, 0);
  const struct {
    const char* name;
    lua_CFunction function;
  } replaced[] = {{"resume", &trackedResume}, {"wrap", &trackedWrap}, {"close", &trackedClose}};
  for (const auto& entry : replaced) {
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, entry.function, 1);
    lua_setfield(L, -3, entry.name);
  }
  lua_pop(L, 1);
}

}  // namespace Zorvane3D
