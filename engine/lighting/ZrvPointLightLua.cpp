/*
 * Registers the point light as a Lua class made through a shared pointer, binding its radius,
 * fall-off and camera attachment here and leaving placement, look and switches to the helpers for
 * lights.
 */
#include "engine/lighting/ZrvPointLight.h"

#include "engine/lighting/LightLua.h"

#include <OgreSceneNode.h>

#include <memory>

namespace Zorvane3D {

void ZrvPointLight::initLua(lua_State* L) {
  using T = ZrvPointLight;
  LuaClass<T> type(L, "ZrvPointLight");
  type.factories([] { return std::make_shared<T>(); }).bases<ZrvLightBase>();
  bindLightPlacement(type);
  type.property("radius", &T::getRadius, &T::setRadius)
      .property("fallOff", &T::getFallOff, &T::setFallOff)
      .property("attachToCamera", &T::getAttachToCamera, &T::setAttachToCamera);
  bindLightLook(type);
  bindLightSwitches(type);
}

}  // namespace Zorvane3D
