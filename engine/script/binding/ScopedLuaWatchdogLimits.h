#pragma once

// Tests: the watchdog's limits set for one scope and put back as they were
// however the scope ends (a failed ASSERT returns early).

#include "engine/script/binding/LuaWatchdog.h"

#include <chrono>

namespace Zorvane3D {

class ScopedLuaWatchdogLimits {
 public:
  explicit ScopedLuaWatchdogLimits(const LuaWatchdog::Limits& limits) : saved(LuaWatchdog::limits()) {
    LuaWatchdog::setLimits(limits);
  }
  // The limits as they are, with another frame step budget.
  explicit ScopedLuaWatchdogLimits(std::chrono::milliseconds step) : saved(LuaWatchdog::limits()) {
    LuaWatchdog::Limits limits = saved;
    limits.step = step;
    LuaWatchdog::setLimits(limits);
  }
  ~ScopedLuaWatchdogLimits() { LuaWatchdog::setLimits(saved); }
  ScopedLuaWatchdogLimits(const ScopedLuaWatchdogLimits&) = delete;
  ScopedLuaWatchdogLimits& operator=(const ScopedLuaWatchdogLimits&) = delete;

 private:
  LuaWatchdog::Limits saved;
};

}  // namespace Zorvane3D
