#pragma once

// Keeps a game's Lua from holding the program: a chunk that has run past the
// time limit of its frame step is stopped, and any chunk is stopped at once
// when the program was asked to end (a signal). A game's Lua is entered from
// the program only through `Entry` scopes; the time spent inside them counts
// against the current frame step's limit. No hook is set while a chunk keeps
// within its limits: only then are the running states armed (see
// LuaWatchdogAlarm), and the hook raises from the next instruction on.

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

  // Marks the state as a game's: its entries are watched, and so are its
  // coroutines (the coroutine library opened in it afterwards tracks their
  // resumes). Only a state made with a memory limit can be; others are left
  // as they are.
  static void watch(lua_State* L);
  static bool watches(lua_State* L);
  // A new state for a game's Lua: watched, and made with the memory limit.
  // The first call reads the limits from the environment.
  static LuaState gameState();

  // A new frame step: its whole time budget is there again.
  static void beginFrameStep();

  // Whether Lua code entered through an `Entry` is running now (this thread).
  static bool insideEntry();

  // A limit in seconds as the time limit messages write it ("%g"), into a
  // buffer: no allocation, as it serves where a raise skips destructors.
  static void formatSeconds(std::chrono::milliseconds limit, char* text, std::size_t size);

  // The error text a stopped chunk gets.
  static std::string timeLimitMessage();
  static constexpr const char* kClosingMessage = "script stopped: the program is closing";

  // One entry from the program into L's Lua. Entries made from inside Lua (a
  // binding calling back) share the outermost entry's budget.
  class Entry {
   public:
    explicit Entry(lua_State* L);
    // A limit of its own (eval_lua's) in place of the frame step's budget,
    // with its own message; inside another entry, the earlier deadline holds.
    Entry(lua_State* L, std::chrono::milliseconds limit, std::string message);
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

   private:
    void track(lua_State* L, std::chrono::steady_clock::time_point now, bool deadlineMoved);

    using Clock = std::chrono::steady_clock;
    // The depth of the running states to go back to, or a
    // LuaRunningStates code when this entry did not push one.
    int restoreDepth;
    std::string message;
    bool movedDeadline = false;
    Clock::time_point outerDeadline;
    const std::string* outerMessage = nullptr;
  };
};

}  // namespace Zorvane3D
