/*
 * Runs the ordinary model start-up, then drops the model's yaw offset, and registers the type with
 * Lua. Scripts create objects through a shared-pointer factory and reach them through a list of
 * model members that are bound by name. The class adds no state of its own: both methods work on
 * what ZrvModel and its bases provide.
 */
#include "engine/models/ZrvSubModel.h"

#include "engine/models/ModelLuaMembers.h"

#include <memory>

namespace Zorvane3D {

void ZrvSubModel::init() {
  ZrvModel::init();
  // Has to follow the base init: any yaw offset left by that step is dropped here, whereas
  // clearing first would let the base step set one afterwards.
  clearModelYawOffset();
}

void ZrvSubModel::initLua(lua_State* L) {
  LuaClass<ZrvSubModel> type(L, "ZrvSubModel");
  // The factory only constructs the object and does not call init, which is among the names bound
  // below for scripts to use. The more distant bases are listed along with ZrvModel.
  type.factories([] { return std::make_shared<ZrvSubModel>(); }).bases<ZrvModel, ZrvModelBase, ZrvBase3D>();
  // Members are chosen by string, so the compiler does not notice a misspelt name. A member that
  // scripts should see on this type needs its entry here.
  bindModelMembers(type, {"init",
                          "addToScene",
                          "name",
                          "xmlId",
                          "level",
                          "fileName",
                          "collision",
                          "static",
                          "friction",
                          "restitution",
                          "collisionWidth",
                          "collisionHeight",
                          "collisionDepth",
                          "x",
                          "y",
                          "z",
                          "scaleX",
                          "scaleY",
                          "scaleZ",
                          "width",
                          "height",
                          "depth",
                          "rotationX",
                          "rotationY",
                          "rotationZ",
                          "orientationX",
                          "orientationY",
                          "orientationZ",
                          "orientationW",
                          "localRotationX",
                          "localRotationY",
                          "localRotationZ",
                          "texture",
                          "alpha",
                          "scaleU",
                          "scaleV",
                          "offsetU",
                          "offsetV",
                          "bothSides",
                          "visible",
                          "lightPicker",
                          "shadowType",
                          "castShadowsEnable",
                          "castSelfShadow",
                          "autoCenter",
                          "autoNormals",
                          "subModelNumber",
                          "gizmoEnabled",
                          "remove",
                          "isCollidingWith",
                          "resetCollision",
                          "addRayCast",
                          "removeAllRays",
                          "rayHitObject",
                          "stopMotion",
                          "getNode",
                          "getVisualNode",
                          "setCustomVertex",
                          "updateCustomVertices",
                          "polygonCollision",
                          "RotateTowards"});
}

}  // namespace Zorvane3D
