/*
 * Publishes the cone to Lua as a type with a factory that takes no arguments and so gives the
 * default shape. Geometry and setters are inherited.
 */
#include "engine/primitives/ZrvCone.h"

#include "engine/scene/Common3DMembers.h"

#include <memory>

namespace Zorvane3D {

// The qualified call goes straight to ZrvBase3D and passes over any override in the classes
// between.
void ZrvCone::clear() { ZrvBase3D::clear(); }

void ZrvCone::initLua(lua_State* L) {
  LuaClass<ZrvCone> type(L, "ZrvCone");
  type.factories([] { return std::make_shared<ZrvCone>(); }).bases<ZrvBase3D>();
  bindShape3DMembers<ZrvCone>(
      type, {"guid", "multiPlayerInstance", "multiPlayerSend", "multiPlayerReceive"},
      [](LuaClass<ZrvCone>& type) {
        // The accessors are inherited, so their pointers have a base class's type; ownMember is
        // therefore told ZrvCone explicitly.
        type.property("topRadius", ownMember<ZrvCone>(&ZrvCone::getTopRadius), ownMember<ZrvCone>(&ZrvCone::setTopRadius))
            .property("bottomRadius", ownMember<ZrvCone>(&ZrvCone::getBottomRadius),
                      ownMember<ZrvCone>(&ZrvCone::setBottomRadius))
            .property("radius", ownMember<ZrvCone>(&ZrvCone::getRadius), ownMember<ZrvCone>(&ZrvCone::setRadius));
      },
      [](LuaClass<ZrvCone>& type) {
        type.property("segmentsW", ownMember<ZrvCone>(&ZrvCone::getSegmentsW), ownMember<ZrvCone>(&ZrvCone::setSegmentsW))
            .property("segmentsH", ownMember<ZrvCone>(&ZrvCone::getSegmentsH), ownMember<ZrvCone>(&ZrvCone::setSegmentsH));
      });
}

}  // namespace Zorvane3D
