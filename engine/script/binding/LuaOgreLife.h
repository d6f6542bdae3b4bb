#pragma once

// Lua handles of OGRE's scene nodes and movable objects (entities, cameras,
// lights). Such an object dies when its owner destroys it, whoever that is
// (an object's clear, a camera controller, the scene manager), so its life
// token is kept in the object's own user bindings: destroying the object
// destroys the token, and every handle Lua keeps of it is refused from then
// on. Include in binding .cpp files that hand these objects to Lua.

#include "engine/script/binding/LuaStack.h"

#include <OgreMovableObject.h>
#include <OgreNode.h>

#include <memory>
#include <type_traits>

namespace Zorvane3D {

// The token kept in `bindings`, made on first use.
std::weak_ptr<const void> luaLifeOf(Ogre::UserObjectBindings& bindings);

template <class T>
struct LuaLife<T, std::enable_if_t<std::is_base_of_v<Ogre::Node, T> || std::is_base_of_v<Ogre::MovableObject, T>>> {
  static std::weak_ptr<const void> of(T& object) { return luaLifeOf(object.getUserObjectBindings()); }
};

}  // namespace Zorvane3D
