#pragma once

#include "engine/primitives/ZrvTorusPrimitive.h"

struct lua_State;

namespace Zorvane3D {

// A ring torus with the primitive's defaults, or built from parameters (the rotate
// handles' rings).
// Scripts make it through the Lua type "ZrvTorus".
class ZrvTorus : public ZrvTorusPrimitive {
 public:
  ZrvTorus() = default;
  // The default torus, then each setter in argument order, so the final mesh
  // shows the clamped arguments.
  ZrvTorus(float radius, float tubeRadius, int segmentsR, int segmentsT, bool yUp, float scaleX, float scaleY,
           float scaleZ);

  void clear() override;

  static void initLua(lua_State* L);
};

}  // namespace Zorvane3D
