#pragma once

#include "engine/commands/FixedLineParser.h"

namespace Zorvane3D {

// `removeAllRays`: drops every ray of the object of the enclosing element
// and the hit they stored.
class RemoveAllRaysParser final : public FixedLineParser {
 public:
  RemoveAllRaysParser() : FixedLineParser("if model then model:removeAllRays() end\n") {}
};

}  // namespace Zorvane3D
