// The top bar's account part in windows of a given width, in ImGui frames
// of the test's own.
#include "editor/chrome/TopBar.h"

#include "editor/chrome/ChromeTestSupport.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "utils/account/AuthenticationManager.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class TopBarButtonsTest : public ChromeFrameTest {
 protected:
  void SetUp() override {
    ChromeFrameTest::SetUp();
    tracker.arm();
  }
  void TearDown() override {
    tracker.arm();
    // The tracker is reached through a shared instance, so it would otherwise stay armed after
    // this test.
    tracker.armed = false;
    ChromeFrameTest::TearDown();
  }
  // The sign-in button's bounds and the line's left edge in a window of
  // `width`.
  ZrvImguiUiTracker::UiTarget buttonIn(float width, float& lineLeft) {
    frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(width, 55));
      ImGui::Begin("Bar", nullptr, ImGuiWindowFlags_NoTitleBar);
      // Read before anything is drawn, while the cursor still stands at the start of the line.
      lineLeft = ImGui::GetCursorScreenPos().x;
      bar.drawRightButtons();
      ImGui::End();
    });
    return tracker.findTarget("Sign In", 0, false, false);
  }

  // Declared before the bar, which keeps a reference to it: members are destroyed in reverse
  // order, so the account outlives the bar.
  AuthenticationManager account;
  TopBar bar{"topBar", account};
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
};

}  // namespace

TEST_F(TopBarButtonsTest, aWindowTooNarrowForNameAndButtonGetsNoSpacer) {
  float lineLeft = 0.0f;
  // At 120 the name, gap, button and margin take more than the line has, so the computed space is
  // not positive and the spacer is skipped. The button then follows the name after the fixed gap
  // of 15.
  const auto narrow = buttonIn(120.0f, lineLeft);
  ASSERT_TRUE(narrow.found);
  EXPECT_FLOAT_EQ(narrow.bounds[0], lineLeft + ImGui::CalcTextSize("Guest").x + 15.0f)
      << "the name starts at the line's left edge";
  const auto wide = buttonIn(800.0f, lineLeft);
  // The button's left edge lies in the last 100 pixels of the 800 wide window, which only the
  // spacer can bring about.
  EXPECT_GT(wide.bounds[0], 700.0f) << "right-aligned when there is room";
}

TEST_F(TopBarButtonsTest, anEmptyTitleReadsUntitled) {
  bar.setProjectTitle("");
  EXPECT_EQ(bar.getProjectTitle(), "Untitled");
  bar.setProjectTitle("Demo");
  EXPECT_EQ(bar.getProjectTitle(), "Demo");
}
