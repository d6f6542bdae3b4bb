#pragma once

#include <cstdint>
#include <string>

namespace Zorvane3D {

// A monotonic clock for measuring intervals and a short elapsed-time text.
class TimeUtils {
 public:
  TimeUtils() = delete;

  // Milliseconds of the steady clock; only differences are meaningful.
  static std::int64_t monotonicMs();
  // Rounded to whole seconds: "45s", "2:05", "1:02:05" (hours not capped at 24).
  static std::string formatElapsed(double seconds);
};

}  // namespace Zorvane3D
