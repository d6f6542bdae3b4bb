#pragma once

// The Lua members that the directional and the spot light share beyond
// every light's, bound to the directional base. Include in .cpp files only.

#include "engine/lighting/LightLua.h"
#include "engine/lighting/ZrvDirectionalLightBase.h"

namespace Zorvane3D {

// Every light's placement, and the direction.
template <class T>
void bindDirectionalPlacement(LuaClass<T>& type) {
  using D = ZrvDirectionalLightBase;
  bindLightPlacement(type);
  type.property("rotationX", ownMember<T>(&D::getRotationX), ownMember<T>(&D::setRotationX))
      .property("rotationY", ownMember<T>(&D::getRotationY), ownMember<T>(&D::setRotationY))
      .property("rotationZ", ownMember<T>(&D::getRotationZ), ownMember<T>(&D::setRotationZ))
      .property("orientationX", ownMember<T>(&D::getOrientationX), ownMember<T>(&D::setOrientationX))
      .property("orientationY", ownMember<T>(&D::getOrientationY), ownMember<T>(&D::setOrientationY))
      .property("orientationZ", ownMember<T>(&D::getOrientationZ), ownMember<T>(&D::setOrientationZ))
      .property("orientationW", ownMember<T>(&D::getOrientationW), ownMember<T>(&D::setOrientationW));
}

}  // namespace Zorvane3D
