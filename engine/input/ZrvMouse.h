#pragma once

#include "engine/script/binding/LuaLife.h"

struct lua_State;

namespace Zorvane3D {

// What a game script reads of the mouse: the global `mouse` with read-only
// x, y (scaled pixels) and isLeftMouseDown, isRightMouseDown (1 or 0, not
// booleans). Reads the mouse manager on every access.
class ZrvMouse {
 public:
  int getX() const;
  int getY() const;
  int getIsLeftMouseDown() const;
  int getIsRightMouseDown() const;

  // Registers the type and sets the global `mouse` to the one object.
  static void initLua(lua_State* L);
};

// The one instance lives as long as the process: Lua borrows it.
template <>
struct LuaLife<ZrvMouse> {
  static constexpr bool kOutlivesLua = true;
};

}  // namespace Zorvane3D
