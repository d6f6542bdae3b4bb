/*
 * Builds a parameterised torus by running the setters on the default one, and registers the type
 * with Lua, where scripts create it through a factory without arguments.
 */
#include "engine/primitives/ZrvTorus.h"

#include "engine/scene/Common3DMembers.h"

#include <memory>

namespace Zorvane3D {

ZrvTorus::ZrvTorus(float radius, float tubeRadius, int segmentsR, int segmentsT, bool yUp, float scaleX, float scaleY,
                   float scaleZ) {
  // The tube radius is still the default 50 here, and setRadius takes it into account; the next
  // call then works with the new radius.
  setRadius(radius);
  setTubeRadius(tubeRadius);
  setSegmentsR(segmentsR);
  setSegmentsT(segmentsT);
  setYUp(yUp ? 1 : 0);
  setScaleX(scaleX);
  setScaleY(scaleY);
  setScaleZ(scaleZ);
}

void ZrvTorus::clear() { ZrvBase3D::clear(); }

void ZrvTorus::initLua(lua_State* L) {
  LuaClass<ZrvTorus> type(L, "ZrvTorus");
  type.factories([] { return std::make_shared<ZrvTorus>(); }).bases<ZrvTorusPrimitive, ZrvPrimitive3DBase, ZrvBase3D>();
  // The segment counts and yUp go in with the dimensions, right after "level", so the separate
  // segment callback is nullptr.
  bindShape3DMembers<ZrvTorus>(
      type, {"guid", "multiPlayerInstance", "multiPlayerSend", "multiPlayerReceive"},
      [](LuaClass<ZrvTorus>& type) {
        type.property("radius", &ZrvTorus::getRadius, &ZrvTorus::setRadius)
            .property("tubeRadius", &ZrvTorus::getTubeRadius, &ZrvTorus::setTubeRadius)
            .property("segmentsR", &ZrvTorus::getSegmentsR, &ZrvTorus::setSegmentsR)
            .property("segmentsT", &ZrvTorus::getSegmentsT, &ZrvTorus::setSegmentsT)
            .property("yUp", &ZrvTorus::getYUp, &ZrvTorus::setYUp);
      }, nullptr);
}

}  // namespace Zorvane3D
