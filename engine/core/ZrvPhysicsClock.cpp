/*
 * Turns frame time into a count of fixed sub-steps and carries the remainder over.
 */
#include "engine/core/ZrvPhysicsClock.h"

namespace Zorvane3D {

int ZrvPhysicsClock::advance(std::int64_t elapsedMicros) {
  const std::int64_t sum = elapsedMicros + accumulatedMicros;
  // The cap is exactly 4 x 8333, so a capped call leaves 0 behind.
  if (sum > kMaxAccumulatedMicros) {
    accumulatedMicros = kMaxAccumulatedMicros;
  } else {
    accumulatedMicros = sum;
    if (sum < kSubStepMicros) return 0;
  }
  int steps = 0;
  while (accumulatedMicros >= kSubStepMicros) {
    accumulatedMicros -= kSubStepMicros;
    ++steps;
  }
  return steps;
}

}  // namespace Zorvane3D
