#pragma once

// How each C++ type crosses the Lua stack. LuaStack<T> offers
//   name()      the type's name in error messages ("32-bit integer"),
//   is(L, i)    whether the value at index i converts to T (never raises),
//   get(L, i)   the value (only after is() said yes),
//   push(L, v)  pushes a C++ value.
// Class types without a specialisation are objects (userdata): by value,
// by reference, as T* (borrowed, nil for null) or as std::shared_ptr<T>
// (shared ownership). A T* reaches Lua only for a class that says, through
// LuaLife<T>, how Lua learns that the object is gone.
//
// Conversion rules, the same for arguments, property writes and LuaValue::as
// but for the one marked:
// - integers take only Lua integers inside the C++ type's range; a float,
//   even 2.0, a boolean or a numeric string is refused;
// - floating types take any Lua number (integer or float), never a string;
// - property writes only: a property of an integer or floating type also
//   takes a boolean, true as 1 and false as 0, so a flag given as true or
//   false (a checkbox of the editor, a script's condition) reaches a flag
//   bound as a number; a bool property still takes only a boolean, and
//   function arguments and LuaValue::as still refuse a boolean for a number;
// - bool takes only a boolean; std::string only a string;
// - T* and std::shared_ptr<T> also take nil (and a missing argument);
// - an object whose life has ended (a borrowed one, see LuaLife) passes for
//   no type: the call fails with "dead <class>" as the value's type;
// - std::optional<T> takes nil or a missing argument as "no value".

#include "engine/script/binding/LuaLife.h"
#include "engine/script/binding/LuaRef.h"

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Zorvane3D {

template <class T, class Enable = void>
struct LuaStack {
  static_assert(std::is_class_v<T>, "this type cannot cross the Lua stack");
  static constexpr bool isObject = true;

  static std::string name() { return luaClassInfo<T>().name; }
  static bool is(lua_State* L, int index) {
    return LuaRaw::toObject(L, index, luaClassInfo<T>()) != nullptr;
  }
  static T& get(lua_State* L, int index) {
    return *static_cast<T*>(LuaRaw::toObject(L, index, luaClassInfo<T>()));
  }
  static void push(lua_State* L, const T& value) { emplace(L, value); }
  static void push(lua_State* L, T&& value) { emplace(L, std::move(value)); }

  // A new userdata owning a T built in place from `arguments`.
  template <class... A>
  static void emplace(lua_State* L, A&&... arguments) {
    void* storage = nullptr;
    LuaBox* box = LuaRaw::newBox(L, luaClassInfo<T>(), sizeof(T), alignof(T), &storage);
    box->object = new (storage) T(std::forward<A>(arguments)...);
    box->destroyValue = [](void* object) { static_cast<T*>(object)->~T(); };
  }
};

template <>
struct LuaStack<bool> {
  static std::string name() { return "boolean"; }
  static bool is(lua_State* L, int index) { return LuaRaw::type(L, index) == LuaType::Boolean; }
  static bool get(lua_State* L, int index) { return LuaRaw::toBoolean(L, index); }
  static void push(lua_State* L, bool value) { LuaRaw::pushBoolean(L, value); }
};

template <class T>
struct LuaStack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static std::string name() {
    if constexpr (sizeof(T) >= sizeof(LuaInteger) && std::is_signed_v<T>) return "integer";
    else if constexpr (sizeof(T) >= sizeof(LuaInteger)) return "non-negative integer";
    else if constexpr (sizeof(T) == 4 && std::is_signed_v<T>) return "32-bit integer";
    else if constexpr (sizeof(T) == 4) return "unsigned 32-bit integer";
    else if constexpr (std::is_signed_v<T>) return "small integer";
    else return "small unsigned integer";
  }
  static bool is(lua_State* L, int index) {
    if (LuaRaw::type(L, index) != LuaType::Integer) return false;
    const LuaInteger value = LuaRaw::toInteger(L, index);
    if constexpr (std::is_signed_v<T>) {
      return value >= static_cast<LuaInteger>(std::numeric_limits<T>::min()) &&
             value <= static_cast<LuaInteger>(std::numeric_limits<T>::max());
    } else if constexpr (sizeof(T) >= sizeof(LuaInteger)) {
      return value >= 0;
    } else {
      return value >= 0 && value <= static_cast<LuaInteger>(std::numeric_limits<T>::max());
    }
  }
  static T get(lua_State* L, int index) { return static_cast<T>(LuaRaw::toInteger(L, index)); }
  static void push(lua_State* L, T value) { LuaRaw::pushInteger(L, static_cast<LuaInteger>(value)); }
};

template <class T>
struct LuaStack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static std::string name() { return "number"; }
  static bool is(lua_State* L, int index) {
    const LuaType type = LuaRaw::type(L, index);
    return type == LuaType::Integer || type == LuaType::Float;
  }
  static T get(lua_State* L, int index) { return static_cast<T>(LuaRaw::toNumber(L, index)); }
  static void push(lua_State* L, T value) { LuaRaw::pushNumber(L, static_cast<double>(value)); }
};

