/*
 * Looks up or creates the shared token in an object's bindings; callers receive a weak pointer, so
 * the bindings keep the lasting strong reference.
 */
#include "engine/script/binding/LuaOgreLife.h"

#include <OgreAny.h>
#include <OgreUserObjectBindings.h>

namespace Zorvane3D {

namespace {

constexpr const char* kLifeKey = "zrvLuaLife";

}  // namespace

std::weak_ptr<const void> luaLifeOf(Ogre::UserObjectBindings& bindings) {
  const Ogre::Any& held = bindings.getUserAny(kLifeKey);
  if (held.has_value()) return Ogre::any_cast<std::shared_ptr<const void>>(held);
  auto token = std::make_shared<const char>('\0');
  // Stored under the exact type the any_cast above asks for.
  bindings.setUserAny(kLifeKey, Ogre::Any(std::shared_ptr<const void>(token)));
  return token;
}

}  // namespace Zorvane3D
