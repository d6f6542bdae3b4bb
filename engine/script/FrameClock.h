#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace Zorvane3D {

// The clock that per-frame work budgets are measured on. The steady clock:
// a wall clock that is set back would stretch one slice over the whole
// remaining work. Tests put a clock of their own in.
using FrameTime = std::chrono::steady_clock::time_point;
using FrameClock = std::function<FrameTime()>;

inline FrameClock steadyFrameClock() {
  return [] { return std::chrono::steady_clock::now(); };
}

// Whole milliseconds from `start` to `now`, the fraction dropped.
inline std::int64_t elapsedMilliseconds(FrameTime start, FrameTime now) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
}

}  // namespace Zorvane3D
