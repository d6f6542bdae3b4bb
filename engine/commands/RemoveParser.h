#pragma once

#include "engine/commands/FixedLineParser.h"

namespace Zorvane3D {

// `Remove`: deletes the object of the enclosing element: out of physics
// and the registry at once, out of the scene at the frame's end. Outside
// an object it does nothing.
class RemoveParser final : public FixedLineParser {
 public:
  RemoveParser() : FixedLineParser("if model then model:remove() end\n") {}
};

}  // namespace Zorvane3D
