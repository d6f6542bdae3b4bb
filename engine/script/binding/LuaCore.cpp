/*
 * Carries C++ objects and bound callables through Lua's C API. An object travels as a LuaBox in a
 * userdata whose metatable bears a private mark; reading it back checks the mark, then the box's
 * state, then walks the class records to reach the wanted base. A callable lives in a userdata
 * that becomes upvalue 1 of a C closure, with its name as upvalue 2, and the error helpers read
 * that name back. C++ exceptions are parked in a per-thread string until their frames are gone,
 * then raised as Lua errors. Metatables are built on first use and cached in each state's
 * registry.
 */
#include "engine/script/binding/LuaCore.h"

#include "engine/script/binding/LuaInternal.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace Zorvane3D {

// The header declares the integer type itself to keep lua.h out, so this is where the two
// definitions are compared.
static_assert(std::is_same_v<lua_Integer, LuaInteger>, "the binding layer expects 64-bit Lua integers");

// Depth-first search that adjusts the pointer at every step. For C deriving from B deriving from
// A, a C seen as A goes through the cast to B, then B's cast to A. The first path found wins.
void* LuaClassInfo::castTo(void* object, const LuaClassInfo& target) const {
  if (this == &target) return object;
  for (const Base& base : bases) {
    if (void* cast = base.info->castTo(base.cast(object), target)) return cast;
  }
  return nullptr;
}

namespace LuaRaw {
namespace {

// Addresses used as private keys: the mark of object metatables and the
// registry slot of the metatable of callable payloads.
const char kObjectMark = 0;
const char kPayloadMetatable = 0;

// Room in front of a bound callable: how to destroy it and where it starts.
struct PayloadHeader {
  // Null when the callable needs no destructor or has already been destroyed.
  void (*destroy)(void*);
  std::size_t offset;
};

// Lives outside the call frames because lua_error may jump without running destructors, which
// would leak a local string.
thread_local std::string pendingError;

// Called from catch blocks, so nothing may escape it: if copying the text runs out of memory, the
// message becomes empty.
void notePending(const char* what) noexcept {
  try {
    pendingError.assign(what);
  } catch (...) {
    pendingError.clear();
  }
}

// Rounds up to a multiple of `align`, which must not be zero: 13 with 8 gives 20 / 8 * 8 = 16.
std::size_t alignUp(std::size_t value, std::size_t align) {
  return (value + align - 1) / align * align;
}

// Where a value of `align` can start at or after `offset` bytes into a block
// that Lua aligned for its own largest type.
std::size_t placeValue(void* block, std::size_t offset, std::size_t align) {
  // Rounds the real address, not the offset, since `align` may exceed Lua's own alignment. A block
  // at 1000 with offset 20 and align 16 rounds 1020 up to 1024, so the value starts at 24.
  const auto base = reinterpret_cast<std::uintptr_t>(block);
  return alignUp(base + offset, align) - base;
}

// Stands in for the LuaBox destructor, as Lua frees the block without running one. `object` is
// cleared first, so a destructor that reaches this box again finds it released. `info` stays,
// because objectToString still reads the class name.
void releaseBox(LuaBox* box) noexcept {
  void* object = box->object;
  box->object = nullptr;
  if (object && box->destroyValue) box->destroyValue(object);
  box->destroyValue = nullptr;
  box->owner.reset();
  box->life.reset();
}

int objectGc(lua_State* L) {
  if (LuaBox* box = boxAt(L, 1)) releaseBox(box);
  return 0;
}

// Pushing one object twice makes two boxes, so equality compares the objects' addresses. Lua asks
// only for two different userdata; a released or dead box equals no other box.
int objectEq(lua_State* L) {
  LuaBox* a = boxAt(L, 1);
  LuaBox* b = boxAt(L, 2);
  lua_pushboolean(L, a && b && a->object && a->object == b->object && !a->isDead() && !b->isDead());
  return 1;
}

int objectToString(lua_State* L) {
  LuaBox* box = boxAt(L, 1);
  if (!box) return luaL_error(L, "object expected");
  lua_pushfstring(L, "%s: %p", box->info->name.c_str(), box->object);
  return 1;
}

int payloadGc(lua_State* L) {
  auto* header = static_cast<PayloadHeader*>(lua_touserdata(L, 1));
  if (header && header->destroy) {
    void (*destroy)(void*) = header->destroy;
    // Cleared before the call so the callable cannot be destroyed twice.
    header->destroy = nullptr;
    destroy(reinterpret_cast<char*>(header) + header->offset);
  }
  return 0;
}

// Leaves the metatable on the stack. `__gc` has to be in place before the table is first attached,
// since Lua marks a userdata for finalization only if the field exists at that moment.
void pushPayloadMetatable(lua_State* L) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kPayloadMetatable) == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_createtable(L, 0, 2);
  lua_pushcfunction(L, &payloadGc);
  lua_setfield(L, -2, "__gc");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  lua_pushvalue(L, -1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kPayloadMetatable);
}

