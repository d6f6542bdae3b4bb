#pragma once

// Keeps a game's Lua from holding the program: a count hook on the game's
// state stops a chunk that has run past the time limit of its frame step,
// and stops any chunk at once when the program was asked to end (a signal).
// A game's Lua is entered from the program only through `Entry` scopes; the
// time spent inside them counts against the current frame step's limit.

#include "engine/script/binding/LuaState.h"

#include <chrono>
#include <cstddef>
#include <string>

struct lua_State;

namespace Zorvane3D {

class LuaWatchdog {
 public:
  struct Limits {
    // Lua time per frame step (ZRV_SCRIPT_TIME_LIMIT, in seconds).
    std::chrono::milliseconds step{5000};
    // Memory of the game's Lua state (ZRV_SCRIPT_MEMORY_LIMIT, bytes with
    // an optional K, M or G).
    std::size_t memoryBytes = std::size_t{1} << 30;
  };

  // The built-in limits, replaced by the environment's valid values; a value
  // that does not parse is ignored with a log line.
  static Limits limitsFromEnvironment();
  static void setLimits(const Limits& limits);
  static Limits limits();

  // Installs the hook on the state; coroutines made in it inherit it.
  static void watch(lua_State* L);
  // A new state for a game's Lua: watched, and made with the memory limit.
  // The first call reads the limits from the environment.
  static LuaState gameState();

  // A new frame step: its whole time budget is there again.
  static void beginFrameStep();

  // Whether Lua code entered through an `Entry` is running now (main thread).
  static bool insideEntry();

  // The error text a stopped chunk gets.
  static std::string timeLimitMessage();
  static constexpr const char* kClosingMessage = "script stopped: the program is closing";

  // One entry from the program into Lua. Entries made from inside Lua (a
  // binding calling back) share the outermost entry's budget.
  class Entry {
   public:
    Entry();
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
  };
};

}  // namespace Zorvane3D
