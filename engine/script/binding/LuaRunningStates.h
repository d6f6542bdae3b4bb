#pragma once

// The Lua states a game's Lua runs in at this moment, outermost first: the
// state of each watchdog entry and each coroutine resumed inside one, as the
// entries and resumes nest. One thread holds the chain at a time (the one
// that runs the game's Lua). It is a fixed array of atomics so that a signal
// handler on that thread may read it and arm every state of it: arming sets
// a count hook of one instruction (lua_sethook, the one Lua call meant to be
// made asynchronously), and the hook then decides whether to raise.

#include <lua.hpp>

#include <pthread.h>

namespace Zorvane3D {

class LuaRunningStates {
 public:
  // Past Lua's own limit of nested resumes (200 C levels); more only from
  // entries that call back into the main state from inside coroutines.
  static constexpr int kCapacity = 256;
  // What a push returns instead of a depth.
  static constexpr int kUntracked = -1;  // another thread holds the chain, or none is open
  static constexpr int kFull = -2;

  // The hook an armed state gets (set once, before any push).
  static void setArmingHook(lua_Hook hook);

  // An entry from the program into L on this thread. Returns the depth to
  // hand back to popTo, kFull, or kUntracked while another thread holds it.
  // The first entry takes the chain for the thread and notes L's own hook
  // (a debugger's, a test's), which the watchdog's gives way to again.
  static int pushEntry(lua_State* L);
  // A resume (or close) of `to` by `from`, the state running now, inside an
  // entry of this thread. States above the topmost `from` are left from a
  // resume an error jumped out of, and go. Returns the index `to` got (the
  // depth to hand back to popTo), kFull or kUntracked.
  static int pushResumed(lua_State* from, lua_State* to);
  // Back to `depth` states; at 0 the chain is free again and an armed
  // outermost state gets its own hook back.
  static void popTo(int depth);

  static int depth();
  // The thread that holds the chain; 0 when free.
  static pthread_t holder();
  static bool heldByThisThread();

  // Async-signal-safe: arms every state of the chain.
  static void armAll();
  // Arms one state at once (a stop already asked for, a budget already spent).
  static void arm(lua_State* L);
  // A state whose hook found its chunk within its limits: the hook it had
  // before the watchdog's, for the outermost entry's state, else none.
  static void rest(lua_State* L);
};

}  // namespace Zorvane3D
