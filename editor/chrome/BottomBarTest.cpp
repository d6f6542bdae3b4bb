// The bottom bar without an engine, in ImGui frames of the test's own on a
// narrow display: the view-options window keeps to the display.
#include "editor/chrome/BottomBar.h"

#include "editor/chrome/ChromeTestSupport.h"
#include "engine/engineui/ZrvImguiUiTracker.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class NarrowBottomBarTest : public ChromeFrameTest {
 protected:
  // The eye button just fits; the window centred over it would not.
  NarrowBottomBarTest() : ChromeFrameTest(ImVec2(320, 400)) {}
  void SetUp() override {
    ChromeFrameTest::SetUp();
    bar.init();
    tracker.arm();
  }
  void TearDown() override {
    tracker.arm();
    tracker.armed = false;
    ChromeFrameTest::TearDown();
  }
  void draw() { frame([&] { bar.draw(event); }); }

  BottomBar bar{"bottomBar"};
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
};

}  // namespace

TEST_F(NarrowBottomBarTest, theViewWindowKeeps10PixelsFromTheDisplaysRightEdgeAndAClickOutsideClosesIt) {
  draw();
  draw();
  const auto eye = tracker.findTarget("ViewEyeIcon", 0, false, false);
  ASSERT_TRUE(eye.found);
  click([&] { bar.draw(event); }, eye.center);
  ASSERT_TRUE(bar.isViewOptionsOpen());
  draw();
  const ImGuiWindow* popup = activeWindow("ViewOptionsPopup");
  ASSERT_NE(popup, nullptr);
  EXPECT_FLOAT_EQ(popup->Size.x, 185.0f);
  // Centred over the eye it would pass the right edge.
  ASSERT_GT(eye.center.x + 185.0f / 2, 320.0f - 10.0f);
  EXPECT_FLOAT_EQ(popup->Pos.x, 320.0f - 185.0f - 10.0f);
  EXPECT_LT(popup->Pos.y + popup->Size.y, eye.bounds[1]) << "above the button";

  click([&] { bar.draw(event); }, ImVec2(150, 20));
  EXPECT_FALSE(bar.isViewOptionsOpen());
}

TEST_F(NarrowBottomBarTest, withoutIconsTheButtonsAreBlankButStillThere) {
  draw();
  draw();
  for (const char* label : {"Play", "Stop", "Pause", "Rewind", "Fullscreen", "Mute"}) {
    EXPECT_TRUE(tracker.findTarget(label, 0, false, false).found) << label;
  }
}
