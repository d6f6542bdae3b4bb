#pragma once

// How Lua knows whether an object it borrows still exists. Lua may outlive
// any object handed to it as a T*, so a class whose raw pointers go to Lua
// specialises LuaLife with one of
//   static constexpr bool kOutlivesLua = true;
//       its objects live as long as the process (singletons);
//   static std::weak_ptr<const void> of(T& object);
//       a token that expires when the object goes; Lua refuses a handle
//       whose token has expired wherever an object is expected.
// Any other class is handed to Lua as a std::shared_ptr or by value: a T*
// of it does not compile. LuaOgreLife.h covers OGRE's nodes and movable
// objects.

#include <concepts>
#include <memory>

namespace Zorvane3D {

template <class T, class Enable = void>
struct LuaLife {};

template <class T>
concept LuaLifeWatched = requires(T& object) {
  { LuaLife<T>::of(object) } -> std::convertible_to<std::weak_ptr<const void>>;
};

template <class T>
concept LuaLifeForever = LuaLife<T>::kOutlivesLua;

}  // namespace Zorvane3D
