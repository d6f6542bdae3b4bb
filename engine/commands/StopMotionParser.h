#pragma once

#include "engine/commands/FixedLineParser.h"

namespace Zorvane3D {

// `StopMotion`: halts the physical motion of the object of the enclosing
// element. Outside an object it does nothing.
class StopMotionParser final : public FixedLineParser {
 public:
  StopMotionParser() : FixedLineParser("if model then model:stopMotion() end\n") {}
};

}  // namespace Zorvane3D
