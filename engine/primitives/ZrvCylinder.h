#pragma once

#include "engine/primitives/ZrvCylinderPrimitive.h"

struct lua_State;

namespace Zorvane3D {

// A closed cylinder of radius 50 and height 100 with 16 segments around.
// Scripts make it through the Lua type "ZrvCylinder".
class ZrvCylinder : public ZrvCylinderPrimitive {
 public:
  ZrvCylinder();

  void clear() override;

  static void initLua(lua_State* L);
};

}  // namespace Zorvane3D
