#pragma once

// Registers a C++ class as a Lua type (a "usertype"):
//
//   LuaClass<ZrvCube>(L, "ZrvCube")
//       .bases<ZrvBase3D>()
//       .factories([] { return std::make_shared<ZrvCube>(); })
//       .method("init", &ZrvCube::init)
//       .property("x", &ZrvCube::getX, &ZrvCube::setX)
//       .readOnly("rayHitObject", &ZrvCube::getRayHitObject);
//
// The global `ZrvCube` becomes a table whose `new` builds objects; members
// are reached on the objects themselves. Registering again (a fresh state,
// or the same one) replaces the type for objects pushed from then on.
//
// - bases<B...>(): the class's bases, so an object passes where a B&, B* or
//   shared_ptr<B> is expected. Bases declared by a registered base count
//   too, so each class may list only its direct bases.
// - constructors<T(), T(int)...>(): `new` builds the object by value inside
//   the userdata (Lua owns it; __gc destroys it).
// - factories(f...): `new` calls the factories, typically returning a
//   std::shared_ptr<T> (Lua shares ownership).
//   Several constructors or factories are overloads (see luaOverloads).
// - method(name, f): f's first parameter is the object (T& or const T&, or
//   a member function, also one of a base declared with bases<>()); Lua
//   calls it as obj:name(...).
// - property / readOnly / writeOnly: getter(obj) and setter(obj, value),
//   reached as obj.name and obj.name = value. Writing a read-only property,
//   reading a write-only one, assigning a method or an unknown name, or
//   assigning a value of the wrong type raises a Lua error naming the
//   property. A numeric property takes a boolean as 1 or 0 (LuaStack.h).
// - indexFallback(f) / newIndexFallback(f): called as f(obj, key) and
//   f(obj, key, value) for names that are not members.
//
// Members are not inherited from registered bases: each type exposes
// exactly the members it binds. Objects compare equal (==) when they are
// the same C++ object.

#include "engine/script/binding/LuaFunctionBinding.h"

#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace Zorvane3D {

// What one class registered in a state offers scripts, by member name:
// methods, names that can be read and names that can be assigned (the
// read-only and write-only errors included), each sorted. For tools that
// walk the whole Lua API, such as the fuzzer.
struct LuaClassMembers {
  std::string name;
  bool constructible = false;
  std::vector<std::string> methods;
  std::vector<std::string> readable;
  std::vector<std::string> writable;
  // The properties, readable and assignable, that read as a number (not a
  // boolean) and take any number, fractions included.
  std::vector<std::string> numericProperties;
};

// Every class registered in `L` (LuaClass), sorted by name.
std::vector<LuaClassMembers> luaRegisteredClasses(lua_State* L);

namespace LuaRaw {
enum class MemberSlot {
  Method,
  Getter,
  Setter,
  ReadOnly,
  WriteOnly,
  Number,
  IndexFallback,
  NewIndexFallback,
  Constructor
};

// A fresh metatable and type table for the class; sets the global `name`.
void classCreate(lua_State* L, LuaClassInfo& info, std::string_view name);
// Files the function at the top of the stack (popped) into `slot`. ReadOnly
// and WriteOnly take nothing from the stack and install the error instead;
// Number takes nothing and marks the name as a numeric property (see
// LuaClassMembers::numericProperties).
void classAdd(lua_State* L, const LuaClassInfo& info, MemberSlot slot, std::string_view name);
}  // namespace LuaRaw

template <class Sig>
struct LuaConstructorOf;
template <class T, class... A>
struct LuaConstructorOf<T(A...)> {
  using type = LuaConstructor<T, A...>;
};

template <class T>
class LuaClass {
 public:
  LuaClass(lua_State* L, std::string_view name) : state_(L) {
    LuaRaw::classCreate(L, luaClassInfo<T>(), name);
  }

  template <class... B>
  LuaClass& bases() {
    static_assert((std::is_base_of_v<B, T> && ...), "bases<> must list base classes of T");
    luaClassInfo<T>().bases = {LuaClassInfo::Base{
        &luaClassInfo<B>(),
        [](void* object) -> void* { return static_cast<B*>(static_cast<T*>(object)); }}...};
    return *this;
  }

