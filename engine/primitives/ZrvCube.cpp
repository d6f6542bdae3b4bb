/*
 * Publishes the box to Lua and forwards construction to ZrvCubePrimitive, which builds the mesh at
 * once. Scripts get the default box and change it through properties, whose setters rebuild the
 * mesh.
 */
#include "engine/primitives/ZrvCube.h"

#include "engine/scene/Common3DMembers.h"

#include <memory>

namespace Zorvane3D {

// The segment counts are passed on as given and have to be at least 1, since buildMesh divides by
// them.
ZrvCube::ZrvCube(float width, float height, float depth, unsigned segmentsW, unsigned segmentsH, unsigned segmentsD,
                 bool faceAtlas)
    : ZrvCubePrimitive(width, height, depth, static_cast<int>(segmentsW), static_cast<int>(segmentsH),
                       static_cast<int>(segmentsD), faceAtlas) {}

// Calls ZrvBase3D directly, passing over any override in the classes between.
void ZrvCube::clear() { ZrvBase3D::clear(); }

void ZrvCube::initLua(lua_State* L) {
  LuaClass<ZrvCube> type(L, "ZrvCube");
  // Scripts cannot pass sizes here; every box starts 100 on each side with the face atlas on.
  type.factories([] { return std::make_shared<ZrvCube>(); }).bases<ZrvBase3D>();
  bindShape3DMembers<ZrvCube>(
      type, {},
      [](LuaClass<ZrvCube>& type) {
        type.property("width", ownMember<ZrvCube>(&ZrvCube::getWidth), ownMember<ZrvCube>(&ZrvCube::setWidth))
            .property("height", ownMember<ZrvCube>(&ZrvCube::getHeight), ownMember<ZrvCube>(&ZrvCube::setHeight))
            .property("depth", ownMember<ZrvCube>(&ZrvCube::getDepth), ownMember<ZrvCube>(&ZrvCube::setDepth));
      },
      [](LuaClass<ZrvCube>& type) {
        type.property("segmentsW", ownMember<ZrvCube>(&ZrvCube::getSegmentsW), ownMember<ZrvCube>(&ZrvCube::setSegmentsW))
            .property("segmentsH", ownMember<ZrvCube>(&ZrvCube::getSegmentsH), ownMember<ZrvCube>(&ZrvCube::setSegmentsH))
            .property("segmentsD", ownMember<ZrvCube>(&ZrvCube::getSegmentsD), ownMember<ZrvCube>(&ZrvCube::setSegmentsD));
      });
}

}  // namespace Zorvane3D
