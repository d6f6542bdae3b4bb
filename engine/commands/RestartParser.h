#pragma once

#include "engine/commands/FixedLineParser.h"

namespace Zorvane3D {

// `Restart`: restarts the running game; the Lua after it still runs before
// the reload. Protected, so a failing restart does not stop that Lua.
class RestartParser final : public FixedLineParser {
 public:
  RestartParser() : FixedLineParser("pcall(function() engine.restart() end)\n") {}
};

}  // namespace Zorvane3D
