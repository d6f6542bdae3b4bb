#include "engine/primitives/ZrvSphere.h"

#include "engine/scene/Common3DMembers.h"

#include <memory>

namespace Zorvane3D {

void ZrvSphere::clear() { ZrvBase3D::clear(); }

void ZrvSphere::initLua(lua_State* L) {
  LuaClass<ZrvSphere> type(L, "ZrvSphere");
  type.factories([] { return std::make_shared<ZrvSphere>(); }).bases<ZrvBase3D>();
  bindShape3DMembers<ZrvSphere>(
      type, {},
      [](LuaClass<ZrvSphere>& type) {
        type.property("radius", ownMember<ZrvSphere>(&ZrvSphere::getRadius), ownMember<ZrvSphere>(&ZrvSphere::setRadius))
            .property("yUp", ownMember<ZrvSphere>(&ZrvSphere::getYUp), ownMember<ZrvSphere>(&ZrvSphere::setYUp));
      },
      [](LuaClass<ZrvSphere>& type) {
        type.property("segmentsW", ownMember<ZrvSphere>(&ZrvSphere::getSegmentsW),
                      ownMember<ZrvSphere>(&ZrvSphere::setSegmentsW))
            .property("segmentsH", ownMember<ZrvSphere>(&ZrvSphere::getSegmentsH),
                      ownMember<ZrvSphere>(&ZrvSphere::setSegmentsH));
      });
}

}  // namespace Zorvane3D