  template <class... Sig>
  LuaClass& constructors() {
    return add<LuaRaw::CallKind::Function>(LuaRaw::MemberSlot::Constructor, "new",
                                           luaOverloads(typename LuaConstructorOf<Sig>::type{}...));
  }

  template <class... F>
  LuaClass& factories(F... functions) {
    return add<LuaRaw::CallKind::Function>(LuaRaw::MemberSlot::Constructor, "new",
                                           luaOverloads(std::move(functions)...));
  }

  template <class F>
  LuaClass& method(std::string_view name, F function) {
    return add<LuaRaw::CallKind::Function>(LuaRaw::MemberSlot::Method, name, std::move(function));
  }

  template <class G, class S>
  LuaClass& property(std::string_view name, G getter, S setter) {
    add<LuaRaw::CallKind::Function>(LuaRaw::MemberSlot::Getter, name, std::move(getter));
    if constexpr (yieldsNumber<G>() && takesAnyNumber<S>()) LuaRaw::classAdd(state_, luaClassInfo<T>(), LuaRaw::MemberSlot::Number, name);
    return add<LuaRaw::CallKind::Setter>(LuaRaw::MemberSlot::Setter, name, std::move(setter));
  }

  template <class G>
  LuaClass& readOnly(std::string_view name, G getter) {
    add<LuaRaw::CallKind::Function>(LuaRaw::MemberSlot::Getter, name, std::move(getter));
    LuaRaw::classAdd(state_, luaClassInfo<T>(), LuaRaw::MemberSlot::ReadOnly, name);
    return *this;
  }

  template <class S>
  LuaClass& writeOnly(std::string_view name, S setter) {
    add<LuaRaw::CallKind::Setter>(LuaRaw::MemberSlot::Setter, name, std::move(setter));
    LuaRaw::classAdd(state_, luaClassInfo<T>(), LuaRaw::MemberSlot::WriteOnly, name);
    return *this;
  }

  template <class F>
  LuaClass& indexFallback(F function) {
    return add<LuaRaw::CallKind::Function>(LuaRaw::MemberSlot::IndexFallback, "__index",
                                           std::move(function));
  }

  template <class F>
  LuaClass& newIndexFallback(F function) {
    return add<LuaRaw::CallKind::Function>(LuaRaw::MemberSlot::NewIndexFallback, "__newindex",
                                           std::move(function));
  }

 private:
  // A getter of a C++ number (not a bool) gives scripts a Lua number.
  template <class G>
  static constexpr bool yieldsNumber() {
    if constexpr (std::is_invocable_v<G&, T&>) {
      using Result = std::remove_cvref_t<std::invoke_result_t<G&, T&>>;
      return std::is_arithmetic_v<Result> && !std::is_same_v<Result, bool>;
    } else {
      return false;
    }
  }
  // A setter of a C++ floating-point value takes any Lua number; one of an
  // integer refuses fractions.
  template <class... A>
  static constexpr bool lastIsFloating(LuaDetail::TypeList<A...>) {
    if constexpr (sizeof...(A) == 2) {
      return std::is_floating_point_v<std::remove_cvref_t<std::tuple_element_t<1, std::tuple<A...>>>>;
    } else {
      return false;
    }
  }
  template <class S>
  static constexpr bool takesAnyNumber() {
    if constexpr (requires { typename LuaDetail::CallableTraits<S>::Args; }) {
      return lastIsFloating(typename LuaDetail::CallableTraits<S>::Args{});
    } else {
      return false;
    }
  }

  template <LuaRaw::CallKind Kind, class F>
  LuaClass& add(LuaRaw::MemberSlot slot, std::string_view name, F function) {
    LuaStackGuard guard(state_);
    std::string qualified = luaClassInfo<T>().name;
    qualified.append(".").append(name);
    luaPushFunction<Kind>(state_, qualified, std::move(function));
    LuaRaw::classAdd(state_, luaClassInfo<T>(), slot, name);
    return *this;
  }

  lua_State* state_;
};

}  // namespace Zorvane3D
