#pragma once

#include "engine/primitives/ZrvPlanePrimitive.h"

struct lua_State;

namespace Zorvane3D {

// A flat rectangle, 100 x 100 facing +Y with one segment each way unless given.
// Scripts make it through the Lua type "ZrvPlane".
class ZrvPlane : public ZrvPlanePrimitive {
 public:
  explicit ZrvPlane(float width = 100, float height = 100, unsigned segmentsW = 1, unsigned segmentsH = 1,
                    bool yUp = true);

  void clear() override;

  static void initLua(lua_State* L);
};

}  // namespace Zorvane3D
