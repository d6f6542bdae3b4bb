/*
 * Checks the sub-step count per frame, the carried remainder and the cap on long gaps, using exact
 * microsecond values.
 */
#include "engine/core/ZrvPhysicsClock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zorvane3D;

namespace {

std::vector<int> stepsPerFrame(std::int64_t frameMicros, int frames) {
  ZrvPhysicsClock clock;
  std::vector<int> steps;
  for (int i = 0; i < frames; ++i) steps.push_back(clock.advance(frameMicros));
  return steps;
}

}  // namespace

TEST(ZrvPhysicsClock, subStepsFollowTheFrameRate) {
  EXPECT_EQ(stepsPerFrame(8333, 4), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(stepsPerFrame(16666, 4), (std::vector<int>{2, 2, 2, 2}));
  // The sums run 4166, 8332 (one short), 12498: one step, 4165 left. Then 8331 gives none and
  // 12497 one.
  EXPECT_EQ(stepsPerFrame(4166, 6), (std::vector<int>{0, 0, 1, 0, 1, 0}));
}

TEST(ZrvPhysicsClock, remaindersCarryOver) {
  ZrvPhysicsClock clock;
  EXPECT_EQ(clock.advance(8000), 0);
  EXPECT_EQ(clock.accumulated(), 8000);
  EXPECT_EQ(clock.advance(9000), 2);
  EXPECT_EQ(clock.accumulated(), 8000 + 9000 - 2 * 8333);
}

TEST(ZrvPhysicsClock, aLongGapIsCappedAtFourSubSteps) {
  ZrvPhysicsClock clock;
  EXPECT_EQ(clock.advance(1000000), 4);
  EXPECT_EQ(clock.accumulated(), 0);
  // One microsecond over the cap: it is dropped, not carried, so 0 is left again.
  EXPECT_EQ(clock.advance(33333), 4);
  EXPECT_EQ(clock.accumulated(), 0);
}
