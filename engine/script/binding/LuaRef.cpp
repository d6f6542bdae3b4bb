/*
 * Holds Lua values for C++ through registry references and carries out the table accesses and
 * calls made on them. A holder pushes its value back from the registry, and the operation then
 * works on the top of the stack. Tables without a metatable are accessed raw; other values go
 * through lua_pcall, so a failing metamethod surfaces as LuaError. Function calls report failure
 * in their result instead. Both protected paths open a watchdog entry before lua_pcall.
 */
#include "engine/script/binding/LuaRef.h"

#include "engine/script/binding/LuaInternal.h"
#include "engine/script/binding/LuaStack.h"
#include "engine/script/binding/LuaState.h"
#include "engine/script/binding/LuaWatchdog.h"

namespace Zorvane3D {

LuaRef::LuaRef(lua_State* L, int index)
    : state_(LuaRaw::mainThread(L)), ref_(LuaRaw::makeRef(L, index)) {}

LuaRef::LuaRef(const LuaRef& other) : state_(other.state_), ref_(other.ref_) {
  // Negative references (LUA_NOREF, LUA_REFNIL) own no registry slot and are copied as they are. A
  // real one needs a slot of its own, or two holders would release the same one.
  if (state_ && ref_ >= 0) {
    LuaRaw::pushRef(state_, other.ref_);
    ref_ = luaL_ref(state_, LUA_REGISTRYINDEX);
  }
}

LuaRef::LuaRef(LuaRef&& other) noexcept : state_(other.state_), ref_(other.ref_) {
  other.state_ = nullptr;
  other.ref_ = LUA_NOREF;
}

LuaRef& LuaRef::operator=(const LuaRef& other) {
  if (this != &other) *this = LuaRef(other);
  return *this;
}

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept {
  if (this != &other) {
    reset();
    state_ = other.state_;
    ref_ = other.ref_;
    other.state_ = nullptr;
    other.ref_ = LUA_NOREF;
  }
  return *this;
}

LuaRef::~LuaRef() { reset(); }

void LuaRef::reset() noexcept {
  if (state_) LuaRaw::releaseRef(state_, ref_);
  state_ = nullptr;
  ref_ = LUA_NOREF;
}

LuaType LuaRef::type() const {
  if (!state_) return LuaType::Nil;
  LuaStackGuard guard(state_);
  LuaRaw::pushRef(state_, ref_);
  return LuaRaw::type(state_, -1);
}

void LuaRef::push(lua_State* L) const {
  if (state_) LuaRaw::pushRef(L, ref_);
  else lua_pushnil(L);
}

LuaTable LuaTable::create(lua_State* L) {
  LuaStackGuard guard(L);
  lua_newtable(L);
  return LuaTable(L, -1);
}

LuaTable LuaTable::globals(lua_State* L) {
  LuaStackGuard guard(L);
  lua_pushglobaltable(L);
  return LuaTable(L, -1);
}

LuaInteger LuaTable::rawLength() const {
  if (!state()) return 0;
  LuaStackGuard guard(state());
  push(state());
  return static_cast<LuaInteger>(lua_rawlen(state(), -1));
}

bool LuaTable::hasMetatable() const {
  if (!state()) return false;
  LuaStackGuard guard(state());
  push(state());
  return lua_getmetatable(state(), -1) != 0;
}

namespace LuaRaw {
namespace {

// A plain table can be read and written raw: no Lua code can run.
bool isPlainTable(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TTABLE) return false;
  // lua_getmetatable pushes nothing when there is no metatable, so only the other path pops.
  if (!lua_getmetatable(L, index)) return true;
  lua_pop(L, 1);
  return false;
}

int getTableProtected(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}

int setTableProtected(lua_State* L) {
  lua_settable(L, 1);
  return 0;
}

void runProtected(lua_State* L, lua_CFunction function, int argumentCount, int resultCount) {
  lua_pushcfunction(L, function);
  // Moves the function below its arguments: with two, [table, key, f] becomes [f, table, key], and
  // the table is index 1 inside the callee.
  lua_insert(L, -argumentCount - 1);
  LuaWatchdog::Entry entry(L);
  if (lua_pcall(L, argumentCount, resultCount, 0) != LUA_OK) {
    std::string message = errorText(L, -1);
    lua_pop(L, 1);
    throw LuaError(message);
  }
}

}  // namespace

void getTable(lua_State* L) {
  if (isPlainTable(L, -2)) {
    lua_rawget(L, -2);
    // lua_rawget has replaced the key with the value; dropping the table beneath leaves just the
    // value.
    lua_remove(L, -2);
    return;
  }
  runProtected(L, &getTableProtected, 2, 1);
}

void setTable(lua_State* L) {
  if (isPlainTable(L, -3)) {
    rawSetTable(L);
    return;
  }
  runProtected(L, &setTableProtected, 3, 0);
}

void rawSetTable(lua_State* L) {
  if (lua_type(L, -3) != LUA_TTABLE) {
    lua_pop(L, 3);
    throw LuaError("table expected");
  }
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

LuaCallResult protectedCall(lua_State* L, int argumentCount) {
  // The callable's index. With it at 5 and two arguments, the top is 7 and base is 5; the handler
  // takes 5, the callable moves to 6, and results start at 6.
  const int base = lua_gettop(L) - argumentCount;
  lua_pushcfunction(L, &LuaState::tracebackHandler);
  lua_insert(L, base);
  LuaCallResult result;
  LuaWatchdog::Entry entry(L);
  if (lua_pcall(L, argumentCount, LUA_MULTRET, base) != LUA_OK) {
    result.error = errorText(L, -1);
  } else {
    result.ok = true;
    for (int i = base + 1; i <= lua_gettop(L); ++i) result.values.emplace_back(L, i);
  }
  // Drops the handler along with the results or the error value.
  lua_settop(L, base - 1);
  return result;
}

void throwConversionError(lua_State* L, int index, std::string_view expected,
                          std::string_view what) {
  std::string message(what);
  message.append(": ").append(expected).append(" expected, got ").append(typeName(L, index));
  throw LuaError(message);
}

}  // namespace LuaRaw
}  // namespace Zorvane3D
