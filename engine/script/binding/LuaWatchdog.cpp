#include "engine/script/binding/LuaWatchdog.h"

#include "engine/script/binding/LuaRunningStates.h"
#include "engine/script/binding/LuaWatchdogAlarm.h"
#include "utils/core/ZrvLog.h"
#include "utils/core/ZrvStopSignal.h"

#include <lua.hpp>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Zorvane3D {

namespace {

using Clock = std::chrono::steady_clock;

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
// The message of the entry whose own limit holds the deadline, if one does.
thread_local const std::string* ownLimitMessage = nullptr;
// Entries running now that found the chain of running states full.
thread_local int refusedEntries = 0;

enum class Stop { None, Closing, Overflow, Time };

Stop stopReason(Clock::time_point now) {
  if (ZrvStopSignal::requested()) return Stop::Closing;
  if (refusedEntries > 0) return Stop::Overflow;
  if (entryDepth > 0 && now >= deadline) return Stop::Time;
  return Stop::None;
}

Stop stopReason() { return stopReason(Clock::now()); }

void formatTimeLimitMessage(char* text, std::size_t size) {
  char seconds[32];
  LuaWatchdog::formatSeconds(currentLimits.step, seconds, sizeof seconds);
  std::snprintf(text, size,
                "script stopped: it ran longer than the script time limit of %s s in one frame without yielding",
                seconds);
}

// The outermost entry's start; false inside another entry.
bool beginEntry(Clock::time_point now) {
  if (entryDepth++ > 0) return false;
  entryStart = now;
  // A program that runs Lua without frame steps (a tool, a test) still gets
  // a fresh budget once twice the limit of wall time has gone by; within a
  // frame step that has not lasted that long, the step's budget holds.
  if (entryStart - stepStart >= 2 * currentLimits.step) LuaWatchdog::beginFrameStep();
  return true;
}

void watchdogHook(lua_State* L, lua_Debug*);

// Once past the limit it raises at every instruction, so a chunk that
// catches the error with pcall is stopped at its next instruction too.
// Nothing with a destructor lives across the raise.
[[noreturn]] void raiseStop(lua_State* L, Stop reason) {
  lua_sethook(L, &watchdogHook, LUA_MASKCOUNT, 1);
  if (reason == Stop::Closing) {
    lua_pushstring(L, LuaWatchdog::kClosingMessage);
  } else if (reason == Stop::Overflow) {
    // As Lua says past its own nesting limit.
    lua_pushliteral(L, "C stack overflow");
  } else if (ownLimitMessage) {
    lua_pushlstring(L, ownLimitMessage->data(), ownLimitMessage->size());
  } else {
    char text[160];
    formatTimeLimitMessage(text, sizeof text);
    lua_pushstring(L, text);
  }
  lua_error(L);
  __builtin_unreachable();
}

// Set only on an armed state. A state armed while within its limits (an
// entry that ended as the signal came, a coroutine armed as it was pushed)
// goes back to its own hook; the arming signal waits meanwhile, so an
// arming that comes between the look and the disarm is never lost.
void watchdogHook(lua_State* L, lua_Debug*) {
  Stop reason = stopReason();
  if (reason == Stop::None) {
    LuaWatchdogAlarm::Held held;
    reason = stopReason();
    if (reason == Stop::None) {
      LuaRunningStates::rest(L);
      return;
    }
  }
  raiseStop(L, reason);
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

void LuaWatchdog::watch(lua_State* L) {
  LuaRunningStates::setArmingHook(&watchdogHook);
  LuaWatchdogAlarm::install();
  LuaState::markWatched(L);
}

bool LuaWatchdog::watches(lua_State* L) { return LuaState::watched(L); }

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

void LuaWatchdog::formatSeconds(std::chrono::milliseconds limit, char* text, std::size_t size) {
  std::snprintf(text, size, "%g", std::chrono::duration<double>(limit).count());
}

std::string LuaWatchdog::timeLimitMessage() {
  char text[160];
  formatTimeLimitMessage(text, sizeof text);
  return text;
}

LuaWatchdog::Entry::Entry(lua_State* L) : restoreDepth(LuaRunningStates::kUntracked) {
  const Clock::time_point now = Clock::now();
  if (beginEntry(now)) deadline = now + (currentLimits.step - usedInStep);
  track(L, now, false);
}

LuaWatchdog::Entry::Entry(lua_State* L, std::chrono::milliseconds limit, std::string ownMessage)
    : restoreDepth(LuaRunningStates::kUntracked), message(std::move(ownMessage)) {
  const Clock::time_point now = Clock::now();
  const bool outermost = beginEntry(now);
  if (outermost) {
    deadline = now + limit;
  } else if (now + limit < deadline) {
    movedDeadline = true;
    outerDeadline = deadline;
    deadline = now + limit;
  }
  if (outermost || movedDeadline) {
    outerMessage = ownLimitMessage;
    ownLimitMessage = &message;
  }
  track(L, now, movedDeadline);
}

void LuaWatchdog::Entry::track(lua_State* L, std::chrono::steady_clock::time_point now, bool deadlineMoved) {
  if (!watches(L)) return;
  restoreDepth = LuaRunningStates::pushEntry(L);
  if (restoreDepth == LuaRunningStates::kFull) {
    // Its chunk fails at its first instruction, as a too deep call would.
    ++refusedEntries;
    LuaRunningStates::arm(L);
    return;
  }
  if (restoreDepth == LuaRunningStates::kUntracked) return;
  if (restoreDepth == 0 || deadlineMoved) LuaWatchdogAlarm::watchUntil(deadline);
  // Pairs with the stop listener's fence: either this sees the request or
  // the listener sees this entry and signals it.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  // A stop asked for or a budget spent already: stopped at once.
  if (stopReason(now) != Stop::None) LuaRunningStates::arm(L);
}

LuaWatchdog::Entry::~Entry() {
  if (restoreDepth == LuaRunningStates::kFull) {
    --refusedEntries;
  } else if (restoreDepth >= 0) {
    LuaRunningStates::popTo(restoreDepth);
  }
  if (movedDeadline) {
    deadline = outerDeadline;
    if (LuaRunningStates::depth() > 0 && LuaRunningStates::heldByThisThread()) LuaWatchdogAlarm::watchUntil(deadline);
  }
  if (ownLimitMessage == &message) ownLimitMessage = outerMessage;
  if (--entryDepth > 0) return;
  usedInStep += Clock::now() - entryStart;
}

}  // namespace Zorvane3D
