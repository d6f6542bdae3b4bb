/*
 * Gives a Lua state the global accelerometer, whose axes scripts can read but not assign; all
 * states share one static object.
 */
#include "engine/input/ZrvAccelerometer.h"

#include "engine/script/binding/LuaBinding.h"

namespace Zorvane3D {

void ZrvAccelerometer::initLua(lua_State* L) {
  static ZrvAccelerometer accelerometer;
  LuaClass<ZrvAccelerometer>(L, "ZrvAccelerometer")
      .readOnly("x", &ZrvAccelerometer::getX)
      .readOnly("y", &ZrvAccelerometer::getY)
      .readOnly("z", &ZrvAccelerometer::getZ);
  LuaTable::globals(L).set("accelerometer", &accelerometer);
}

}  // namespace Zorvane3D
