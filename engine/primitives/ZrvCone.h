#pragma once

#include "engine/primitives/ZrvConePrimitive.h"

struct lua_State;

namespace Zorvane3D {

// A closed cone of radius 50 and height 100 with 16 segments around; named from "cylinder".
// Scripts make it through the Lua type "ZrvCone".
class ZrvCone : public ZrvConePrimitive {
 public:
  ZrvCone() = default;

  void clear() override;

  static void initLua(lua_State* L);
};

}  // namespace Zorvane3D
