#pragma once

#include <cstdint>

namespace Zorvane3D {

// The fixed-step physics clock: simulated time is stepped in sub-steps of
// 8333 µs, at most four per frame; a longer gap is dropped, so a hitch
// slows simulated time down instead of stalling the frame.
class ZrvPhysicsClock {
 public:
  static constexpr std::int64_t kSubStepMicros = 8333;
  static constexpr std::int64_t kMaxAccumulatedMicros = 33332;

  // Adds one frame's elapsed microseconds; returns the sub-steps to run now.
  int advance(std::int64_t elapsedMicros);
  void reset() { accumulatedMicros = 0; }
  std::int64_t accumulated() const { return accumulatedMicros; }

 private:
  std::int64_t accumulatedMicros = 0;
};

}  // namespace Zorvane3D
