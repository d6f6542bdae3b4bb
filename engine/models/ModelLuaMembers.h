/*
 * Keeps one table for each model type that pairs a Lua name with a function binding it, and binds
 * from it the names a type asks for. bindModelMembers looks up each name in the table of
 * modelMembers first and passes the rest to bindCommon3DMembers, so a name present in both gets
 * the model's version. The order of the table has no effect on the order of binding, which follows
 * the caller's list. The table is built once for each type and shared by later calls.
 */
#pragma once

// The Lua members of the model types: the model's own members beside the
// common 3D ones, bound by name in the order a type lists them. Each model
// type lists its own complete member list. Include in .cpp files only.

#include "engine/models/ZrvModel.h"
#include "engine/scene/Common3DMembers.h"

#include <OgreSceneNode.h>

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Zorvane3D {

// Any Lua number as a float, any other value (nil included) as 0.
inline float luaNumberOrZero(const LuaValue& value) {
  // The type is checked before the conversion, so as<float> is asked only of real numbers. Integer
  // 3 gives 3.0f, while the string "3" gives 0, as it is not converted.
  const LuaType kind = value.type();
  return kind == LuaType::Integer || kind == LuaType::Float ? value.as<float>() : 0.0f;
}

template <class T>
const std::vector<Common3DMember<T>>& modelMembers() {
  using B = ZrvBase3D;
  using M = ZrvModel;
  // Built on the first call for each T and kept until the program ends, so the returned reference
  // stays valid. An entry only describes a binding; nothing reaches Lua until its function is
  // called with a LuaClass.
  static const std::vector<Common3DMember<T>> members = {
      {"getVisualNode", [](LuaClass<T>& t) { t.method("getVisualNode", &B::getVisualNode); }},
      {"fileName",
       [](LuaClass<T>& t) {
         // Accessors declared in ZrvModelBase or ZrvModel go through ownMember<T>, while those of
         // ZrvBase3D are passed as plain member pointers. A new entry should follow the class its
         // accessor is named from.
         t.property("fileName", ownMember<T>(&ZrvModelBase::getFileName), ownMember<T>(&ZrvModelBase::setFileName));
       }},
      {"width", [](LuaClass<T>& t) { t.property("width", &B::getWidth, &B::setWidth); }},
      {"height", [](LuaClass<T>& t) { t.property("height", &B::getHeight, &B::setHeight); }},
      {"depth", [](LuaClass<T>& t) { t.property("depth", &B::getDepth, &B::setDepth); }},
      {"collisionWidth",
       [](LuaClass<T>& t) { t.property("collisionWidth", &B::getCollisionWidth, ownMember<T>(&M::setCollisionWidth)); }},
      {"collisionHeight",
       [](LuaClass<T>& t) { t.property("collisionHeight", &B::getCollisionHeight, ownMember<T>(&M::setCollisionHeight)); }},
      {"collisionDepth",
       [](LuaClass<T>& t) { t.property("collisionDepth", &B::getCollisionDepth, ownMember<T>(&M::setCollisionDepth)); }},
      {"castSelfShadow",
       [](LuaClass<T>& t) { t.property("castSelfShadow", &B::getCastSelfShadow, &B::setCastSelfShadow); }},
      {"autoBothSides",
       [](LuaClass<T>& t) { t.property("autoBothSides", &B::getAutoBothSides, &B::setAutoBothSides); }},
      {"autoNormals", [](LuaClass<T>& t) { t.property("autoNormals", &B::getAutoNormals, &B::setAutoNormals); }},
      {"autoCenter",
       [](LuaClass<T>& t) { t.property("autoCenter", ownMember<T>(&M::getAutoCenterMode), ownMember<T>(&M::setAutoCenter)); }},
      {"subModelNumber",
       [](LuaClass<T>& t) {
         // The setter receives the raw LuaValue, so the model itself sees the type of what the
         // script assigned instead of an already converted number.
         t.property("subModelNumber", ownMember<T>(&M::getSubModelNumber),
                    [](T& model, const LuaValue& value) { model.setSubModelNumberLua(value); });
       }},
      {"PlayAnimation",
       [](LuaClass<T>& t) {
         // As with subModelNumber, the value is handed on unconverted and setPlayAnimationLua
         // decides what its type means.
         t.property("PlayAnimation", ownMember<T>(&ZrvModelBase::getPlayAnimation),
                    [](T& model, const LuaValue& value) { model.setPlayAnimationLua(value); });
       }},
      {"AnimationSpeed",
       [](LuaClass<T>& t) {
         t.property("AnimationSpeed", ownMember<T>(&ZrvModelBase::getAnimationSpeed),
                    ownMember<T>(&ZrvModelBase::setAnimationSpeed));
       }},
      {"loadAnimation",
       [](LuaClass<T>& t) {
         // The lambda fixes the signature scripts call, two strings after the object, and passes
         // no result back to Lua.
         t.method("loadAnimation", [](T& model, const std::string& file, const std::string& animationName) {
           model.loadAnimation(file, animationName);
         });
       }},
      {"charictar",
       [](LuaClass<T>& t) { t.property("charictar", ownMember<T>(&M::getCharictar), ownMember<T>(&M::setCharictar)); }},
      {"stepHeight",
       [](LuaClass<T>& t) {
         t.property("stepHeight", ownMember<T>(&M::getStepHeight), ownMember<T>(&M::setStepHeight));
       }},
      {"pushForce",
       [](LuaClass<T>& t) { t.property("pushForce", ownMember<T>(&M::getPushForce), ownMember<T>(&M::setPushForce)); }},
      {"followMovingObjects",
       [](LuaClass<T>& t) {
         t.property("followMovingObjects", ownMember<T>(&M::getFollowMovingObjects),
                    ownMember<T>(&M::setFollowMovingObjects));
       }},
      {"Jump",
       [](LuaClass<T>& t) {
         // Assigning nil, a string or a boolean sets 0 here instead of failing the conversion to
         // float. Walk and Strafe below treat their values the same way.
         t.property("Jump", ownMember<T>(&M::getJump),
                    [](T& model, const LuaValue& value) { model.setJump(luaNumberOrZero(value)); });
       }},
      {"Walk",
       [](LuaClass<T>& t) {
         t.property("Walk", ownMember<T>(&M::getWalk),
                    [](T& model, const LuaValue& value) { model.setWalk(luaNumberOrZero(value)); });
       }},
      {"Strafe",
       [](LuaClass<T>& t) {
         t.property("Strafe", ownMember<T>(&M::getStrafe),
                    [](T& model, const LuaValue& value) { model.setStrafe(luaNumberOrZero(value)); });
       }},
      {"feetOffset",
       [](LuaClass<T>& t) {
         t.property("feetOffset", ownMember<T>(&M::getFeetOffset), ownMember<T>(&M::setFeetOffset));
       }},
      {"playerName", [](LuaClass<T>& t) { t.property("playerName", &B::getPlayerName, &B::setPlayerName); }},
      {"collisionShape",
       [](LuaClass<T>& t) {
         // Called on a T, so a setCollisionShapeName that the model type declares itself is the
         // one found.
         t.property("collisionShape", &B::getCollisionShapeName,
                    [](T& model, const std::string& value) { model.setCollisionShapeName(value); });
       }},
  };
  return members;
}

// Binds the named members, the model's own or the common 3D ones, in the
// order given.
template <class T>
void bindModelMembers(LuaClass<T>& type, std::initializer_list<std::string_view> names) {
  const auto& own = modelMembers<T>();
  for (std::string_view name : names) {
    // A linear search from the front: if a name stood twice in the table, the first entry would be
    // bound. It runs only while a type is being bound, not on each access from a script.
    const auto found =
        std::find_if(own.begin(), own.end(), [name](const Common3DMember<T>& member) { return member.name == name; });
    if (found != own.end()) {
      found->bind(type);
    } else {
      // Passed on one name at a time, so common members are bound between the model's own ones
      // exactly where the list puts them.
      bindCommon3DMembers(type, {name});
    }
  }
}

}  // namespace Zorvane3D
