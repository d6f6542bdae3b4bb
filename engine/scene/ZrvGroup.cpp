#include "engine/scene/ZrvGroup.h"

#include "engine/scene/Common3DMembers.h"

#include <memory>

namespace Zorvane3D {

ZrvGroup::ZrvGroup() : ZrvBase3D("") {}

void ZrvGroup::initLua(lua_State* L) {
  LuaClass<ZrvGroup> type(L, "ZrvGroup");
  type.factories([] { return std::make_shared<ZrvGroup>(); }).bases<ZrvBase3D>();
  bindCommon3DMembers(type, {"init",           "addToScene",     "removeFromScene", "clear",
                             "xmlId",          "getNode",        "name",            "level",
                             "x",              "y",              "z",               "rotationX",
                             "rotationY",      "rotationZ",      "localRotationX",  "localRotationY",
                             "localRotationZ", "orientationX",   "orientationY",    "orientationZ",
                             "orientationW",   "gizmoEnabled",   "visible",         "translateX",
                             "translateY",     "translateZ",     "scaleX",          "scaleY",
                             "scaleZ",         "linearVelocityX", "linearVelocityY", "linearVelocityZ",
                             "angularVelocityX", "angularVelocityY", "angularVelocityZ", "alpha",
                             "lightPicker",    "shadowType",     "castShadowsEnable", "remove",
                             "onMousePressed", "onMouseReleased", "onMouseMoved",   "onMouseOver",
                             "onMouseOut",     "onDoubleClick",  "onMouseWheel",    "setCustomVertex",
                             "updateCustomVertices"});
  type.property("subModelCollision", &ZrvGroup::getSubModelCollision, &ZrvGroup::setSubModelCollision);
  bindCommon3DMembers(type, {"RotateTowards"});
}

}  // namespace Zorvane3D
