#pragma once

#include "engine/commands/FixedLineParser.h"

namespace Zorvane3D {

// `ResetCollision`: the contacts of the object of the enclosing element are
// found anew in the next physics step.
class ResetCollisionParser final : public FixedLineParser {
 public:
  ResetCollisionParser() : FixedLineParser("if model then model:resetCollision() end\n") {}
};

}  // namespace Zorvane3D