// The class's metatable in this state, made bare on first use for classes
// that were never registered (their objects can still be passed around).
void pushMetatable(lua_State* L, const LuaClassInfo& info) {
  // The record's address is the key, so a LuaClassInfo must stay where it is while the state
  // lives.
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &info) == LUA_TTABLE) return;
  lua_pop(L, 1);
  newObjectMetatable(L, info);
  lua_pushvalue(L, -1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &info);
}

// Valid only while a closure made by pushClosure is running, as it reads that closure's second
// upvalue.
std::string closureName(lua_State* L) {
  const char* name = lua_tostring(L, lua_upvalueindex(2));
  return name ? name : "?";
}

}  // namespace

std::string demangle(const std::type_info& type) {
  int status = 0;
  char* text = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // Falls back to the raw type name if demangling fails; `text` is then null, which free accepts.
  std::string name = status == 0 && text ? text : type.name();
  std::free(text);
  return name;
}

// Tells boxes from the userdata of other libraries by the mark in the metatable; without that
// check the cast would read foreign memory as a LuaBox. Leaves the stack as it was.
LuaBox* boxAt(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
  lua_rawgetp(L, -1, &kObjectMark);
  const bool isBox = lua_toboolean(L, -1);
  lua_pop(L, 2);
  return isBox ? static_cast<LuaBox*>(lua_touserdata(L, index)) : nullptr;
}

void newObjectMetatable(lua_State* L, const LuaClassInfo& info) {
  lua_createtable(L, 0, 8);
  lua_pushboolean(L, 1);
  lua_rawsetp(L, -2, &kObjectMark);
  lua_pushcfunction(L, &objectGc);
  lua_setfield(L, -2, "__gc");
  lua_pushcfunction(L, &objectEq);
  lua_setfield(L, -2, "__eq");
  lua_pushcfunction(L, &objectToString);
  lua_setfield(L, -2, "__tostring");
  lua_pushlstring(L, info.name.data(), info.name.size());
  lua_setfield(L, -2, "__name");
  // Scripts get no handle on the metatable, so they cannot run __gc early.
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
}

// Never calls `__tostring`, so reading an error runs no Lua code. The explicit length keeps
// embedded zero bytes.
std::string errorText(lua_State* L, int index) {
  const int type = lua_type(L, index);
  if (type == LUA_TSTRING || type == LUA_TNUMBER) {
    std::size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return std::string(text, length);
  }
  return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}

int top(lua_State* L) { return lua_gettop(L); }

void setTop(lua_State* L, int top) noexcept { lua_settop(L, top); }

void pop(lua_State* L, int count) { lua_pop(L, count); }

