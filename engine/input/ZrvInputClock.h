#pragma once

#include <cstdint>
#include <functional>

namespace Zorvane3D {

// Monotonic time in nanoseconds for input timing (double clicks, two-finger
// taps). The steady clock by default; tests hand in a clock they move.
class ZrvInputClock {
 public:
  using Source = std::function<std::int64_t()>;

  ZrvInputClock();
  explicit ZrvInputClock(Source source);

  std::int64_t nowNanoseconds() const;

 private:
  Source source;
};

}  // namespace Zorvane3D
