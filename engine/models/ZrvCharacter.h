#pragma once

#include "engine/models/ZrvModel.h"

struct lua_State;

namespace Zorvane3D {

// The game document's Charictar element: a model preset with a capsule
// collider, walking once its `charictar` is 1. Lua knows it as
// "ZrvCharictar".
class ZrvCharacter : public ZrvModel {
 public:
  ZrvCharacter();

  static void initLua(lua_State* L);

  bool isStatic() const override { return false; }
  // A character's node stays where the controller puts it.
  void applyBoundsCenterShift() override {}
};

}  // namespace Zorvane3D
