/*
 * Makes the plane available to Lua by adding script bindings and a constructor with unsigned
 * counts to the geometry class, which does the building.
 */
#include "engine/primitives/ZrvPlane.h"

#include "engine/scene/Common3DMembers.h"

#include <memory>

namespace Zorvane3D {

ZrvPlane::ZrvPlane(float width, float height, unsigned segmentsW, unsigned segmentsH, bool yUp)
    : ZrvPlanePrimitive(width, height, static_cast<int>(segmentsW), static_cast<int>(segmentsH), yUp) {}

void ZrvPlane::clear() { ZrvBase3D::clear(); }

void ZrvPlane::initLua(lua_State* L) {
  LuaClass<ZrvPlane> type(L, "ZrvPlane");
  // The factory takes no arguments, so a script starts from the default plane and shapes it
  // through the properties.
  type.factories([] { return std::make_shared<ZrvPlane>(); }).bases<ZrvBase3D>();
  bindShape3DMembers<ZrvPlane>(
      type, {},
      [](LuaClass<ZrvPlane>& type) {
        // The accessors are declared in ZrvPlanePrimitive, which is not among the bases registered
        // above; ownMember ties them to ZrvPlane.
        type.property("width", ownMember<ZrvPlane>(&ZrvPlane::getWidth), ownMember<ZrvPlane>(&ZrvPlane::setWidth))
            .property("height", ownMember<ZrvPlane>(&ZrvPlane::getHeight), ownMember<ZrvPlane>(&ZrvPlane::setHeight));
      },
      [](LuaClass<ZrvPlane>& type) {
        type.property("segmentsW", ownMember<ZrvPlane>(&ZrvPlane::getSegmentsW), ownMember<ZrvPlane>(&ZrvPlane::setSegmentsW))
            .property("segmentsH", ownMember<ZrvPlane>(&ZrvPlane::getSegmentsH), ownMember<ZrvPlane>(&ZrvPlane::setSegmentsH));
      });
}

}  // namespace Zorvane3D
