#pragma once

// The Lua members that the directional and the spot light share, bound to
// the light base and the directional base. Include in .cpp files only.

#include "engine/lighting/ZrvDirectionalLightBase.h"
#include "engine/scene/Common3DMembers.h"
#include "engine/script/binding/LuaBinding.h"

#include <string>

namespace Zorvane3D {

// Lifecycle, document link, position and direction.
template <class T>
void bindLightPlacement(LuaClass<T>& type) {
  using L = ZrvLightBase;
  using D = ZrvDirectionalLightBase;
  type.method("init", &T::init)
      .method("addToScene", &T::addToScene)
      .method("removeFromScene", &T::removeFromScene)
      .method("clear", &T::clear)
      .method("remove", &T::remove)
      .method("getNode", ownMember<T>(&L::getNode))
      .property("xmlId", ownMember<T>(&L::getXmlId), ownMember<T>(&L::setXmlId))
      .property("name", ownMember<T>(&L::getName), ownMember<T>(&L::setName))
      .property("level", ownMember<T>(&L::getLevel), ownMember<T>(&L::setLevel))
      .property("x", ownMember<T>(&L::getX), &T::setX)
      .property("y", ownMember<T>(&L::getY), &T::setY)
      .property("z", ownMember<T>(&L::getZ), &T::setZ)
      .property("rotationX", ownMember<T>(&D::getRotationX), ownMember<T>(&D::setRotationX))
      .property("rotationY", ownMember<T>(&D::getRotationY), ownMember<T>(&D::setRotationY))
      .property("rotationZ", ownMember<T>(&D::getRotationZ), ownMember<T>(&D::setRotationZ))
      .property("orientationX", ownMember<T>(&D::getOrientationX), ownMember<T>(&D::setOrientationX))
      .property("orientationY", ownMember<T>(&D::getOrientationY), ownMember<T>(&D::setOrientationY))
      .property("orientationZ", ownMember<T>(&D::getOrientationZ), ownMember<T>(&D::setOrientationZ))
      .property("orientationW", ownMember<T>(&D::getOrientationW), ownMember<T>(&D::setOrientationW));
}

// Colours and the light's switches.
template <class T>
void bindLightLook(LuaClass<T>& type) {
  using L = ZrvLightBase;
  type.property("color", ownMember<T>(&L::getColor),
                ownMember<T>(static_cast<void (L::*)(const std::string&)>(&L::setColor)))
      .property("diffuse", ownMember<T>(&L::getDiffuse), ownMember<T>(&L::setDiffuse))
      .property("specular", ownMember<T>(&L::getSpecular), ownMember<T>(&L::setSpecular))
      .property("ambient", ownMember<T>(&L::getAmbient), ownMember<T>(&L::setAmbient))
      .property("ambientColor", ownMember<T>(&L::getAmbientColor), ownMember<T>(&L::setAmbientColor))
      .property("gizmoEnabled", ownMember<T>(&L::getGizmoEnabled), &T::setGizmoEnabled)
      .property("castShadows", ownMember<T>(&L::getCastShadows), ownMember<T>(&L::setCastShadows));
}

}  // namespace Zorvane3D
