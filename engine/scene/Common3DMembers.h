/*
 * Keeps one table per bound type that pairs each member's Lua name with a function binding it, and
 * offers two ways to use that table. bindCommon3DMembers looks names up and binds them in the
 * caller's order, while bindShape3DMembers goes through the table in its own order, skips
 * exclusions and calls back at two fixed points. The entries "level" and "angularVelocityZ"
 * therefore double as anchors and have to stay in the table under those names. ownMember stands
 * apart: the table does not use it, it retypes a base's member function for direct binding.
 */
#pragma once

// The Lua members that every scriptable 3D type binds to ZrvBase3D, in their
// binding order. A shape binds the whole list, leaving out what its type
// lacks and inserting its own members after "level" (its dimensions) and
// after "angularVelocityZ" (its segment counts); other 3D types pick the
// members they offer by name, in their own order. The type must declare
// ZrvBase3D among its bases. Include in .cpp files only.

#include "engine/scene/ZrvBase3D.h"
#include "engine/script/binding/LuaBinding.h"
#include "engine/script/binding/LuaOgreLife.h"

#include <OgreSceneNode.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Zorvane3D {

// A member function of one of T's bases, bound as T's own (the binding
// layer finds only T and the bases it declares).
template <class T, class R, class C>
auto ownMember(R (C::*function)() const) -> R (T::*)() const {
  // The conversion from a base's member pointer to a derived class's is implicit, so no cast is
  // needed, and it fails to compile if C is not an accessible, unambiguous, non-virtual base of T.
  // A virtual function called through the result still reaches the override.
  return function;
}
// The setter counterpart, chosen by signature: a const function without parameters fits the getter
// overload above, a non-const one that returns void and takes one argument fits this one. A setter
// that returns something matches neither. T can't be deduced from the argument, so the caller has
// to name it.
template <class T, class A, class C>
auto ownMember(void (C::*function)(A)) -> void (T::*)(A) {
  return function;
}

// One table row. The name serves lookups, exclusions and the anchors; the name that Lua sees is
// the literal repeated inside the bind function, so the two must be changed together.
template <class T>
struct Common3DMember {
  // A view, not a copy: it stays valid because the rows are filled from string literals, which
  // live as long as the program.
  std::string_view name;
  // A plain function pointer, so the lambdas in the table can't capture anything; each one repeats
  // its name as a literal and receives the type to bind to as its argument.
  void (*bind)(LuaClass<T>&);
};

