#pragma once

#include <string>

namespace Zorvane3D {

// The globals a running game relies on: Lua's base library, the program's
// prelude, the engine's functions and tables and the Lua types it registers
// (every "Zrv" + capitalised name). A generated global table named like one
// of them would replace it for the rest of the game, and a variable named
// like one hides it from its block.
class LuaReservedGlobals {
 public:
  static bool contains(const std::string& name);
};

}  // namespace Zorvane3D
