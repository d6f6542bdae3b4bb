#pragma once

// C++ callables as Lua functions. Any function pointer, member function
// pointer (the object is Lua argument 1, so Lua calls it with ':') or
// lambda can be bound; its parameters and result cross the stack by the
// rules of LuaStack.h. Two parameter types are special:
// - lua_State* receives the calling state (a coroutine when called from one)
//   and takes no Lua argument;
// - a result of type LuaPushed means the callable pushed its one result.
//
// A single callable ignores surplus arguments; a missing one is refused
// unless its type accepts nil. An overload set (luaOverloads) picks the
// first callable whose argument count equals the number of Lua arguments
// and whose argument types all match.
//
// Every bound callable runs inside a guard: a C++ exception becomes a Lua
// error carrying its what(), raised after the C++ frames are left, so no
// exception ever unwinds through the C library.

#include "engine/script/binding/LuaStack.h"

#include <array>
#include <cstddef>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Zorvane3D {

struct LuaPushed {};

template <class... F>
struct LuaOverloads {
  std::tuple<F...> functions;
};

template <class F>
F luaOverloads(F function) {
  return function;
}

template <class... F>
LuaOverloads<F...> luaOverloads(F... functions) {
  return {std::tuple<F...>(std::move(functions)...)};
}

// Builds a T in a new value userdata; the Lua "new" of constructors<...>().
template <class T, class... A>
struct LuaConstructor {
  LuaPushed operator()(lua_State* L, A... arguments) const {
    LuaStack<T>::emplace(L, std::forward<A>(arguments)...);
    return {};
  }
};

namespace LuaDetail {

template <class... T>
struct TypeList {};

template <class F, class = void>
struct CallableTraits;

template <class R, class... A>
struct CallableTraits<R (*)(A...)> {
  using Result = R;
  using Args = TypeList<A...>;
};
template <class R, class... A>
struct CallableTraits<R (*)(A...) noexcept> : CallableTraits<R (*)(A...)> {};

template <class R, class C, class... A>
struct CallableTraits<R (C::*)(A...)> {
  using Result = R;
  using Args = TypeList<C&, A...>;
};
template <class R, class C, class... A>
struct CallableTraits<R (C::*)(A...) const> {
  using Result = R;
  using Args = TypeList<const C&, A...>;
};
template <class R, class C, class... A>
struct CallableTraits<R (C::*)(A...) noexcept> : CallableTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct CallableTraits<R (C::*)(A...) const noexcept> : CallableTraits<R (C::*)(A...) const> {};

template <class M>
struct FunctorTraits;
template <class R, class C, class... A>
struct FunctorTraits<R (C::*)(A...)> {
  using Result = R;
  using Args = TypeList<A...>;
};
template <class R, class C, class... A>
struct FunctorTraits<R (C::*)(A...) const> : FunctorTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FunctorTraits<R (C::*)(A...) noexcept> : FunctorTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FunctorTraits<R (C::*)(A...) const noexcept> : FunctorTraits<R (C::*)(A...)> {};

template <class F>
struct CallableTraits<F, std::void_t<decltype(&F::operator())>>
    : FunctorTraits<decltype(&F::operator())> {};

template <class F, class Self, class... A>
decltype(auto) invokeMember(F function, Self&& self, A&&... arguments) {
  return (self.*function)(std::forward<A>(arguments)...);
}

template <class F, class... A>
decltype(auto) invoke(F& function, A&&... arguments) {
  if constexpr (std::is_member_function_pointer_v<F>) {
    return invokeMember(function, std::forward<A>(arguments)...);
  } else {
    return function(std::forward<A>(arguments)...);
  }
}

template <class A>
struct Arg {
  using Stack = LuaStack<std::remove_cv_t<std::remove_reference_t<A>>>;
  static constexpr int consumes = 1;
  static std::string name() { return Stack::name(); }
  static bool is(lua_State* L, int index) { return Stack::is(L, index); }
  static decltype(auto) get(lua_State* L, int index) { return Stack::get(L, index); }
};

template <>
struct Arg<lua_State*> {
  static constexpr int consumes = 0;
  static std::string name() { return "state"; }
  static bool is(lua_State*, int) { return true; }
  static lua_State* get(lua_State* L, int) { return L; }
};

template <class T>
concept ObjectType = requires { LuaStack<T>::isObject; };

// A parameter that takes a Lua number: an integral type other than bool,
// or a floating one.
template <class A>
inline constexpr bool NumericValue = std::is_arithmetic_v<std::remove_cvref_t<A>> &&
                                     !std::is_same_v<std::remove_cvref_t<A>, bool>;

template <class R>
int pushResult(lua_State* L, R&& value) {
  using D = std::remove_cv_t<std::remove_reference_t<R>>;
  if constexpr (std::is_same_v<D, LuaPushed>) {
    return 1;
  } else if constexpr (std::is_lvalue_reference_v<R> && ObjectType<D>) {
    LuaStack<D*>::push(L, &value);
    return 1;
  } else {
    LuaStack<D>::push(L, std::forward<R>(value));
    return 1;
  }
}

template <class F, class R, class... A>
struct Invoker {
  static constexpr int arity = (Arg<A>::consumes + ... + 0);