LuaType type(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNIL: return LuaType::Nil;
    case LUA_TBOOLEAN: return LuaType::Boolean;
    case LUA_TLIGHTUSERDATA: return LuaType::LightUserdata;
    // The subtype decides, not the value: 3 is Integer, 3.0 is Float.
    case LUA_TNUMBER: return lua_isinteger(L, index) ? LuaType::Integer : LuaType::Float;
    case LUA_TSTRING: return LuaType::String;
    case LUA_TTABLE: return LuaType::Table;
    case LUA_TFUNCTION: return LuaType::Function;
    case LUA_TUSERDATA: return LuaType::Userdata;
    case LUA_TTHREAD: return LuaType::Thread;
    default: return LuaType::None;
  }
}

std::string typeName(lua_State* L, int index) {
  switch (type(L, index)) {
    case LuaType::None: return "no value";
    case LuaType::Integer: return "integer";
    case LuaType::Float: return "float";
    case LuaType::Userdata:
      if (LuaBox* box = boxAt(L, index)) {
        if (!box->object) return "released object";
        return box->isDead() ? "dead " + box->info->name : box->info->name;
      }
      return luaL_typename(L, index);
    default: return luaL_typename(L, index);
  }
}

bool toBoolean(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }

LuaInteger toInteger(lua_State* L, int index) { return lua_tointeger(L, index); }

double toNumber(lua_State* L, int index) { return lua_tonumber(L, index); }

// The view points into Lua's memory and holds only while the string stays reachable there. A
// number is turned into a string in its stack slot; other types give an empty view.
std::string_view toStringView(lua_State* L, int index) {
  std::size_t length = 0;
  const char* text = lua_tolstring(L, index, &length);
  return text ? std::string_view(text, length) : std::string_view();
}

bool isCallable(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TFUNCTION) return true;
  // luaL_getmetafield pushes nothing when the field is missing, so only the success path pops.
  if (luaL_getmetafield(L, index, "__call") == LUA_TNIL) return false;
  lua_pop(L, 1);
  return true;
}

void pushNil(lua_State* L) { lua_pushnil(L); }

void pushBoolean(lua_State* L, bool value) { lua_pushboolean(L, value ? 1 : 0); }

void pushInteger(lua_State* L, LuaInteger value) { lua_pushinteger(L, value); }

void pushNumber(lua_State* L, double value) { lua_pushnumber(L, value); }

void pushString(lua_State* L, std::string_view value) {
  lua_pushlstring(L, value.data(), value.size());
}

// `index` must count from the bottom: after the push, a negative one would name a different slot.
void booleanToInteger(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TBOOLEAN) return;
  lua_pushinteger(L, lua_toboolean(L, index) ? 1 : 0);
  lua_replace(L, index);
}

LuaBox* newBox(lua_State* L, const LuaClassInfo& info, std::size_t valueSize,
               std::size_t valueAlign, void** storage) {
  // The extra `valueAlign` bytes cover the padding placeValue may insert, at most `valueAlign` -
  // 1.
  const std::size_t size = sizeof(LuaBox) + (valueSize ? valueSize + valueAlign : 0);
  void* block = lua_newuserdatauv(L, size, 0);
  // Constructed before the metatable is attached, so objectGc never sees raw memory. `object` is
  // still null on return, and the box reads as released until the caller sets it.
  auto* box = new (block) LuaBox();
  box->info = &info;
  if (storage) *storage = static_cast<char*>(block) + placeValue(block, sizeof(LuaBox), valueAlign);
  pushMetatable(L, info);
  lua_setmetatable(L, -2);
  return box;
}

void* toObject(lua_State* L, int index, const LuaClassInfo& target, std::shared_ptr<void>* owner) {
  LuaBox* box = boxAt(L, index);
  if (!box || !box->object || box->isDead()) return nullptr;
  // The stored pointer has the type the object was pushed as, so the cast must start from that
  // class. On failure `owner` is left untouched.
  void* object = box->info->castTo(box->object, target);
  if (object && owner) *owner = box->owner;
  return object;
}

