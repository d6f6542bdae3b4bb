// The Lua type of vehicles, "ZrvVehicle".
#include "engine/models/ZrvVehicle.h"
#include "engine/scene/Common3DMembers.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace Zorvane3D {

namespace {

using V = ZrvVehicle;

// The members a vehicle adds to the common 3D ones, by name.
const std::vector<Common3DMember<V>>& vehicleMembers() {
  // Built once, on the first call. The entries hold only a name and a captureless lambda, so
  // nothing reaches Lua until initLua picks an entry and runs its bind.
  static const std::vector<Common3DMember<V>> members = {
      {"getVisualNode", [](LuaClass<V>& t) { t.method("getVisualNode", &ZrvBase3D::getVisualNode); }},
      {"fileName",
       [](LuaClass<V>& t) {
         // These accessors are declared in ZrvModelBase, so they go through ownMember<V>; the
         // vehicle's own accessors are passed directly.
         t.property("fileName", ownMember<V>(&ZrvModelBase::getFileName), ownMember<V>(&ZrvModelBase::setFileName));
       }},
      {"carBody", [](LuaClass<V>& t) { t.property("carBody", &V::getCarBody, &V::setCarBody); }},
      {"frontLeftWheel",
       [](LuaClass<V>& t) { t.property("frontLeftWheel", &V::getFrontLeftWheel, &V::setFrontLeftWheel); }},
      {"frontRightWheel",
       [](LuaClass<V>& t) { t.property("frontRightWheel", &V::getFrontRightWheel, &V::setFrontRightWheel); }},
      {"rearLeftWheel",
       [](LuaClass<V>& t) { t.property("rearLeftWheel", &V::getRearLeftWheel, &V::setRearLeftWheel); }},
      {"rearRightWheel",
       [](LuaClass<V>& t) { t.property("rearRightWheel", &V::getRearRightWheel, &V::setRearRightWheel); }},
      {"frontLeftWheelRadius",
       [](LuaClass<V>& t) {
         // The wheel radii are read when the vehicle is built. A radius of 0 is built as 50, the
         // result is multiplied by the node's largest scale axis, and it is never below 1: 0.25 at
         // scale 1 becomes 1.
         t.property("frontLeftWheelRadius", &V::getFrontLeftWheelRadius, &V::setFrontLeftWheelRadius);
       }},
      {"frontRightWheelRadius",
       [](LuaClass<V>& t) {
         t.property("frontRightWheelRadius", &V::getFrontRightWheelRadius, &V::setFrontRightWheelRadius);
       }},
      {"rearLeftWheelRadius",
       [](LuaClass<V>& t) {
         t.property("rearLeftWheelRadius", &V::getRearLeftWheelRadius, &V::setRearLeftWheelRadius);
       }},
      {"rearRightWheelRadius",
       [](LuaClass<V>& t) {
         t.property("rearRightWheelRadius", &V::getRearRightWheelRadius, &V::setRearRightWheelRadius);
       }},
      {"engineForce", [](LuaClass<V>& t) { t.property("engineForce", &V::getEngineForce, &V::setEngineForce); }},
      {"breakingForce",
       [](LuaClass<V>& t) { t.property("breakingForce", &V::getBreakingForce, &V::setBreakingForce); }},
      {"vehicleSteering",
       [](LuaClass<V>& t) { t.property("vehicleSteering", &V::getVehicleSteering, &V::setVehicleSteering); }},
      {"engineForceAmount",
       [](LuaClass<V>& t) { t.property("engineForceAmount", &V::getEngineForceAmount, &V::setEngineForceAmount); }},
      {"breakForceAmount",
       [](LuaClass<V>& t) { t.property("breakForceAmount", &V::getBreakForceAmount, &V::setBreakForceAmount); }},
      {"handBreakAmount",
       [](LuaClass<V>& t) { t.property("handBreakAmount", &V::getHandBreakAmount, &V::setHandBreakAmount); }},
      {"steeringAmount",
       [](LuaClass<V>& t) { t.property("steeringAmount", &V::getSteeringAmount, &V::setSteeringAmount); }},
      {"turningFrictionSlip",
       [](LuaClass<V>& t) {
         t.property("turningFrictionSlip", &V::getTurningFrictionSlip, &V::setTurningFrictionSlip);
       }},
      {"turningSuspensionStiffness",
       [](LuaClass<V>& t) {
         t.property("turningSuspensionStiffness", &V::getTurningSuspensionStiffness,
                      &V::setTurningSuspensionStiffness);
       }},
      {"turningSuspensionDamping",
       [](LuaClass<V>& t) {
         // Does not set the damping of the built wheels: with 0.2 here, their compression and
         // relaxation damping are still 4.5 after the build.
         t.property("turningSuspensionDamping", &V::getTurningSuspensionDamping,
                      &V::setTurningSuspensionDamping);
       }},
      {"turningSuspensionCompression",
       [](LuaClass<V>& t) {
         t.property("turningSuspensionCompression", &V::getTurningSuspensionCompression,
                      &V::setTurningSuspensionCompression);
       }},
      {"turningMaxSuspensionTravelCm",
       [](LuaClass<V>& t) {
         t.property("turningMaxSuspensionTravelCm", &V::getTurningMaxSuspensionTravelCm,
                      &V::setTurningMaxSuspensionTravelCm);
       }},
      {"turningMaxSuspensionForce",
       [](LuaClass<V>& t) {
         t.property("turningMaxSuspensionForce", &V::getTurningMaxSuspensionForce,
                      &V::setTurningMaxSuspensionForce);
       }},
      {"wheelsDampingRelaxation",
       [](LuaClass<V>& t) {
         t.property("wheelsDampingRelaxation", &V::getWheelsDampingRelaxation, &V::setWheelsDampingRelaxation);
       }},
      {"wheelsDampingCompression",
       [](LuaClass<V>& t) {
         t.property("wheelsDampingCompression", &V::getWheelsDampingCompression,
                      &V::setWheelsDampingCompression);
       }},
      {"wheelsSuspensionRestLength1",
       [](LuaClass<V>& t) {
         // Zero lets the build take each wheel's rest length from its height relative to the car
         // body. Another value, such as 12, is used for the wheels instead, whatever their height.
         t.property("wheelsSuspensionRestLength1", &V::getWheelsSuspensionRestLength1,
                      &V::setWheelsSuspensionRestLength1);
       }},
      {"wheelsRollInfluence",
       [](LuaClass<V>& t) {
         t.property("wheelsRollInfluence", &V::getWheelsRollInfluence, &V::setWheelsRollInfluence);
       }},
      {"polygonCollision",
       [](LuaClass<V>& t) {
         // Reading uses the base getter, but writing goes through the vehicle's own setter, so
         // that a script changing this in play does not lose the chassis.
         t.property("polygonCollision", ownMember<V>(&ZrvBase3D::getPolygonCollision),
                    &V::setPolygonCollisionKeepingChassis);
       }},
      {"autoKeys", [](LuaClass<V>& t) { t.property("autoKeys", &V::getAutoKeys, &V::setAutoKeys); }},
      {"autoKeysMode",
       [](LuaClass<V>& t) {
         // Any string is accepted here without a check. The driving rule compares it exactly with
         // its mode names, so "wasd keys" selects no key set.
         t.property("autoKeysMode", [](const V& vehicle) { return vehicle.getAutoKeysMode(); },
                    [](V& vehicle, const std::string& mode) { vehicle.setAutoKeysMode(mode); });
       }},
  };
  // The vector is static, so the reference stays valid after the call and initLua can search it
  // without a copy.
  return members;
}

}  // namespace

