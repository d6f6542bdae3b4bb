#include "engine/ui2d/ZrvScreenArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Zorvane3D;

namespace {

constexpr float kCanvasWidth = 1280.0f;
constexpr float kCanvasHeight = 720.0f;

std::vector<float> rect(const ZrvScreenArea& area) { return {area.left, area.top, area.width, area.height}; }

struct Layout {
  const char* what;
  ZrvScreenArea view;
  ZrvViewInsets insets;  // left, top, right, play top, bottom, play bottom
  std::vector<float> free;  // the free part: left, top, right, bottom
};

const Layout kLayouts[] = {
    {"1600x900 editor", {0, 0, 1600, 900}, {600, 85, 0, 87, 40, 40}, {600, 85, 1600, 860}},
    {"1280x720 editor", {0, 0, 1280, 720}, {534, 85, 0, 87, 40, 40}, {534, 85, 1280, 680}},
    {"1152x648 editor, two-row bottom bar", {0, 0, 1152, 648}, {495.6f, 85, 0, 87, 80, 40}, {495.6f, 85, 1152, 568}},
    {"panels hidden, a bar on the right", {0, 0, 1920, 1080}, {0, 60, 300, 62, 40}, {0, 60, 1620, 1040}},
    {"nothing covered", {0, 0, 1280, 720}, {}, {0, 0, 1280, 720}},
    {"a bar drawn just above the window", {0, 0, 1280, 720}, {0, -2, 0, 0, 0}, {0, 0, 1280, 720}},
    {"a viewport off the window's corner", {100, 50, 1920, 1080}, {300, 105, 0, 60, 40}, {400, 155, 2020, 1090}},
};

}  // namespace

TEST(ScreenArea, inTheEditViewTheWholeScreenFillsWhatThePanelsAndBarsLeaveFree) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.what);
    const ZrvScreenArea area = ZrvScreenArea::within(layout.view, layout.insets, false, false);
    // The screen's corners are the free part's corners.
    EXPECT_FLOAT_EQ(area.toWindowX(0, kCanvasWidth), layout.free[0]);
    EXPECT_FLOAT_EQ(area.toWindowY(0, kCanvasHeight), layout.free[1]);
    EXPECT_FLOAT_EQ(area.toWindowX(kCanvasWidth, kCanvasWidth), layout.free[2]);
    EXPECT_FLOAT_EQ(area.toWindowY(kCanvasHeight, kCanvasHeight), layout.free[3]);
  }
}

TEST(ScreenArea, windowPixelsAndScreenUnitsGoRoundTripInEveryLayoutAndInPlay) {
  const float points[][2] = {{0, 0}, {640, 360}, {1280, 720}, {40, 620}, {1279.5f, 0.25f}, {-30, 800}};
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.what);
    for (const bool running : {false, true}) {
      const ZrvScreenArea area = ZrvScreenArea::within(layout.view, layout.insets, running, false);
      for (const auto& point : points) {
        const float sx = area.toWindowX(point[0], kCanvasWidth);
        const float sy = area.toWindowY(point[1], kCanvasHeight);
        EXPECT_NEAR(area.toCanvasX(sx, kCanvasWidth), point[0], 1e-3f);
        EXPECT_NEAR(area.toCanvasY(sy, kCanvasHeight), point[1], 1e-3f);
      }
    }
  }
}

TEST(ScreenArea, whileAGameRunsTheWholeScreenFillsTheViewBetweenTheBarsThatStay) {
  // Only the play-mode insets count: the block tree, the edit bars and the
  // collapsed assistant give way while a game runs.
  const struct {
    const char* what;
    ZrvScreenArea view;
    ZrvViewInsets insets;  // left, top, right, play top, bottom, play bottom
    std::vector<float> area;  // left, top, width, height
  } cases[] = {
      {"1600x900 editor", {0, 0, 1600, 900}, {600, 85, 0, 87, 70, 40}, {0, 87, 1600, 773}},
      {"1280x720 editor", {0, 0, 1280, 720}, {534, 85, 0, 87, 70, 40}, {0, 87, 1280, 593}},
      {"1152x648 editor", {0, 0, 1152, 648}, {495.6f, 85, 0, 87, 110, 40}, {0, 87, 1152, 521}},
      {"bottom bar hidden", {0, 0, 1280, 720}, {534, 85, 0, 87, 30, 0}, {0, 87, 1280, 633}},
      {"the player, which writes no insets", {0, 0, 1280, 720}, {}, {0, 0, 1280, 720}},
      {"a viewport off the window's corner", {100, 50, 1920, 1080}, {300, 105, 0, 60, 40, 40}, {100, 110, 1920, 980}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ZrvScreenArea area = ZrvScreenArea::within(c.view, c.insets, true, false);
    EXPECT_EQ(rect(area), c.area);
    // The bottom row of the screen lies above the bottom bar.
    EXPECT_FLOAT_EQ(area.toWindowY(kCanvasHeight, kCanvasHeight), c.view.top + c.view.height - c.insets.playBottom);
  }
  // A Button at y 620 sits at the same share of the height in both views.
  const ZrvViewInsets insets{600, 85, 0, 87, 70, 40};
  const ZrvScreenArea played = ZrvScreenArea::within({0, 0, 1600, 900}, insets, true, false);
  const ZrvScreenArea edit = ZrvScreenArea::within({0, 0, 1600, 900}, insets, false, false);
  EXPECT_FLOAT_EQ((played.toWindowY(620, kCanvasHeight) - played.top) / played.height,
                  (edit.toWindowY(620, kCanvasHeight) - edit.top) / edit.height);
}

TEST(ScreenArea, panelsOverTheWholeViewLeaveAOnePixelScreenWithFiniteCoordinates) {
  const ZrvScreenArea area = ZrvScreenArea::within({0, 0, 1280, 720}, {1400, 85, 0, 87, 700}, false, false);
  EXPECT_EQ(area.width, 1.0f);
  EXPECT_EQ(area.height, 1.0f);
  EXPECT_TRUE(std::isfinite(area.toCanvasX(700, kCanvasWidth)));
  EXPECT_TRUE(std::isfinite(area.toCanvasY(300, kCanvasHeight)));
}

TEST(ScreenArea, theMobilePortraitEditViewKeepsItsOwnRule) {
  const ZrvScreenArea area = ZrvScreenArea::within({0, 0, 720, 1280}, {100, 90, 0, 95, 40}, false, true);
  EXPECT_EQ(rect(area), (std::vector<float>{0, 90, 720, 1185}));
  // Landscape on a mobile platform is laid out as on the desktop.
  const ZrvScreenArea wide = ZrvScreenArea::within({0, 0, 1280, 720}, {100, 90, 0, 95, 40}, false, true);
  EXPECT_EQ(rect(wide), (std::vector<float>{100, 90, 1180, 590}));
}
