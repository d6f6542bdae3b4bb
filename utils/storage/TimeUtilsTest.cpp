#include "utils/storage/TimeUtils.h"

#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

#include <ctime>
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

// The wall clock as the user reads it: the local day decides whether the
// date is said, whatever the locale says of digits.
TEST(TimeUtils, formatLocalClockSaysTheDateOnlyOffTheLocalDay) {
  struct Case {
    const char* zone;
    std::int64_t at;
    std::int64_t now;
    const char* text;
  };
  const Case cases[] = {
      {"UTC0", 1777818730, 1777851600, "14:32"},                    // 2026-05-03 14:32:10, seen at 23:40
      {"UTC0", 1777818730, 1777853400, "2026-05-03 14:32"},         // seen after midnight
      {"UTC0", 1777818730 - 365 * 86400, 1777851600, "2025-05-03 14:32"},  // the same day a year before
      {"UTC0", 1767225540, 1767225660, "2025-12-31 23:59"},         // across the new year
      {"<+05>-5", 1777851000, 1777851600, "04:30"},                 // 23:30 UTC is the next local day
      {"<+05>-5", 1777818730, 1777851600, "2026-05-03 19:32"},
  };
  for (const Case& c : cases) {
    Testing::ScopedEnv zone("TZ", c.zone);
    tzset();
    EXPECT_EQ(TimeUtils::formatLocalClock(c.at, c.now), c.text) << c.zone << " " << c.at;
  }
  tzset();
}
