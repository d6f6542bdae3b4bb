/*
 * Creates, moves and closes Lua states, counts their memory against an optional limit, and loads
 * and runs chunks in them. A state with a limit gives Lua its own allocator and a budget on the
 * heap; the watched mark lives in that budget and is found again through the allocator Lua
 * remembers. That mark must be set before the coroutine library is opened, or coroutine tracking
 * is not installed.
 */
#include "engine/script/binding/LuaState.h"

#include "engine/script/binding/LuaCoroutineTracking.h"
#include "engine/script/binding/LuaInternal.h"
#include "engine/script/binding/LuaStack.h"
#include "engine/script/binding/LuaWatchdog.h"
#include "utils/core/ZrvLog.h"

#include <cstdlib>
#include <utility>

namespace Zorvane3D {
namespace {

// Lua calls this for an error outside any protected call and aborts when it
// returns; jumping out with a C++ exception would cross the C library.
int logPanic(lua_State* L) {
  try {
    ZrvLog::message("LuaState: unprotected Lua error: " + LuaRaw::errorText(L, -1));
  } catch (...) {
  }
  return 0;
}

// Makes an owned copy because Lua wants a terminated string, which a string_view need not be.
std::string chunkNameFor(std::string_view code, std::string_view chunkName) {
  return std::string(chunkName.empty() ? code : chunkName);
}

}  // namespace

struct LuaState::MemoryBudget {
  std::size_t limit = 0;
  // Counted outside watchdog entries too, so it can rise above the limit there; the next growth
  // inside an entry then fails.
  std::size_t used = 0;
  bool reported = false;
  bool watched = false;
};

void* LuaState::allocateWithin(void* data, void* block, std::size_t oldSize, std::size_t newSize) {
  auto* budget = static_cast<MemoryBudget*>(data);
  // Without a block, Lua passes the kind of object in oldSize.
  const std::size_t held = block ? oldSize : 0;
  if (newSize == 0) {
    std::free(block);
    budget->used -= held;
    return nullptr;
  }
  // Only growth is refused. With a limit of 1000 and 900 used, growing a block from 100 to 250
  // gives 900 - 100 + 250 = 1050, so it fails; the old block and the count stay as they were. Lua
  // then collects garbage and tries once more before it raises its memory error.
  if (newSize > held && LuaWatchdog::insideEntry() && budget->used - held + newSize > budget->limit) {
    if (!budget->reported) {
      budget->reported = true;
      // Nothing may be thrown through Lua's C code.
      try {
        ZrvLog::message("LuaState: the script reached its memory limit of " +
                        std::to_string(budget->limit >> 20) + " MiB; the allocation failed");
      } catch (...) {
      }
    }
    return nullptr;
  }
  void* grown = std::realloc(block, newSize);
  // A failed realloc leaves the old block in place, so the count must not change.
  if (!grown) return nullptr;
  budget->used = budget->used - held + newSize;
  // Reported again only after the script let go of a good part of it.
  if (budget->used < budget->limit / 4 * 3) budget->reported = false;
  return grown;
}

LuaState::LuaState() : state_(luaL_newstate()) {
  if (!state_) throw LuaError("cannot create a Lua state: out of memory");
  lua_atpanic(state_, &logPanic);
}

LuaState::LuaState(std::size_t memoryLimit) : budget_(std::make_unique<MemoryBudget>()), state_(nullptr) {
  // Set before lua_newstate, which already allocates through this budget.
  budget_->limit = memoryLimit;
  state_ = lua_newstate(&allocateWithin, budget_.get());
  if (!state_) throw LuaError("cannot create a Lua state: out of memory");
  lua_atpanic(state_, &logPanic);
}

LuaState::~LuaState() {
  if (state_) lua_close(state_);
}

// The budget itself stays at the same heap address, so the pointer Lua keeps for its allocator
// remains valid.
LuaState::LuaState(LuaState&& other) noexcept
    : budget_(std::move(other.budget_)), state_(std::exchange(other.state_, nullptr)) {}

LuaState& LuaState::operator=(LuaState&& other) noexcept {
  if (this != &other) {
    lua_State* old = std::exchange(state_, std::exchange(other.state_, nullptr));
    // Kept alive past lua_close, which still frees every block through the old budget.
    std::unique_ptr<MemoryBudget> oldBudget = std::exchange(budget_, std::move(other.budget_));
    if (old) lua_close(old);
  }
  return *this;
}

std::size_t LuaState::memoryInUse() const noexcept { return budget_ ? budget_->used : 0; }

bool LuaState::markWatched(lua_State* L) noexcept {
  void* budget = nullptr;
  // Comparing the allocator first proves that the data pointer is a MemoryBudget before the cast.
  if (lua_getallocf(L, &budget) != &allocateWithin) return false;
  static_cast<MemoryBudget*>(budget)->watched = true;
  return true;
}

// The allocator is shared by a state and its coroutines, so either gives the same answer.
bool LuaState::watched(lua_State* L) noexcept {
  void* budget = nullptr;
  return lua_getallocf(L, &budget) == &allocateWithin && static_cast<const MemoryBudget*>(budget)->watched;
}

void LuaState::openLibraries(lua_State* L, std::initializer_list<LuaLibrary> libraries) {
  for (LuaLibrary library : libraries) {
    switch (library) {
      case LuaLibrary::Base: luaL_requiref(L, LUA_GNAME, &luaopen_base, 1); break;
      case LuaLibrary::Coroutine:
        luaL_requiref(L, LUA_COLIBNAME, &luaopen_coroutine, 1);
        if (LuaWatchdog::watches(L)) LuaCoroutineTracking::install(L);
        break;
      case LuaLibrary::Table: luaL_requiref(L, LUA_TABLIBNAME, &luaopen_table, 1); break;
      case LuaLibrary::String: luaL_requiref(L, LUA_STRLIBNAME, &luaopen_string, 1); break;
      case LuaLibrary::Math: luaL_requiref(L, LUA_MATHLIBNAME, &luaopen_math, 1); break;
    }
    // luaL_requiref leaves the module on the stack; tracking is installed before this pop and must
    // keep the stack height.
    lua_pop(L, 1);
  }
}

LuaCallResult LuaState::run(lua_State* L, std::string_view code, std::string_view chunkName) {
  LuaStackGuard guard(L);
  const std::string name = chunkNameFor(code, chunkName);
  if (luaL_loadbufferx(L, code.data(), code.size(), name.c_str(), nullptr) != LUA_OK) {
    return {false, LuaRaw::errorText(L, -1), {}};
  }
  return LuaRaw::protectedCall(L, 0);
}

LuaFunction LuaState::load(lua_State* L, std::string_view code, std::string_view chunkName) {
  LuaStackGuard guard(L);
  const std::string name = chunkNameFor(code, chunkName);
  if (luaL_loadbufferx(L, code.data(), code.size(), name.c_str(), nullptr) != LUA_OK) {
    throw LuaError(LuaRaw::errorText(L, -1));
  }
  return LuaFunction(L, -1);
}

int LuaState::tracebackHandler(lua_State* L) {
  const int type = lua_type(L, 1);
  // The type is checked first since lua_tostring gives null for a table, for instance, and the
  // traceback would then have no message line.
  const char* message =
      type == LUA_TSTRING || type == LUA_TNUMBER ? lua_tostring(L, 1) : kUnknownError;
  // Level 1 starts the trace at the function that raised the error, leaving out this handler at
  // level 0.
  luaL_traceback(L, L, message, 1);
  return 1;
}

}  // namespace Zorvane3D
