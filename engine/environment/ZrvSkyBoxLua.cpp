/*
 * Exposes the sky box to Lua. The factory hands out a shared_ptr, members common to 3D objects are
 * bound by name from two lists, and the six cube faces become properties that go through the C++
 * getters and setters, so a script assignment has the same effect as a C++ call.
 */
#include "engine/environment/ZrvSkyBox.h"

#include "engine/scene/Common3DMembers.h"
#include "engine/script/binding/LuaBinding.h"

namespace Zorvane3D {

void ZrvSkyBox::initLua(lua_State* L) {
  LuaClass<ZrvSkyBox> type(L, "ZrvSkyBox");
  type.factories([] { return std::make_shared<ZrvSkyBox>(); }).bases<ZrvBase3D>();
  bindCommon3DMembers(type, {"init", "addToScene", "removeFromScene", "clear", "xmlId", "getNode", "name", "level"});
  type.property("right", &ZrvSkyBox::getRight, &ZrvSkyBox::setRight);
  type.property("left", &ZrvSkyBox::getLeft, &ZrvSkyBox::setLeft);
  type.property("top", &ZrvSkyBox::getTop, &ZrvSkyBox::setTop);
  type.property("bottom", &ZrvSkyBox::getBottom, &ZrvSkyBox::setBottom);
  type.property("front", &ZrvSkyBox::getFront, &ZrvSkyBox::setFront);
  type.property("back", &ZrvSkyBox::getBack, &ZrvSkyBox::setBack);
  bindCommon3DMembers(type, {"remove", "gizmoEnabled", "visible", "translateX", "translateY", "translateZ",
                             "RotateTowards"});
}

}  // namespace Zorvane3D
