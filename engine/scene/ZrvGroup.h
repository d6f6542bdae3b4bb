#pragma once

#include "engine/scene/ZrvBase3D.h"

struct lua_State;

namespace Zorvane3D {

// A scene object without geometry of its own that holds other objects under
// its node. It counts as a mesh-like parent, so the objects hung under it
// build no bodies of their own: the group collides for them.
class ZrvGroup : public ZrvBase3D {
 public:
  ZrvGroup();

  bool isMesh() const override { return true; }

  // One box per descendant instead of one box of the collision size.
  void setSubModelCollision(int value) { subModelCollision = value != 0; }
  int getSubModelCollision() const { return subModelCollision ? 1 : 0; }

  static void initLua(lua_State* L);

 private:
  bool subModelCollision = false;
};

}  // namespace Zorvane3D
