/*
 * Defines the cylinder that scripts create: fixed starting sizes on top of the cylinder primitive,
 * and its Lua type. Property writes from Lua go to the primitive's setters, which limit the value
 * and rebuild the mesh.
 */
#include "engine/primitives/ZrvCylinder.h"

#include "engine/scene/Common3DMembers.h"

#include <memory>

namespace Zorvane3D {

ZrvCylinder::ZrvCylinder() : ZrvCylinderPrimitive(50, 50, 100, 16, 1, true, true, true, true) {}

void ZrvCylinder::clear() { ZrvBase3D::clear(); }

void ZrvCylinder::initLua(lua_State* L) {
  LuaClass<ZrvCylinder> type(L, "ZrvCylinder");
  type.factories([] { return std::make_shared<ZrvCylinder>(); }).bases<ZrvBase3D>();
  bindShape3DMembers<ZrvCylinder>(
      type, {"guid", "multiPlayerInstance", "multiPlayerSend", "multiPlayerReceive"},
      [](LuaClass<ZrvCylinder>& type) {
        // These accessors are declared in ZrvCylinderPrimitive, so their plain member pointers
        // have that class's type, and it is not among the bases given above. ownMember names
        // ZrvCylinder instead.
        type.property("topRadius", ownMember<ZrvCylinder>(&ZrvCylinder::getTopRadius),
                      ownMember<ZrvCylinder>(&ZrvCylinder::setTopRadius))
            .property("bottomRadius", ownMember<ZrvCylinder>(&ZrvCylinder::getBottomRadius),
                      ownMember<ZrvCylinder>(&ZrvCylinder::setBottomRadius));
      },
      [](LuaClass<ZrvCylinder>& type) {
        type.property("segmentsW", ownMember<ZrvCylinder>(&ZrvCylinder::getSegmentsW),
                      ownMember<ZrvCylinder>(&ZrvCylinder::setSegmentsW))
            .property("segmentsH", ownMember<ZrvCylinder>(&ZrvCylinder::getSegmentsH),
                      ownMember<ZrvCylinder>(&ZrvCylinder::setSegmentsH));
      });
}

}  // namespace Zorvane3D
