#pragma once

#include "engine/primitives/ZrvCubePrimitive.h"

struct lua_State;

namespace Zorvane3D {

// A box, 100 on each side with one segment per axis unless given.
// Scripts make it through the Lua type "ZrvCube".
class ZrvCube : public ZrvCubePrimitive {
 public:
  explicit ZrvCube(float width = 100, float height = 100, float depth = 100, unsigned segmentsW = 1,
                   unsigned segmentsH = 1, unsigned segmentsD = 1, bool faceAtlas = true);

  void clear() override;

  static void initLua(lua_State* L);
};

}  // namespace Zorvane3D
