#pragma once

// Owner of one Lua state, and the protected ways of running code in any.

#include "engine/script/binding/LuaRef.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace Zorvane3D {

// The standard libraries a game may see; the others are never opened.
enum class LuaLibrary { Base, Coroutine, Table, String, Math };

class LuaState {
 public:
  // A new state with no library opened. Its panic handler logs the error of
  // an unprotected Lua call before Lua aborts; the binding layer runs every
  // call that can fail for another reason than memory in protected mode.
  LuaState();
  // A state whose Lua code, while it runs inside a watchdog entry, cannot
  // hold more than `memoryLimit` bytes: an allocation past it fails as
  // Lua's "not enough memory" and the first one logs the limit. Outside an
  // entry (the program's own pushes, which are not protected) it may go on.
  explicit LuaState(std::size_t memoryLimit);
  ~LuaState();
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;
  // Moving in a new state closes the old one: every LuaRef into the old
  // state must be released first.
  LuaState(LuaState&& other) noexcept;
  LuaState& operator=(LuaState&& other) noexcept;

  // The bytes the state holds, when it was made with a limit (else 0).
  std::size_t memoryInUse() const noexcept;

  // The mark of a game's state (LuaWatchdog), kept with the memory limit,
  // so a state made without one cannot carry it. Reading it touches no
  // stack and never fails.
  static bool markWatched(lua_State* L) noexcept;
  static bool watched(lua_State* L) noexcept;

  lua_State* get() const noexcept { return state_; }
  operator lua_State*() const noexcept { return state_; }

  // Opens each library and sets it as its global, in the order given.
  static void openLibraries(lua_State* L, std::initializer_list<LuaLibrary> libraries);

  // Loads `code` (text or precompiled) as one chunk named `chunkName` (the
  // code itself when empty, as Lua names string chunks) and calls it with
  // no arguments in protected mode, keeping all of its results.
  static LuaCallResult run(lua_State* L, std::string_view code, std::string_view chunkName = {});
  // Loads `code` without running it; LuaError carries a syntax error.
  static LuaFunction load(lua_State* L, std::string_view code, std::string_view chunkName = {});

  // The message handler of every protected call of the layer: a string (or
  // number) error becomes that text followed by Lua's stack traceback; any
  // other error value becomes kUnknownError followed by the traceback.
  static int tracebackHandler(lua_State* L);
  static constexpr const char* kUnknownError =
      "An unknown error has triggered the default error handler";

 private:
  struct MemoryBudget;
  static void* allocateWithin(void* budget, void* block, std::size_t oldSize, std::size_t newSize);

  // Before the state: it goes after the state has freed everything.
  std::unique_ptr<MemoryBudget> budget_;
  lua_State* state_;
};

}  // namespace Zorvane3D
