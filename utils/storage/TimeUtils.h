#pragma once

#include <cstdint>
#include <string>

namespace Zorvane3D {

// A monotonic clock for measuring intervals, a short elapsed-time text and
// a moment of the wall clock as the user reads it.
class TimeUtils {
 public:
  TimeUtils() = delete;

  // Milliseconds of the steady clock; only differences are meaningful.
  static std::int64_t monotonicMs();
  // Rounded to whole seconds: "45s", "2:05", "1:02:05" (hours not capped at 24).
  static std::string formatElapsed(double seconds);
  // The local time of `unixSeconds`: "14:32" on the local day of
  // `nowUnixSeconds`, else with its date, "2026-05-03 14:32". Digits only,
  // whatever the locale; empty for a time the system cannot convert.
  static std::string formatLocalClock(std::int64_t unixSeconds, std::int64_t nowUnixSeconds);
};

}  // namespace Zorvane3D
