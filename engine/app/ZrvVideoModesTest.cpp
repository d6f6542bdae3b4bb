/*
 * Checks how a size is picked from mode texts, what is written to standard error for unreadable
 * ones, and the empty list without SDL video. Standard error is captured around the calls, both to
 * read the reports and to keep them out of the test output.
 */
#include "engine/app/ZrvVideoModes.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

TEST(VideoModes, theLargestModeIsTheLastWithAGreaterWidthOrHeight) {
  // The fourth case shows the lenient reading: "1080 @ 60Hz" gives 1080, and "  1280x1440" needs
  // no blanks around the x; it then wins by 1440 > 1080.
  struct Case {
    std::vector<std::string> modes;
    int width;
    int height;
  } cases[] = {
      {{"800 x 600", "1024 x 768", "640 x 1200"}, 640, 1200},
      {{}, 0, 0},
      {{"1920 x 1080", "1280 x 720"}, 1920, 1080},
      {{"1920 x 1080 @ 60Hz", "  1280x1440"}, 1280, 1440},
      {{"", "1024", "x 768", "abc x 10", "99999999999 x 1", "800 x 600"}, 800, 600},
  };
  for (const Case& c : cases) {
    int width = 0;
    int height = 0;
    ::testing::internal::CaptureStderr();
    ZrvVideoModes::largest(c.modes, width, height);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(width, c.width) << ::testing::PrintToString(c.modes);
    EXPECT_EQ(height, c.height) << ::testing::PrintToString(c.modes);
  }
}

TEST(VideoModes, unreadableModesAreReportedAndSkipped) {
  int width = 0;
  int height = 0;
  ::testing::internal::CaptureStderr();
  ZrvVideoModes::largest({"1024", "99999999999 x 1", "wide x tall"}, width, height);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors,
            "Invalid video mode format: 1024\n"
            "Video mode values out of range: 99999999999 x 1\n"
            "Invalid video mode format: wide x tall\n");
  EXPECT_EQ(width, 0);
}

// Holds only while nothing else in the test process has started SDL's video subsystem.
TEST(VideoModes, withoutSdlVideoThereAreNoDisplayModes) {
  EXPECT_TRUE(ZrvVideoModes::ofDisplay(nullptr).empty());
}
