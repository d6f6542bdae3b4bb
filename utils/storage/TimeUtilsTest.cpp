#include "utils/storage/TimeUtils.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Zorvane3D;

TEST(TimeUtils, formatElapsedRoundsToSecondsAndGrowsUnits) {
  const std::pair<double, const char*> cases[] = {
      {0, "0s"},           {59.4, "59s"},          {59.5, "1:00"},          {125, "2:05"},
      {3599.4, "59:59"},   {3600, "1:00:00"},      {3725, "1:02:05"},       {172800, "48:00:00"},
  };
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(TimeUtils::formatElapsed(seconds), text) << seconds;
  }
}

TEST(TimeUtils, formatElapsedOfAnAbsurdValueStaysDefined) {
  EXPECT_EQ(TimeUtils::formatElapsed(1e300), "596523:14:07");
}

TEST(TimeUtils, monotonicClockMovesForward) {
  const auto before = TimeUtils::monotonicMs();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(TimeUtils::monotonicMs() - before, 5);
}
