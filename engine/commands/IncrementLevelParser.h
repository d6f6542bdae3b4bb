#pragma once

#include "engine/commands/FixedLineParser.h"

namespace Zorvane3D {

// `IncrementLevel`: switches to the level after the current one, or to the
// first after the last.
class IncrementLevelParser final : public FixedLineParser {
 public:
  IncrementLevelParser() : FixedLineParser("incrementLevel()\n") {}
};

}  // namespace Zorvane3D
