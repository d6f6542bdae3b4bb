#include "engine/script/binding/LuaWatchdog.h"

#include "utils/core/ZrvLog.h"
#include "utils/core/ZrvStopSignal.h"

#include <lua.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Zorvane3D {

namespace {

using Clock = std::chrono::steady_clock;

// Instructions between two looks at the clock: far below a millisecond of
// Lua, and a clock read per thousands of instructions costs nothing seen.
constexpr int kHookInstructions = 4096;

// Set on the main thread, which runs every game's Lua.
LuaWatchdog::Limits currentLimits;
bool limitsRead = false;
// Each thread's own: a worker that runs Lua of its own (a compile check)
// never shifts the main thread's budget.
thread_local int entryDepth = 0;
thread_local Clock::time_point entryStart;
thread_local Clock::time_point deadline;
thread_local Clock::time_point stepStart;
thread_local Clock::duration usedInStep{};

bool pastLimit() {
  return ZrvStopSignal::requested() || (entryDepth > 0 && Clock::now() >= deadline);
}

// Once past the limit it raises at every instruction, so a chunk that
// catches the error with pcall is stopped at its next instruction too.
// Nothing with a destructor lives across the raise.
void watchdogHook(lua_State* L, lua_Debug*) {
  if (!pastLimit()) {
    if (lua_gethookcount(L) == 1) lua_sethook(L, &watchdogHook, LUA_MASKCOUNT, kHookInstructions);
    return;
  }
  lua_sethook(L, &watchdogHook, LUA_MASKCOUNT, 1);
  if (ZrvStopSignal::requested()) {
    lua_pushstring(L, LuaWatchdog::kClosingMessage);
  } else {
    lua_pushstring(L, LuaWatchdog::timeLimitMessage().c_str());
  }
  lua_error(L);
}

bool parseSeconds(const char* text, std::chrono::milliseconds& out) {
  char* end = nullptr;
  errno = 0;
  const double seconds = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno != 0 || !std::isfinite(seconds) || seconds <= 0 || seconds > 86400) {
    return false;
  }
  out = std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
  return true;
}

bool parseBytes(const char* text, std::size_t& out) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (end == text || *text < '0' || *text > '9' || errno != 0 || value == 0) return false;
  int shift = 0;
  if (*end == 'K') shift = 10, ++end;
  else if (*end == 'M') shift = 20, ++end;
  else if (*end == 'G') shift = 30, ++end;
  if (*end != '\0' || value > (std::size_t{1} << 50 >> shift)) return false;
  out = static_cast<std::size_t>(value) << shift;
  return true;
}

}  // namespace

LuaWatchdog::Limits LuaWatchdog::limitsFromEnvironment() {
  Limits limits;
  if (const char* value = std::getenv("ZRV_SCRIPT_TIME_LIMIT"); value && !parseSeconds(value, limits.step)) {
    ZrvLog::message(std::string("LuaWatchdog: ignored ZRV_SCRIPT_TIME_LIMIT=") + value + " (not a number of seconds)");
  }
  if (const char* value = std::getenv("ZRV_SCRIPT_MEMORY_LIMIT"); value && !parseBytes(value, limits.memoryBytes)) {
    ZrvLog::message(std::string("LuaWatchdog: ignored ZRV_SCRIPT_MEMORY_LIMIT=") + value + " (not a size in bytes)");
  }
  return limits;
}

void LuaWatchdog::setLimits(const Limits& limits) {
  currentLimits = limits;
  limitsRead = true;
}

LuaWatchdog::Limits LuaWatchdog::limits() { return currentLimits; }

void LuaWatchdog::watch(lua_State* L) { lua_sethook(L, &watchdogHook, LUA_MASKCOUNT, kHookInstructions); }

LuaState LuaWatchdog::gameState() {
  if (!limitsRead) setLimits(limitsFromEnvironment());
  LuaState state(currentLimits.memoryBytes);
  watch(state);
  return state;
}

void LuaWatchdog::beginFrameStep() {
  usedInStep = {};
  stepStart = Clock::now();
}

bool LuaWatchdog::insideEntry() { return entryDepth > 0; }

std::string LuaWatchdog::timeLimitMessage() {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", std::chrono::duration<double>(currentLimits.step).count());
  return std::string("script stopped: it ran longer than the script time limit of ") + seconds +
         " s in one frame without yielding";
}

LuaWatchdog::Entry::Entry() {
  if (entryDepth++ > 0) return;
  entryStart = Clock::now();
  // A program that runs Lua without frame steps (a tool, a test) still gets
  // a fresh budget once twice the limit of wall time has gone by; within a
  // frame step that has not lasted that long, the step's budget holds.
  if (entryStart - stepStart >= 2 * currentLimits.step) beginFrameStep();
  deadline = entryStart + (currentLimits.step - usedInStep);
}

LuaWatchdog::Entry::~Entry() {
  if (--entryDepth > 0) return;
  usedInStep += Clock::now() - entryStart;
}

}  // namespace Zorvane3D
