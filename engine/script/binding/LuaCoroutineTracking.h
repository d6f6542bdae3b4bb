#pragma once

// A game's coroutines on the watchdog's chain of running states: resume,
// wrap's functions and close of a watched state's coroutine library put
// the coroutine on the chain while it runs (LuaRunningStates), so an armed
// chain stops a loop wherever it runs. Each calls Lua's own function in its
// own call frame, so results, errors and their messages are Lua's own.

struct lua_State;

namespace Zorvane3D {

class LuaCoroutineTracking {
 public:
  // Replaces resume, wrap and close in the coroutine library's table, on
  // top of the stack.
  static void install(lua_State* L);
};

}  // namespace Zorvane3D
