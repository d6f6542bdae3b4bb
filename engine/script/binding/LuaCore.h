#pragma once

// The smallest part of the Lua binding layer: the types every other binding
// header shares and the few non-template entry points into the Lua C API
// that the templates call. lua.h stays out of every header of the layer.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

struct lua_State;

namespace Zorvane3D {

// Lua's integer type as built by Debian (LUA_INT_LONGLONG).
using LuaInteger = long long;

// The type of one Lua value; numbers are split into their two subtypes.
enum class LuaType {
  None,  // an argument position past the last argument
  Nil,
  Boolean,
  LightUserdata,
  Integer,
  Float,
  String,
  Table,
  Function,
  Userdata,
  Thread
};

// A failure inside the binding layer or a Lua error brought back to C++.
// Thrown across C++ frames only; at a C boundary it becomes a Lua error
// carrying what().
class LuaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the layer knows of one C++ class: its Lua name and its declared bases
// with the pointer adjustment to each. One record per class and process.
struct LuaClassInfo {
  using Cast = void* (*)(void*);
  struct Base {
    LuaClassInfo* info;
    Cast cast;
  };

  std::string name;
  std::vector<Base> bases;

  // The object seen as `target` (this class or a base, searched through the
  // bases' own declared bases), or null when `target` is no base.
  void* castTo(void* object, const LuaClassInfo& target) const;
};

// The userdata block of every object handed to Lua. `object` points at the
// object as the class it was pushed as; `owner` shares ownership when the
// object came as a shared_ptr; `destroyValue` destroys an object stored by
// value right after this block. A borrowed object has neither; when it may
// go before Lua does, `life` is the token of its life (`watched`), and the
// box stands for no object once the token has expired.
struct LuaBox {
  void* object = nullptr;
  const LuaClassInfo* info = nullptr;
  std::shared_ptr<void> owner;
  std::weak_ptr<const void> life;
  bool watched = false;
  void (*destroyValue)(void*) = nullptr;

  bool isDead() const { return watched && life.expired(); }
};

namespace LuaRaw {
std::string demangle(const std::type_info& type);
}  // namespace LuaRaw

template <class T>
LuaClassInfo& luaClassInfo() {
  static LuaClassInfo info{LuaRaw::demangle(typeid(T)), {}};
  return info;
}

// Thin wrappers of the C API for the templates; implemented in LuaCore.cpp.
// None of them runs Lua code; only running out of memory raises from them.
namespace LuaRaw {

enum class CallKind { Function, Setter };

int top(lua_State* L);
void setTop(lua_State* L, int top) noexcept;
void pop(lua_State* L, int count);
LuaType type(lua_State* L, int index);
// The value's type for error messages; a box whose object is gone is
// "dead " and the class name.
std::string typeName(lua_State* L, int index);

bool toBoolean(lua_State* L, int index);
LuaInteger toInteger(lua_State* L, int index);
double toNumber(lua_State* L, int index);
std::string_view toStringView(lua_State* L, int index);
bool isCallable(lua_State* L, int index);

void pushNil(lua_State* L);
void pushBoolean(lua_State* L, bool value);
void pushInteger(lua_State* L, LuaInteger value);
void pushNumber(lua_State* L, double value);
void pushString(lua_State* L, std::string_view value);
// A boolean at `index` becomes the integer 1 (true) or 0 (false) in place;
// any other value stays.
void booleanToInteger(lua_State* L, int index);

// A new userdata holding a LuaBox (with the class's metatable) followed by
// room for a value of `valueSize` bytes, whose address goes to `storage`.
LuaBox* newBox(lua_State* L, const LuaClassInfo& info, std::size_t valueSize,
               std::size_t valueAlign, void** storage);
// The object at `index` seen as `target`, or null. `owner` (optional)
// receives the box's shared owner. A released object, or a borrowed one
// whose life has ended, gives null.
void* toObject(lua_State* L, int index, const LuaClassInfo& target,
               std::shared_ptr<void>* owner = nullptr);

// Bound callables live in a userdata upvalue of their C closure.
void* newPayload(lua_State* L, std::size_t size, std::size_t align);
void pushClosure(lua_State* L, int (*thunk)(lua_State*), void (*destroy)(void*),
                 std::string_view name);
void* closurePayload(lua_State* L);

// Runs `body` and turns any C++ exception into a Lua error raised after
// every C++ frame of the call has been left.
int invokeGuarded(lua_State* L, int (*body)(lua_State*, CallKind), CallKind kind);
[[noreturn]] void throwArgumentError(lua_State* L, int index, std::string_view expected,
                                     CallKind kind);
[[noreturn]] void throwNoOverload(lua_State* L);

// Registry references; states are always kept as their main thread.
lua_State* mainThread(lua_State* L);
int makeRef(lua_State* L, int index);
void pushRef(lua_State* L, int ref);
void releaseRef(lua_State* L, int ref) noexcept;
// The string keys of the table at `index`, sorted; reads no metatable.
std::vector<std::string> sortedKeys(lua_State* L, int index);

}  // namespace LuaRaw

// Puts the stack of `L` back to the height it had when the guard was made.
class LuaStackGuard {
 public:
  explicit LuaStackGuard(lua_State* L) : state_(L), top_(LuaRaw::top(L)) {}
  ~LuaStackGuard() { LuaRaw::setTop(state_, top_); }
  LuaStackGuard(const LuaStackGuard&) = delete;
  LuaStackGuard& operator=(const LuaStackGuard&) = delete;

 private:
  lua_State* state_;
  int top_;
};

}  // namespace Zorvane3D