  static constexpr std::array<int, sizeof...(A)> indices() {
    std::array<int, sizeof...(A)> result{};
    [[maybe_unused]] int next = 1;
    [[maybe_unused]] std::size_t i = 0;
    ((result[i++] = Arg<A>::consumes ? next++ : 0), ...);
    return result;
  }

  static bool matches(lua_State* L) {
    return LuaRaw::top(L) == arity && matchesAt(L, std::index_sequence_for<A...>{});
  }

  static int invoke(lua_State* L, F& function, LuaRaw::CallKind kind) {
    if (kind == LuaRaw::CallKind::Setter) numbersFromBooleans(L, std::index_sequence_for<A...>{});
    check(L, kind, std::index_sequence_for<A...>{});
    return callMatched(L, function);
  }

  static int callMatched(lua_State* L, F& function) {
    return call(L, function, std::index_sequence_for<A...>{});
  }

  template <std::size_t... I>
  static bool matchesAt([[maybe_unused]] lua_State* L, std::index_sequence<I...>) {
    [[maybe_unused]] constexpr auto index = indices();
    return ((Arg<A>::consumes == 0 || Arg<A>::is(L, index[I])) && ...);
  }

  // A numeric property takes a boolean as 1 or 0 (see LuaStack.h).
  template <std::size_t... I>
  static void numbersFromBooleans([[maybe_unused]] lua_State* L, std::index_sequence<I...>) {
    [[maybe_unused]] constexpr auto index = indices();
    ((NumericValue<A> ? LuaRaw::booleanToInteger(L, index[I]) : void()), ...);
  }

  template <std::size_t... I>
  static void check([[maybe_unused]] lua_State* L, [[maybe_unused]] LuaRaw::CallKind kind,
                    std::index_sequence<I...>) {
    [[maybe_unused]] constexpr auto index = indices();
    ((Arg<A>::consumes == 0 || Arg<A>::is(L, index[I])
          ? void()
          : LuaRaw::throwArgumentError(L, index[I], Arg<A>::name(), kind)),
     ...);
  }

  template <std::size_t... I>
  static int call([[maybe_unused]] lua_State* L, F& function, std::index_sequence<I...>) {
    [[maybe_unused]] constexpr auto index = indices();
    if constexpr (std::is_void_v<R>) {
      LuaDetail::invoke(function, Arg<A>::get(L, index[I])...);
      return 0;
    } else {
      return pushResult<R>(L, LuaDetail::invoke(function, Arg<A>::get(L, index[I])...));
    }
  }
};

template <class F, class R, class List>
struct InvokerSelect;
template <class F, class R, class... A>
struct InvokerSelect<F, R, TypeList<A...>> {
  using type = Invoker<F, R, A...>;
};
template <class F>
using InvokerOf = typename InvokerSelect<F, typename CallableTraits<F>::Result,
                                         typename CallableTraits<F>::Args>::type;

template <class F>
struct Binder {
  static int run(lua_State* L, F& function, LuaRaw::CallKind kind) {
    return InvokerOf<F>::invoke(L, function, kind);
  }
};

template <class... F>
struct Binder<LuaOverloads<F...>> {
  static int run(lua_State* L, LuaOverloads<F...>& set, LuaRaw::CallKind) {
    return runFirst(L, set, std::index_sequence_for<F...>{});
  }

  template <std::size_t... I>
  static int runFirst(lua_State* L, LuaOverloads<F...>& set, std::index_sequence<I...>) {
    int results = -1;
    (void)((InvokerOf<F>::matches(L)
                ? (results = InvokerOf<F>::callMatched(L, std::get<I>(set.functions)), true)
                : false) ||
           ...);
    if (results < 0) LuaRaw::throwNoOverload(L);
    return results;
  }
};

template <class F>
int thunkBody(lua_State* L, LuaRaw::CallKind kind) {
  return Binder<F>::run(L, *static_cast<F*>(LuaRaw::closurePayload(L)), kind);
}

template <class F, LuaRaw::CallKind Kind>
int thunk(lua_State* L) {
  return LuaRaw::invokeGuarded(L, &thunkBody<F>, Kind);
}

}  // namespace LuaDetail

// Pushes `function` as a Lua function; `name` appears in its error messages.
template <LuaRaw::CallKind Kind = LuaRaw::CallKind::Function, class F>
void luaPushFunction(lua_State* L, std::string_view name, F function) {
  void* storage = LuaRaw::newPayload(L, sizeof(F), alignof(F));
  new (storage) F(std::move(function));
  void (*destroy)(void*) = nullptr;
  if constexpr (!std::is_trivially_destructible_v<F>) {
    destroy = [](void* payload) { static_cast<F*>(payload)->~F(); };
  }
  LuaRaw::pushClosure(L, &LuaDetail::thunk<F, Kind>, destroy, name);
}

template <class F>
void LuaTable::setFunction(std::string_view name, F function) const {
  if (!state()) throw LuaError("empty Lua table");
  LuaStackGuard guard(state());
  push(state());
  LuaRaw::pushString(state(), name);
  luaPushFunction(state(), name, std::move(function));
  LuaRaw::setTable(state());
}

}  // namespace Zorvane3D
