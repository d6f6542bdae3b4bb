/*
 * Answers Lua's reads of the mouse by asking the process-wide mouse manager each time; the object
 * handed to Lua holds no state of its own.
 */
#include "engine/input/ZrvMouse.h"

#include "engine/input/ZrvMouseManager.h"
#include "engine/script/binding/LuaBinding.h"

namespace Zorvane3D {

int ZrvMouse::getX() const { return ZrvMouseManager::getInstance()->getMouseX(); }

int ZrvMouse::getY() const { return ZrvMouseManager::getInstance()->getMouseY(); }

int ZrvMouse::getIsLeftMouseDown() const {
  return ZrvMouseManager::getInstance()->isMouseButtonDown(OgreBites::BUTTON_LEFT) ? 1 : 0;
}

int ZrvMouse::getIsRightMouseDown() const {
  return ZrvMouseManager::getInstance()->isMouseButtonDown(OgreBites::BUTTON_RIGHT) ? 1 : 0;
}

void ZrvMouse::initLua(lua_State* L) {
  // Being static, it keeps one address for the life of the process, which is what lets Lua hold a
  // bare pointer to it.
  static ZrvMouse mouse;
  LuaClass<ZrvMouse>(L, "ZrvMouse")
      .readOnly("x", &ZrvMouse::getX)
      .readOnly("y", &ZrvMouse::getY)
      .readOnly("isLeftMouseDown", &ZrvMouse::getIsLeftMouseDown)
      .readOnly("isRightMouseDown", &ZrvMouse::getIsRightMouseDown);
  LuaTable::globals(L).set("mouse", &mouse);
}

}  // namespace Zorvane3D
