/*
 * Reports the render window's current size to Lua as read-only properties. Without a window both
 * sizes are 0, so a script reads a number either way.
 */
#include "engine/core/ZrvView.h"

#include "engine/script/binding/LuaBinding.h"

#include <OgreRenderWindow.h>

namespace Zorvane3D {

ZrvView::ZrvView(Ogre::RenderWindow* window) : window(window) {}

float ZrvView::getWidth() const { return window ? static_cast<float>(window->getWidth()) : 0.0f; }

float ZrvView::getHeight() const { return window ? static_cast<float>(window->getHeight()) : 0.0f; }

void ZrvView::initLua(lua_State* L) {
  LuaClass<ZrvView>(L, "ZrvView").readOnly("width", &ZrvView::getWidth).readOnly("height", &ZrvView::getHeight);
}

}  // namespace Zorvane3D