// Registers the type with Lua by walking one list of names. Each name is bound either from the
// vehicle's table or from the members common to 3D objects, so the list alone decides what is
// bound here.
void ZrvVehicle::initLua(lua_State* L) {
  LuaClass<V> type(L, "ZrvVehicle");
  // Lua gets its vehicles as shared pointers, so an object made by a script shares ownership with
  // whatever else holds it. Both base types are named for the binding.
  type.factories([] { return std::make_shared<ZrvVehicle>(); }).bases<ZrvModelBase, ZrvBase3D>();
  const auto& own = vehicleMembers();
  // An entry in vehicleMembers whose name is missing here is never bound. A new vehicle member
  // therefore needs its entry, its name in this list and its name in the test that compares the
  // whole set of members.
  for (std::string_view name :
       {"init",          "addToScene",      "getNode",          "getVisualNode",     "name",
        "xmlId",         "guid",            "multiPlayerInstance", "multiPlayerSend", "multiPlayerReceive",
        "level",         "fileName",        "collision",        "static",            "friction",
        "restitution",   "x",               "y",                "z",                 "scaleX",
        "scaleY",        "scaleZ",          "rotationX",        "rotationY",         "rotationZ",
        "orientationX",  "orientationY",    "orientationZ",     "orientationW",      "texture",
        "alpha",         "visible",         "lightPicker",      "shadowType",        "castShadowsEnable",
        "gravityX",      "gravityY",        "gravityZ",         "linearVelocityX",   "linearVelocityY",
        "linearVelocityZ", "angularVelocityX", "angularVelocityY", "angularVelocityZ", "gizmoEnabled",
        "remove",        "isCollidingWith", "resetCollision",   "addRayCast",        "removeAllRays",
        "rayHitObject",  "stopMotion",      "carBody",          "frontLeftWheel",    "frontRightWheel",
        "rearLeftWheel", "rearRightWheel",  "frontLeftWheelRadius", "frontRightWheelRadius",
        "rearLeftWheelRadius", "rearRightWheelRadius", "engineForce", "breakingForce", "vehicleSteering",
        "engineForceAmount", "breakForceAmount", "handBreakAmount", "steeringAmount", "turningFrictionSlip",
        "turningSuspensionStiffness", "turningSuspensionDamping", "turningSuspensionCompression",
        "turningMaxSuspensionTravelCm", "turningMaxSuspensionForce", "wheelsDampingRelaxation",
        "wheelsDampingCompression", "wheelsSuspensionRestLength1", "wheelsRollInfluence", "autoKeys",
        "autoKeysMode",  "setCustomVertex", "updateCustomVertices", "polygonCollision", "RotateTowards"}) {
    // The vehicle's table is searched first, so its entry takes precedence over a common member of
    // the same name, as it must for polygonCollision to keep the chassis. The search is linear,
    // which is enough for a registration step that walks a short list.
    const auto found = std::find_if(own.begin(), own.end(),
                                    [name](const Common3DMember<V>& member) { return member.name == name; });
    if (found != own.end()) {
      // Running the entry's lambda does the actual registration on `type`; up to this point the
      // table was only data.
      found->bind(type);
    } else {
      // Names without an entry of their own, such as "x" or "friction", are bound one at a time,
      // so no common member slips in unlisted. Reading x from Lua still gives the car body's place
      // while it is detached, as the vehicle's own getter answers.
      bindCommon3DMembers(type, {name});
    }
  }
}

}  // namespace Zorvane3D