template <class T>
struct LuaStack<T, std::enable_if_t<std::is_enum_v<T>>> {
  using Underlying = LuaStack<std::underlying_type_t<T>>;
  static std::string name() { return Underlying::name(); }
  static bool is(lua_State* L, int index) { return Underlying::is(L, index); }
  static T get(lua_State* L, int index) { return static_cast<T>(Underlying::get(L, index)); }
  static void push(lua_State* L, T value) {
    Underlying::push(L, static_cast<std::underlying_type_t<T>>(value));
  }
};

template <>
struct LuaStack<std::string_view> {
  static std::string name() { return "string"; }
  static bool is(lua_State* L, int index) { return LuaRaw::type(L, index) == LuaType::String; }
  // Valid while the Lua string stays on the stack (for an argument: the call).
  static std::string_view get(lua_State* L, int index) { return LuaRaw::toStringView(L, index); }
  static void push(lua_State* L, std::string_view value) { LuaRaw::pushString(L, value); }
};

template <>
struct LuaStack<std::string> {
  static std::string name() { return "string"; }
  static bool is(lua_State* L, int index) { return LuaRaw::type(L, index) == LuaType::String; }
  static std::string get(lua_State* L, int index) {
    return std::string(LuaRaw::toStringView(L, index));
  }
  static void push(lua_State* L, const std::string& value) { LuaRaw::pushString(L, value); }
};

template <>
struct LuaStack<const char*> {
  static std::string name() { return "string"; }
  static bool is(lua_State* L, int index) { return LuaRaw::type(L, index) == LuaType::String; }
  static const char* get(lua_State* L, int index) { return LuaRaw::toStringView(L, index).data(); }
  static void push(lua_State* L, const char* value) {
    if (value) LuaRaw::pushString(L, value);
    else LuaRaw::pushNil(L);
  }
};

// String literals decay to char*.
template <>
struct LuaStack<char*> : LuaStack<const char*> {};

template <class T>
struct LuaStack<T*, std::enable_if_t<std::is_class_v<T>>> {
  using Object = std::remove_const_t<T>;
  static std::string name() { return luaClassInfo<Object>().name; }
  static bool is(lua_State* L, int index) {
    const LuaType type = LuaRaw::type(L, index);
    return type == LuaType::None || type == LuaType::Nil ||
           LuaRaw::toObject(L, index, luaClassInfo<Object>()) != nullptr;
  }
  static T* get(lua_State* L, int index) {
    return static_cast<T*>(LuaRaw::toObject(L, index, luaClassInfo<Object>()));
  }
  // Lua borrows the object: it never destroys it, and refuses it once its
  // life token says it is gone.
  static void push(lua_State* L, T* value) {
    static_assert(LuaLifeWatched<Object> || LuaLifeForever<Object>,
                  "Lua may outlive this object: say how through LuaLife<T>, or hand it over as a shared_ptr");
    if (!value) {
      LuaRaw::pushNil(L);
      return;
    }
    LuaBox* box = LuaRaw::newBox(L, luaClassInfo<Object>(), 0, 1, nullptr);
    box->object = const_cast<Object*>(value);
    if constexpr (LuaLifeWatched<Object>) {
      box->life = LuaLife<Object>::of(*const_cast<Object*>(value));
      box->watched = true;
    }
  }
};

template <class T>
struct LuaStack<std::shared_ptr<T>> {
  using Object = std::remove_const_t<T>;
  static std::string name() { return "shared " + luaClassInfo<Object>().name; }
  static bool is(lua_State* L, int index) {
    const LuaType type = LuaRaw::type(L, index);
    if (type == LuaType::None || type == LuaType::Nil) return true;
    std::shared_ptr<void> owner;
    return LuaRaw::toObject(L, index, luaClassInfo<Object>(), &owner) != nullptr && owner;
  }
  static std::shared_ptr<T> get(lua_State* L, int index) {
    std::shared_ptr<void> owner;
    void* object = LuaRaw::toObject(L, index, luaClassInfo<Object>(), &owner);
    if (!object) return {};
    return std::shared_ptr<T>(std::move(owner), static_cast<T*>(object));
  }
  // Lua shares ownership: the object lives while Lua or C++ holds it.
  static void push(lua_State* L, const std::shared_ptr<T>& value) {
    if (!value) {
      LuaRaw::pushNil(L);
      return;
    }
    LuaBox* box = LuaRaw::newBox(L, luaClassInfo<Object>(), 0, 1, nullptr);
    box->owner = std::const_pointer_cast<Object>(value);
    box->object = const_cast<Object*>(value.get());
  }
};

