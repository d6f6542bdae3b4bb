/*
 * Drives a scroll manager through simulated frames and checks its scroll bar's fade, its callbacks
 * and its blocking of taps. Each `show` sets the pointer and button, then draws one region:
 * `beginScroll`, the item column, `endScroll`. The column notes what the content saw during the
 * frame, while `blocked` keeps what `beginScroll` returned. Time moves only by the fixed frame
 * step, so fade lengths can be counted in frames.
 */
#include "engine/engineui/MobileScrollManager.h"

#include "engine/engineui/TouchFramesFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A manager's 300 x 200 region at (8, 8) of the panel over the item column.
// Frames of 1/64 s, which ImGui's float time holds exactly.
class ManagedScrollTest : public TouchFramesTest {
 protected:
  // In nanoseconds: 1,000,000,000 / 64 = 15,625,000. Sums of 1/64 have no rounding error, so the
  // one-second hold runs out after exactly 64 frames.
  static constexpr std::int64_t step64 = 15'625'000;
  const ImVec2 outside{1000.0f, 600.0f};
  const ImVec2 over{150.0f, 150.0f};

  ManagedScrollTest() {
    // Set before the first frame, so that the touch region goes by the test's clock from the
    // start. The two frames with the button up also clear the manager's press flag, which is
    // shared by all managers and outlives a test.
    manager.touchScroll.setClock(clock());
    show(outside, false);
    show(outside, false);
  }
  void show(ImVec2 pointer, bool down) {
    frame(
        pointer, down, [&] { drawRegion(); }, step64);
  }
  void drawRegion() {
    blocked = manager.beginScroll("managed", ImVec2(300, 200), 0, autoFade, visible, alpha);
    items.draw();
    manager.endScroll();
  }
  float seconds(int frames) const { return static_cast<float>(frames) / 64.0f; }

  MobileScrollManager manager;
  ItemColumn items;
  bool autoFade = true;
  std::function<bool()> visible;
  std::function<float()> alpha;
  bool blocked = false;
};

}  // namespace

TEST_F(ManagedScrollTest, theAutoFadedBarIsFullAFifthOfASecondInHeldASecondAndGoneHalfASecondLater) {
  ImGui::GetIO().DisplaySize = ImVec2(800, 720);
  show(over, false);
  EXPECT_FALSE(items.hasScrollbar && drewColour(fadedStyleColour(ImGuiCol_ScrollbarGrab, 1.0f)));
  show(over, true);
  float y = over.y;
  show(ImVec2(over.x, y -= 10), true);
  ASSERT_TRUE(manager.isTouchScrolling());
  // The frames after the one that started scrolling.
  int frames = 0;
  // `beginScroll` updates the fade before the touch region sees the drag, so the frame that starts
  // the scroll adds nothing. Each later frame adds (1/64) / 0.2 = 0.078: 12 frames reach 0.94, and
  // the 13th, at 0.203 s, is capped at 1.
  while (seconds(frames) < 0.2f) {
    show(ImVec2(over.x, y -= 2), true);
    ++frames;
    if (seconds(frames) < 0.2f) {
      EXPECT_LT(manager.scrollbarAlpha, 1.0f);
    }
  }
  EXPECT_EQ(manager.scrollbarAlpha, 1.0f) << seconds(frames) << " s after scrolling started";
  EXPECT_TRUE(items.hasScrollbar);
  EXPECT_TRUE(drewColour(fadedStyleColour(ImGuiCol_ScrollbarGrab, 1.0f)));

  // Lifted at rest: the region stops at once.
  show(ImVec2(over.x, y), true);
  show(ImVec2(over.x, y), false);
  ASSERT_FALSE(manager.shouldBlockTouchInteractions());
  // The release frame still counted as scrolling when the fade ran, so the hold starts from a full
  // second. Frames 1 to 64 use it up at full alpha.
  for (frames = 1; seconds(frames) <= 1.0f; ++frames) {
    show(outside, false);
    ASSERT_EQ(manager.scrollbarAlpha, 1.0f) << seconds(frames) << " s after scrolling ended";
  }
  // Each frame now takes off 2/64. Frame 95 leaves 1/32, and frame 96, drawn after the loop,
  // reaches 0 at exactly 1.5 s.
  for (; seconds(frames) < 1.5f; ++frames) {
    show(outside, false);
    EXPECT_GT(manager.scrollbarAlpha, 0.0f) << seconds(frames) << " s after scrolling ended";
  }
  show(outside, false);
  EXPECT_EQ(manager.scrollbarAlpha, 0.0f) << "1.5 s after scrolling ended";
  show(outside, false);
  EXPECT_TRUE(items.hasScrollbar) << "a narrow display keeps the bar's place";
  EXPECT_FALSE(drewColour(fadedStyleColour(ImGuiCol_ScrollbarGrab, 1.0f)));
  manager.resetScrollState();
  EXPECT_EQ(manager.scrollbarAlpha, 0.0f);
}

