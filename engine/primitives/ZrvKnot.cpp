/*
 * Registers the torus knot as a Lua type, with its shape settings as properties that go straight
 * to the primitive's getters and setters. The setters limit the numbers and rebuild the mesh, so a
 * script may assign the properties in any order.
 */
#include "engine/primitives/ZrvKnot.h"

#include "engine/scene/Common3DMembers.h"

#include <memory>

namespace Zorvane3D {

void ZrvKnot::clear() { ZrvBase3D::clear(); }

void ZrvKnot::initLua(lua_State* L) {
  LuaClass<ZrvKnot> type(L, "ZrvKnot");
  type.factories([] { return std::make_shared<ZrvKnot>(); }).bases<ZrvKnotPrimitive, ZrvPrimitive3DBase, ZrvBase3D>();
  bindShape3DMembers<ZrvKnot>(
      type, {"guid", "multiPlayerInstance", "multiPlayerSend", "multiPlayerReceive", "xAxis", "yAxis", "zAxis",
                      "collisonAxis"},
      [](LuaClass<ZrvKnot>& type) {
        // yUp is not symmetric: the setter takes an int and treats any non-zero value as true,
        // while the getter returns a bool.
        type.property("radius", &ZrvKnot::getRadius, &ZrvKnot::setRadius)
            .property("tubeRadius", &ZrvKnot::getTubeRadius, &ZrvKnot::setTubeRadius)
            .property("tubularSegments", &ZrvKnot::getTubularSegments, &ZrvKnot::setTubularSegments)
            .property("radialSegments", &ZrvKnot::getRadialSegments, &ZrvKnot::setRadialSegments)
            .property("pWindings", &ZrvKnot::getPWindings, &ZrvKnot::setPWindings)
            .property("qWindings", &ZrvKnot::getQWindings, &ZrvKnot::setQWindings)
            .property("yUp", &ZrvKnot::getYUp, &ZrvKnot::setYUp);
      }, nullptr);
}

}  // namespace Zorvane3D
