#pragma once

#include "engine/primitives/ZrvKnotPrimitive.h"

struct lua_State;

namespace Zorvane3D {

// A (p, q) torus knot with the primitive's defaults.
// Scripts make it through the Lua type "ZrvKnot".
class ZrvKnot : public ZrvKnotPrimitive {
 public:
  ZrvKnot() = default;

  void clear() override;

  static void initLua(lua_State* L);
};

}  // namespace Zorvane3D