TEST_F(ManagedScrollTest, withoutAutoFadeTheCallbacksDecideAndEmptyOnesShowTheBarInFull) {
  struct Case {
    std::string name;
    float displayWidth;
    std::function<bool()> visible;
    std::function<float()> alpha;
    bool bar;
    float drawnAlpha;
  };
  // A hidden bar gives up its place from a display width of 1024 on. At 1023 it keeps its place
  // and is still drawn with the callback's alpha, 0.4.
  const std::vector<Case> cases{
      {"empty callbacks, narrow", 800, {}, {}, true, 1.0f},
      {"empty callbacks, wide", 1280, {}, {}, true, 1.0f},
      {"hidden on a 1024 px display", 1024, [] { return false; }, [] { return 0.4f; }, false, 0.0f},
      {"hidden on a 1023 px display", 1023, [] { return false; }, [] { return 0.4f; }, true, 0.4f},
      {"shown, faded by the panel", 800, [] { return true; }, [] { return 0.6f; }, true, 0.6f},
  };
  autoFade = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImGui::GetIO().DisplaySize = ImVec2(c.displayWidth, 720);
    visible = c.visible;
    alpha = c.alpha;
    show(outside, false);
    show(outside, false);
    EXPECT_EQ(items.hasScrollbar, c.bar);
    if (c.bar) {
      EXPECT_TRUE(drewColour(fadedStyleColour(ImGuiCol_ScrollbarGrab, c.drawnAlpha)));
    }
  }
  EXPECT_TRUE(MobileScrollManager::updateAndGetScrollbarState({}));
  EXPECT_EQ(MobileScrollManager::getScrollbarAlphaFromCallback({}), 1.0f);
}

TEST_F(ManagedScrollTest, aMouseDoubleClickReachesASelectableOnBothPresses) {
  int reached = 0;
  bool doubleClickReached = false;
  const auto drawSelectable = [&] {
    blocked = manager.beginScroll("selectables", ImVec2(300, 200), 0, true, {}, {});
    if (ImGui::Selectable("row", false, ImGuiSelectableFlags_AllowDoubleClick, ImVec2(280, 40)) &&
        !TouchScrollHelper::isGlobalTouchBlocked() && !blocked) {
      ++reached;
      doubleClickReached |= ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
    }
    manager.endScroll();
  };
  const ImVec2 row(100, 20);
  // The two presses are two frames, 1/32 s, apart, well within ImGui's double-click time. The
  // pointer stays still, so nothing scrolls.
  for (const bool down : {false, false, true, false, true, false}) frame(row, down, drawSelectable, step64);
  EXPECT_EQ(reached, 2);
  EXPECT_TRUE(doubleClickReached) << "the second press is a double-click, not a touch";
}

TEST_F(ManagedScrollTest, aFingerPressBlocksTapsAtOnceAndItsReleaseUnblocksThem) {
  show(over, false);
  // Must come before the pressed frame: the manager asks for the input device only in the frame
  // where the button goes down.
  putFingerDown();
  show(over, true);
  EXPECT_TRUE(items.blockedFlag);
  EXPECT_FALSE(blocked) << "blocked taps, yet no scroll";
  EXPECT_FALSE(manager.shouldBlockTouchInteractions());
  liftFinger();
  show(over, false);
  EXPECT_FALSE(items.blockedFlag);
}

TEST_F(ManagedScrollTest, aScrollingOrCoastingRegionBlocksTouchInteractions) {
  show(over, true);
  // 40 pixels in one frame, then a release with no frame at rest, leave the region enough speed to
  // coast.
  show(ImVec2(over.x, over.y - 40), true);
  EXPECT_TRUE(manager.isTouchScrolling());
  EXPECT_TRUE(manager.shouldBlockTouchInteractions());
  show(ImVec2(over.x, over.y - 40), false);
  EXPECT_FALSE(manager.isTouchScrolling());
  EXPECT_TRUE(manager.shouldBlockTouchInteractions()) << "it coasts";
  EXPECT_TRUE(blocked);
  manager.resetScrollState();
  EXPECT_FALSE(manager.shouldBlockTouchInteractions());
}
