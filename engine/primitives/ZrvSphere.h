#pragma once

#include "engine/primitives/ZrvSpherePrimitive.h"

struct lua_State;

namespace Zorvane3D {

// A sphere with the primitive's defaults.
// Scripts make it through the Lua type "ZrvSphere".
class ZrvSphere : public ZrvSpherePrimitive {
 public:
  ZrvSphere() = default;

  void clear() override;

  static void initLua(lua_State* L);
};

}  // namespace Zorvane3D
