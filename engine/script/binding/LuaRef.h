#pragma once

// Lua values held from C++: any value (LuaValue), a table (LuaTable) and a
// callable kept for protected calls (LuaFunction). Each holds one reference
// in the state's registry and releases it when destroyed, so every holder
// must let go before its state is closed. Their template members are defined
// in LuaStack.h; this header is light enough for class headers that store
// Lua callbacks.

#include "engine/script/binding/LuaCore.h"

#include <string>
#include <string_view>
#include <vector>

namespace Zorvane3D {

class LuaValue;

// One reference to a Lua value in the registry of a state (its main thread,
// so a reference made inside a coroutine outlives the coroutine).
class LuaRef {
 public:
  LuaRef() noexcept = default;
  // References the value at `index` of `L`'s stack (nil or none included).
  LuaRef(lua_State* L, int index);
  LuaRef(const LuaRef& other);
  LuaRef(LuaRef&& other) noexcept;
  LuaRef& operator=(const LuaRef& other);
  LuaRef& operator=(LuaRef&& other) noexcept;
  ~LuaRef();

  // The main thread of the value's state; null for an empty reference.
  lua_State* state() const noexcept { return state_; }
  LuaType type() const;
  bool isNil() const { return type() == LuaType::Nil; }
  // A table or a userdata: a value whose fields can be read and written.
  bool isTableOrObject() const {
    const LuaType kind = type();
    return kind == LuaType::Table || kind == LuaType::Userdata;
  }
  // Pushes the value onto `L` (a thread of the same state), nil when empty.
  void push(lua_State* L) const;
  void reset() noexcept;

 private:
  lua_State* state_ = nullptr;
  int ref_ = -2;  // LUA_NOREF
};

// Any Lua value, with its type for inspection.
class LuaValue : public LuaRef {
 public:
  using LuaRef::LuaRef;

  // A new value of `L`'s state made from a C++ value.
  template <class T>
  static LuaValue make(lua_State* L, T&& value);

  template <class T>
  bool is() const;
  // The value as T; LuaError when it is not one.
  template <class T>
  T as() const;
};

// A Lua table. Reads and writes use ordinary indexing, so metamethods apply;
// when the table has a metatable they run in protected mode and a Lua error
// comes back as LuaError. The raw forms never run Lua code.
class LuaTable : public LuaRef {
 public:
  using LuaRef::LuaRef;

  static LuaTable create(lua_State* L);
  static LuaTable globals(lua_State* L);

  template <class V = LuaValue, class K>
  V get(const K& key) const;
  template <class K, class V>
  void set(const K& key, const V& value) const;
  template <class K, class V>
  void rawSet(const K& key, const V& value) const;
  // Binds a C++ callable (see LuaFunctionBinding.h) under `name`.
  template <class F>
  void setFunction(std::string_view name, F function) const;
  // The raw length (#) of the table.
  LuaInteger rawLength() const;
  bool hasMetatable() const;
};

struct LuaCallResult {
  bool ok = false;
  // On failure: the error text with its stack traceback.
  std::string error;
  // On success: every value the function returned.
  std::vector<LuaValue> values;

  explicit operator bool() const { return ok; }
};

// A callable Lua value (a function, or a table or userdata with __call),
// called in protected mode with LuaState::tracebackHandler as message handler.
class LuaFunction : public LuaRef {
 public:
  using LuaRef::LuaRef;

  template <class... A>
  LuaCallResult call(const A&... arguments) const;
};

}  // namespace Zorvane3D