// A template because LuaClass<T> differs per type, although the rows all name their members
// through ZrvBase3D. A virtual member bound this way still runs T's override when a script calls
// it.
template <class T>
const std::vector<Common3DMember<T>>& common3DMembers() {
  using B = ZrvBase3D;
  // Built on the first call for a given T and reused after that; C++ makes the initialisation of a
  // local static thread-safe. A new row's place decides where shapes bind it: one put right after
  // "level" would come after a shape's dimensions. Rows use method for calls, property for getter
  // and setter pairs, and readOnly where there is just a getter, as with "rayHitObject".
  static const std::vector<Common3DMember<T>> members = {
      {"init", [](LuaClass<T>& t) { t.method("init", &B::init); }},
      {"addToScene", [](LuaClass<T>& t) { t.method("addToScene", &B::addToScene); }},
      {"removeFromScene", [](LuaClass<T>& t) { t.method("removeFromScene", &B::removeFromScene); }},
      {"clear", [](LuaClass<T>& t) { t.method("clear", &B::clear); }},
      {"xmlId", [](LuaClass<T>& t) { t.property("xmlId", &B::getXmlId, &B::setXmlId); }},
      {"guid", [](LuaClass<T>& t) { t.property("guid", &B::getGuid, &B::setGuid); }},
      {"multiPlayerInstance",
       [](LuaClass<T>& t) { t.property("multiPlayerInstance", &B::getMultiPlayerInstance, &B::setMultiPlayerInstance); }},
      {"multiPlayerSend",
       [](LuaClass<T>& t) { t.property("multiPlayerSend", &B::getMultiPlayerSend, &B::setMultiPlayerSend); }},
      {"multiPlayerReceive",
       [](LuaClass<T>& t) { t.property("multiPlayerReceive", &B::getMultiPlayerReceive, &B::setMultiPlayerReceive); }},
      {"getNode", [](LuaClass<T>& t) { t.method("getNode", &B::getNode); }},
      {"name", [](LuaClass<T>& t) { t.property("name", &B::getName, &B::setName); }},
      {"level", [](LuaClass<T>& t) { t.property("level", &B::getLevel, &B::setLevel); }},
      {"scaleX", [](LuaClass<T>& t) { t.property("scaleX", &B::getScaleX, &B::setScaleX); }},
      {"scaleY", [](LuaClass<T>& t) { t.property("scaleY", &B::getScaleY, &B::setScaleY); }},
      {"scaleZ", [](LuaClass<T>& t) { t.property("scaleZ", &B::getScaleZ, &B::setScaleZ); }},
      {"scaleU", [](LuaClass<T>& t) { t.property("scaleU", &B::getScaleU, &B::setScaleU); }},
      {"scaleV", [](LuaClass<T>& t) { t.property("scaleV", &B::getScaleV, &B::setScaleV); }},
      {"offsetU", [](LuaClass<T>& t) { t.property("offsetU", &B::getOffsetU, &B::setOffsetU); }},
      {"offsetV", [](LuaClass<T>& t) { t.property("offsetV", &B::getOffsetV, &B::setOffsetV); }},
      {"collision", [](LuaClass<T>& t) { t.property("collision", &B::getCollision, &B::setCollision); }},
      {"static", [](LuaClass<T>& t) { t.property("static", &B::getStatic, &B::setStatic); }},
      {"mass", [](LuaClass<T>& t) { t.property("mass", &B::getMass, &B::setMass); }},
      {"friction", [](LuaClass<T>& t) { t.property("friction", &B::getFriction, &B::setFriction); }},
      {"restitution", [](LuaClass<T>& t) { t.property("restitution", &B::getRestitution, &B::setRestitution); }},
      {"gravityX", [](LuaClass<T>& t) { t.property("gravityX", &B::getGravityX, &B::setGravityX); }},
      {"gravityY", [](LuaClass<T>& t) { t.property("gravityY", &B::getGravityY, &B::setGravityY); }},
      {"gravityZ", [](LuaClass<T>& t) { t.property("gravityZ", &B::getGravityZ, &B::setGravityZ); }},
      {"linearVelocityX",
       [](LuaClass<T>& t) { t.property("linearVelocityX", &B::getLinearVelocityX, &B::setLinearVelocityX); }},
      {"linearVelocityY",
       [](LuaClass<T>& t) { t.property("linearVelocityY", &B::getLinearVelocityY, &B::setLinearVelocityY); }},
      {"linearVelocityZ",
       [](LuaClass<T>& t) { t.property("linearVelocityZ", &B::getLinearVelocityZ, &B::setLinearVelocityZ); }},
      {"angularVelocityX",
       [](LuaClass<T>& t) { t.property("angularVelocityX", &B::getAngularVelocityX, &B::setAngularVelocityX); }},
      {"angularVelocityY",
       [](LuaClass<T>& t) { t.property("angularVelocityY", &B::getAngularVelocityY, &B::setAngularVelocityY); }},
      {"angularVelocityZ",
       [](LuaClass<T>& t) { t.property("angularVelocityZ", &B::getAngularVelocityZ, &B::setAngularVelocityZ); }},
      {"x", [](LuaClass<T>& t) { t.property("x", &B::getX, &B::setX); }},
      {"y", [](LuaClass<T>& t) { t.property("y", &B::getY, &B::setY); }},
      {"z", [](LuaClass<T>& t) { t.property("z", &B::getZ, &B::setZ); }},
      {"rotationX", [](LuaClass<T>& t) { t.property("rotationX", &B::getRotationX, &B::setRotationX); }},
      {"rotationY", [](LuaClass<T>& t) { t.property("rotationY", &B::getRotationY, &B::setRotationY); }},
      {"rotationZ", [](LuaClass<T>& t) { t.property("rotationZ", &B::getRotationZ, &B::setRotationZ); }},
      {"localRotationX",
       [](LuaClass<T>& t) { t.property("localRotationX", &B::getLocalRotationX, &B::setLocalRotationX); }},
      {"localRotationY",
       [](LuaClass<T>& t) { t.property("localRotationY", &B::getLocalRotationY, &B::setLocalRotationY); }},
      {"localRotationZ",
       [](LuaClass<T>& t) { t.property("localRotationZ", &B::getLocalRotationZ, &B::setLocalRotationZ); }},
      {"orientationX", [](LuaClass<T>& t) { t.property("orientationX", &B::getOrientationX, &B::setOrientationX); }},
      {"orientationY", [](LuaClass<T>& t) { t.property("orientationY", &B::getOrientationY, &B::setOrientationY); }},
      {"orientationZ", [](LuaClass<T>& t) { t.property("orientationZ", &B::getOrientationZ, &B::setOrientationZ); }},
      {"orientationW", [](LuaClass<T>& t) { t.property("orientationW", &B::getOrientationW, &B::setOrientationW); }},
      {"texture", [](LuaClass<T>& t) { t.property("texture", &B::getTexture, &B::setTexture); }},
      {"alpha", [](LuaClass<T>& t) { t.property("alpha", &B::getAlpha, &B::setAlpha); }},
      {"bothSides", [](LuaClass<T>& t) { t.property("bothSides", &B::getBothSides, &B::setBothSides); }},
      {"lightPicker", [](LuaClass<T>& t) { t.property("lightPicker", &B::getLightPicker, &B::setLightPicker); }},
      {"shadowType", [](LuaClass<T>& t) { t.property("shadowType", &B::getShadowType, &B::setShadowType); }},
      {"castShadowsEnable",
       [](LuaClass<T>& t) { t.property("castShadowsEnable", &B::getCastShadowsEnable, &B::setCastShadowsEnable); }},
      {"applyCenteralImpulse", [](LuaClass<T>& t) { t.method("applyCenteralImpulse", &B::applyCenteralImpulse); }},
      {"applyCentralForce", [](LuaClass<T>& t) { t.method("applyCentralForce", &B::applyCentralForce); }},
      {"stopMotion", [](LuaClass<T>& t) { t.method("stopMotion", &B::stopMotion); }},
      {"remove", [](LuaClass<T>& t) { t.method("remove", &B::remove); }},
      {"isCollidingWith", [](LuaClass<T>& t) { t.method("isCollidingWith", &B::isCollidingWith); }},
      {"resetCollision", [](LuaClass<T>& t) { t.method("resetCollision", &B::resetCollision); }},
      {"addRayCast", [](LuaClass<T>& t) { t.method("addRayCast", &B::addRayCast); }},
      {"removeAllRays", [](LuaClass<T>& t) { t.method("removeAllRays", &B::removeAllRays); }},
      {"rayHitObject", [](LuaClass<T>& t) { t.readOnly("rayHitObject", &B::getRayHitObject); }},
      {"gizmoEnabled", [](LuaClass<T>& t) { t.property("gizmoEnabled", &B::getGizmoEnabled, &B::setGizmoEnabled); }},
      {"visible", [](LuaClass<T>& t) { t.property("visible", &B::getVisible, &B::setVisible); }},
      {"translateX", [](LuaClass<T>& t) { t.property("translateX", &B::getTranslateX, &B::setTranslateX); }},
      {"translateY", [](LuaClass<T>& t) { t.property("translateY", &B::getTranslateY, &B::setTranslateY); }},
      {"translateZ", [](LuaClass<T>& t) { t.property("translateZ", &B::getTranslateZ, &B::setTranslateZ); }},
      {"xAxis", [](LuaClass<T>& t) { t.property("xAxis", &B::getAxisX, &B::setAxisX); }},
      {"yAxis", [](LuaClass<T>& t) { t.property("yAxis", &B::getAxisY, &B::setAxisY); }},
      {"zAxis", [](LuaClass<T>& t) { t.property("zAxis", &B::getAxisZ, &B::setAxisZ); }},
      {"collisonAxis", [](LuaClass<T>& t) { t.property("collisonAxis", &B::getCollisonAxis, &B::setCollisonAxis); }},
      {"onMousePressed", [](LuaClass<T>& t) { t.method("onMousePressed", &B::onMousePressedLua); }},
      {"onMouseReleased", [](LuaClass<T>& t) { t.method("onMouseReleased", &B::onMouseReleasedLua); }},
      {"onMouseMoved", [](LuaClass<T>& t) { t.method("onMouseMoved", &B::onMouseMovedLua); }},
      {"onMouseOver", [](LuaClass<T>& t) { t.method("onMouseOver", &B::onMouseOverLua); }},
      {"onMouseOut", [](LuaClass<T>& t) { t.method("onMouseOut", &B::onMouseOutLua); }},
      {"onDoubleClick", [](LuaClass<T>& t) { t.method("onDoubleClick", &B::onDoubleClickLua); }},
      {"onMouseWheel", [](LuaClass<T>& t) { t.method("onMouseWheel", &B::onMouseWheelLua); }},
      {"setCustomVertex", [](LuaClass<T>& t) { t.method("setCustomVertex", &B::setCustomVertex); }},
      {"updateCustomVertices", [](LuaClass<T>& t) { t.method("updateCustomVertices", &B::updateCustomVertices); }},
      {"polygonCollision",
       [](LuaClass<T>& t) { t.property("polygonCollision", &B::getPolygonCollision, &B::setPolygonCollision); }},
      {"RotateTowards", [](LuaClass<T>& t) { t.method("RotateTowards", &B::RotateTowards); }},
  };
  // The reference stays good after the call, since the vector is static.
  return members;
}

