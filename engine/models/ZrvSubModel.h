#pragma once

#include "engine/models/ZrvModel.h"

struct lua_State;

namespace Zorvane3D {

// A model meant to show one part of a file (its sub-model number). It
// keeps none of the turn that the model base may give a whole file.
class ZrvSubModel : public ZrvModel {
 public:
  static void initLua(lua_State* L);

  void init() override;
};

}  // namespace Zorvane3D
