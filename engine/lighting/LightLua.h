/*
 * Registers the Lua methods and properties of a light type T in three groups: placement, look and
 * switches. Each function adds its group to the binding it is handed, so a light kind's own
 * binding code decides which groups it calls and in what order. Getters come from the light base
 * through ownMember<T>, whereas some methods and setters are named on T itself.
 */
#pragma once

// The Lua members that every light kind shares, bound to the light base.
// Include in .cpp files only.

#include "engine/lighting/ZrvLightBase.h"
#include "engine/scene/Common3DMembers.h"
#include "engine/script/binding/LuaBinding.h"

#include <string>

namespace Zorvane3D {

// Lifecycle, document link and position.
template <class T>
void bindLightPlacement(LuaClass<T>& type) {
  using L = ZrvLightBase;
  // Names taken as &T:: are looked up in T first, so a declaration there hides the base's and is
  // the one Lua reaches. The position getters stay with the base, but the setters follow T.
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
      .property("z", ownMember<T>(&L::getZ), &T::setZ);
}

// Colours and the light's switches.
template <class T>
void bindLightLook(LuaClass<T>& type) {
  using L = ZrvLightBase;
  // The cast picks the setColor that takes a text; the bare name of an overloaded member would be
  // ambiguous here.
  type.property("color", ownMember<T>(&L::getColor),
                ownMember<T>(static_cast<void (L::*)(const std::string&)>(&L::setColor)))
      .property("diffuse", ownMember<T>(&L::getDiffuse), ownMember<T>(&L::setDiffuse))
      .property("specular", ownMember<T>(&L::getSpecular), ownMember<T>(&L::setSpecular))
      .property("ambient", ownMember<T>(&L::getAmbient), ownMember<T>(&L::setAmbient))
      .property("ambientColor", ownMember<T>(&L::getAmbientColor), ownMember<T>(&L::setAmbientColor))
      .property("gizmoEnabled", ownMember<T>(&L::getGizmoEnabled), &T::setGizmoEnabled)
      .property("castShadows", ownMember<T>(&L::getCastShadows), ownMember<T>(&L::setCastShadows));
}

// The switches every kind binds after its own members.
template <class T>
void bindLightSwitches(LuaClass<T>& type) {
  using L = ZrvLightBase;
  type.property("effectAllMaterials", ownMember<T>(&L::getEffectAllMaterials), ownMember<T>(&L::setEffectAllMaterials))
      .property("visible", ownMember<T>(&L::getVisible), &T::setVisible);
}

}  // namespace Zorvane3D