// Binds the common members named, in the order given.
template <class T>
void bindCommon3DMembers(LuaClass<T>& type, std::initializer_list<std::string_view> names) {
  const auto& members = common3DMembers<T>();
  // An empty list binds nothing, and a name given twice is bound twice.
  for (std::string_view name : names) {
    const auto found = std::find_if(members.begin(), members.end(),
                                    [name](const Common3DMember<T>& member) { return member.name == name; });
    // An unknown name counts as a programming error and stops the registration, so a misspelling
    // shows up at once instead of as a member missing in scripts. Names earlier in the list are
    // already bound by then.
    if (found == members.end()) throw std::logic_error("no common 3D member '" + std::string(name) + "'");
    found->bind(type);
  }
}

// A shape's list: every common member but the excluded ones, with the
// shape's dimensions after "level" and its segment counts after
// "angularVelocityZ".
template <class T>
void bindShape3DMembers(LuaClass<T>& type, std::initializer_list<std::string_view> excluded,
                        const std::function<void(LuaClass<T>&)>& dimensions,
                        const std::function<void(LuaClass<T>&)>& segments) {
  // For the torus, which leaves out "guid" and the three multiplayer members, the order runs
  // "xmlId", "getNode", "name", "level", then its own five properties, then "scaleX" and so on.
  for (const Common3DMember<T>& member : common3DMembers<T>()) {
    // This skips the callbacks below too, so excluding "level" or "angularVelocityZ" also drops
    // the members that would follow it. An excluded name that is not in the table has no effect.
    if (std::find(excluded.begin(), excluded.end(), member.name) != excluded.end()) continue;
    member.bind(type);
    // The callback runs after the member itself is bound, which puts the dimensions behind
    // "level". An empty std::function tests false, so nullptr is a valid way to add nothing;
    // calling it would throw std::bad_function_call.
    if (member.name == "level" && dimensions) dimensions(type);
    if (member.name == "angularVelocityZ" && segments) segments(type);
  }
}

}  // namespace Zorvane3D