void* newPayload(lua_State* L, std::size_t size, std::size_t align) {
  void* block = lua_newuserdatauv(L, sizeof(PayloadHeader) + size + align, 0);
  // With no `destroy` and no metatable yet, a callable whose construction throws is never
  // destroyed.
  auto* header = new (block) PayloadHeader{nullptr, 0};
  header->offset = placeValue(block, sizeof(PayloadHeader), align);
  return static_cast<char*>(block) + header->offset;
}

// Expects the userdata from newPayload on top, its callable already constructed, and replaces it
// with the closure. Callables without a `destroy` get no metatable and so no finalizer.
void pushClosure(lua_State* L, int (*thunk)(lua_State*), void (*destroy)(void*),
                 std::string_view name) {
  if (destroy) {
    static_cast<PayloadHeader*>(lua_touserdata(L, -1))->destroy = destroy;
    pushPayloadMetatable(L);
    lua_setmetatable(L, -2);
  }
  lua_pushlstring(L, name.data(), name.size());
  lua_pushcclosure(L, thunk, 2);
}

void* closurePayload(lua_State* L) {
  auto* header = static_cast<PayloadHeader*>(lua_touserdata(L, lua_upvalueindex(1)));
  return reinterpret_cast<char*>(header) + header->offset;
}

// The text is copied inside the handlers because the exception dies with them; lua_error waits
// until both are left.
int invokeGuarded(lua_State* L, int (*body)(lua_State*, CallKind), CallKind kind) {
  try {
    return body(L, kind);
  } catch (const std::exception& error) {
    notePending(error.what());
  } catch (...) {
    notePending("unknown C++ exception");
  }
  // Every C++ frame of the call is gone: lua_error may now jump.
  lua_pushlstring(L, pendingError.data(), pendingError.size());
  return lua_error(L);
}

void throwArgumentError(lua_State* L, int index, std::string_view expected, CallKind kind) {
  const std::string name = closureName(L);
  std::string detail(expected);
  detail.append(" expected, got ").append(typeName(L, index));
  if (kind == CallKind::Setter) {
    throw LuaError("bad value for property '" + name + "' (" + detail + ")");
  }
  // Like Lua's own messages, count arguments after the object in obj:f().
  int shown = index;
  lua_Debug call;
  if (lua_getstack(L, 0, &call) && lua_getinfo(L, "n", &call) && call.namewhat &&
      std::strcmp(call.namewhat, "method") == 0) {
    // For obj:f(5), a bad 5 sits at index 2 and is shown as #1; a bad obj at index 1 drops to 0
    // and is reported as self.
    if (--shown == 0) throw LuaError("calling '" + name + "' on bad self (" + detail + ")");
  }
  throw LuaError("bad argument #" + std::to_string(shown) + " to '" + name + "' (" + detail + ")");
}

void throwNoOverload(lua_State* L) {
  std::string arguments;
  for (int i = 1; i <= lua_gettop(L); ++i) {
    if (i > 1) arguments += ", ";
    arguments += typeName(L, i);
  }
  throw LuaError("no form of '" + closureName(L) + "' takes (" + arguments + ")");
}

// A coroutine can be collected while a reference is still held; the main thread lasts as long as
// the state.
lua_State* mainThread(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
  lua_State* main = lua_tothread(L, -1);
  lua_pop(L, 1);
  return main;
}

// Works on a copy, so the value at `index` stays. Nil yields Lua's fixed nil reference, which
// pushRef turns back into nil and releaseRef ignores.
int makeRef(lua_State* L, int index) {
  lua_pushvalue(L, index);
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

void pushRef(lua_State* L, int ref) { lua_rawgeti(L, LUA_REGISTRYINDEX, ref); }

void releaseRef(lua_State* L, int ref) noexcept { luaL_unref(L, LUA_REGISTRYINDEX, ref); }

}  // namespace LuaRaw
}  // namespace Zorvane3D
