/*
 * Runs the window fit over a table of asked places and work areas, comparing the exact rectangle
 * and then checking the edges against the area.
 */
#include "engine/app/ZrvWindowFit.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;
using Rect = ZrvWindowFit::Rect;

TEST(WindowFit, aWindowTheWorkAreaHoldsKeepsItsSizeAndIsBroughtInside) {
  // The laptop case in numbers: 90 % of 1366 is 1229.4, but 90 % of 768 allows only 1228.8 of
  // width at 16:9, so the size is cut to 1228 x 691. Centring gives (1366 - 1228) / 2 = 69 and
  // (768 - 691) / 2 = 38, rounded down.
  struct Case {
    const char* what;
    Rect asked;
    Rect area;
    Rect expected;
  } cases[] = {
      {"fits where it is", {100, 50, 1600, 900}, {0, 0, 1920, 1080}, {100, 50, 1600, 900}},
      {"centred by the system, off the 1280x720 screen", {-160, -90, 1600, 900}, {0, 0, 1280, 720}, {64, 36, 1152, 648}},
      {"1366x768 laptop", {-117, -66, 1600, 900}, {0, 0, 1366, 768}, {69, 38, 1228, 691}},
      {"a tall screen: 90 % of its width", {0, 0, 1600, 900}, {0, 0, 1080, 1920}, {54, 687, 972, 546}},
      {"a saved size that fits, saved off the right edge", {1500, 10, 800, 600}, {0, 0, 1920, 1080}, {560, 240, 800, 600}},
      {"a work area below a panel on a second screen", {1920, 0, 1600, 900}, {1920, 30, 1920, 1050}, {2080, 105, 1600, 900}},
      {"a saved size too large for this screen", {0, 0, 2560, 1440}, {0, 0, 1920, 1080}, {96, 54, 1728, 972}},
      {"no size asked", {0, 0, 0, 0}, {0, 0, 1920, 1080}, {96, 54, 1728, 972}},
      {"no work area known", {-160, -90, 1600, 900}, {0, 0, 0, 0}, {-160, -90, 1600, 900}},
  };
  for (const Case& c : cases) {
    const Rect got = ZrvWindowFit::fit(c.asked, c.area);
    EXPECT_EQ(got.x, c.expected.x) << c.what;
    EXPECT_EQ(got.y, c.expected.y) << c.what;
    EXPECT_EQ(got.width, c.expected.width) << c.what;
    EXPECT_EQ(got.height, c.expected.height) << c.what;
    // An area without a size returns the asked place unchanged, here at -160, so there are no
    // edges to hold it to.
    if (c.area.width > 0) {
      EXPECT_GE(got.x, c.area.x) << c.what;
      EXPECT_LE(got.x + got.width, c.area.x + c.area.width) << c.what;
      EXPECT_LE(got.y + got.height, c.area.y + c.area.height) << c.what;
    }
  }
}