template <class T>
struct LuaStack<std::optional<T>> {
  static std::string name() { return LuaStack<T>::name(); }
  static bool is(lua_State* L, int index) {
    const LuaType type = LuaRaw::type(L, index);
    return type == LuaType::None || type == LuaType::Nil || LuaStack<T>::is(L, index);
  }
  static std::optional<T> get(lua_State* L, int index) {
    const LuaType type = LuaRaw::type(L, index);
    if (type == LuaType::None || type == LuaType::Nil) return std::nullopt;
    return T(LuaStack<T>::get(L, index));
  }
  static void push(lua_State* L, const std::optional<T>& value) {
    if (value) LuaStack<T>::push(L, *value);
    else LuaRaw::pushNil(L);
  }
};

template <>
struct LuaStack<LuaValue> {
  static std::string name() { return "value"; }
  static bool is(lua_State*, int) { return true; }
  static LuaValue get(lua_State* L, int index) { return LuaValue(L, index); }
  static void push(lua_State* L, const LuaValue& value) { value.push(L); }
};

template <>
struct LuaStack<LuaTable> {
  static std::string name() { return "table"; }
  static bool is(lua_State* L, int index) { return LuaRaw::type(L, index) == LuaType::Table; }
  static LuaTable get(lua_State* L, int index) { return LuaTable(L, index); }
  static void push(lua_State* L, const LuaTable& value) { value.push(L); }
};

template <>
struct LuaStack<LuaFunction> {
  static std::string name() { return "function"; }
  static bool is(lua_State* L, int index) { return LuaRaw::isCallable(L, index); }
  static LuaFunction get(lua_State* L, int index) { return LuaFunction(L, index); }
  static void push(lua_State* L, const LuaFunction& value) { value.push(L); }
};

// Table access and protected calls behind LuaTable and LuaFunction
// (LuaRef.cpp). They take their operands from the top of the stack and
// throw LuaError when Lua code run by a metamethod fails.
namespace LuaRaw {
// [table, key] -> [value]
void getTable(lua_State* L);
// [table, key, value] -> []
void setTable(lua_State* L);
void rawSetTable(lua_State* L);
// [callable, arguments...] -> [] ; runs with the traceback message handler.
LuaCallResult protectedCall(lua_State* L, int argumentCount);
[[noreturn]] void throwConversionError(lua_State* L, int index, std::string_view expected,
                                       std::string_view what);
}  // namespace LuaRaw

template <class T>
using LuaStackFor = LuaStack<std::decay_t<T>>;

template <class T>
LuaValue LuaValue::make(lua_State* L, T&& value) {
  LuaStackGuard guard(L);
  LuaStackFor<T>::push(L, std::forward<T>(value));
  return LuaValue(L, -1);
}

template <class T>
bool LuaValue::is() const {
  if (!state()) return false;
  LuaStackGuard guard(state());
  push(state());
  return LuaStack<T>::is(state(), -1);
}

template <class T>
T LuaValue::as() const {
  if (!state()) throw LuaError("empty Lua value");
  LuaStackGuard guard(state());
  push(state());
  if (!LuaStack<T>::is(state(), -1)) {
    LuaRaw::throwConversionError(state(), -1, LuaStack<T>::name(), "Lua value");
  }
  return LuaStack<T>::get(state(), -1);
}

template <class V, class K>
V LuaTable::get(const K& key) const {
  if (!state()) throw LuaError("empty Lua table");
  LuaStackGuard guard(state());
  push(state());
  LuaStackFor<K>::push(state(), key);
  LuaRaw::getTable(state());
  if (!LuaStack<V>::is(state(), -1)) {
    LuaRaw::throwConversionError(state(), -1, LuaStack<V>::name(), "table field");
  }
  return LuaStack<V>::get(state(), -1);
}

template <class K, class V>
void LuaTable::set(const K& key, const V& value) const {
  if (!state()) throw LuaError("empty Lua table");
  LuaStackGuard guard(state());
  push(state());
  LuaStackFor<K>::push(state(), key);
  LuaStackFor<V>::push(state(), value);
  LuaRaw::setTable(state());
}

template <class K, class V>
void LuaTable::rawSet(const K& key, const V& value) const {
  if (!state()) throw LuaError("empty Lua table");
  LuaStackGuard guard(state());
  push(state());
  LuaStackFor<K>::push(state(), key);
  LuaStackFor<V>::push(state(), value);
  LuaRaw::rawSetTable(state());
}

template <class... A>
LuaCallResult LuaFunction::call(const A&... arguments) const {
  if (!state()) return {false, "no Lua function to call", {}};
  LuaStackGuard guard(state());
  push(state());
  (LuaStackFor<A>::push(state(), arguments), ...);
  return LuaRaw::protectedCall(state(), static_cast<int>(sizeof...(A)));
}

}  // namespace Zorvane3D
