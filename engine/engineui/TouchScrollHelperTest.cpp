/*
 * Drives one scroll region frame by frame on a hand-moved clock and checks its scroll offset,
 * velocity, coasting, tap blocking, long press and scroll bar. The tests set pointer and button
 * through `show`, which draws the region around the item column and leaves the outcome in
 * `blocked`, `items` and the region's public fields. ImGui applies an offset one frame after it is
 * set, so a test draws one more frame before it reads where the content went. Touch and mouse
 * presses look alike to ImGui; what sets them apart is a finger put down in the tracker before the
 * press frame.
 */
#include "engine/engineui/TouchScrollHelper.h"

#include "engine/engineui/BaseUI.h"
#include "engine/engineui/TouchFramesFixture.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// One 300 x 200 region at (8, 8) of the panel over the item column; each
// `freshRegion` is a new region, scrolled to the top.
class TouchScrollTest : public TouchFramesTest {
 protected:
  // Inside the display but off the region, so a frame here neither hovers the region nor starts a
  // press.
  const ImVec2 away{1000.0f, 600.0f};
  // 142 px below the region's top, which at offset 0 is 42 px into the third button (100 to 146).
  const ImVec2 inside{150.0f, 150.0f};

  TouchScrollTest() { freshRegion(); }

  // Needs a new id as well as a new helper: ImGui keeps the scroll offset with the child window of
  // that name, so the old id would bring back the old offset. Call it after changing `flags`, the
  // item sizes or the display width, so the layout frames use them.
  void freshRegion() {
    region = TouchScrollHelper();
    region.setClock(clock());
    id = "list" + std::to_string(++regions);
    // The first frames lay the region out; only then does it know its
    // content and take the hover.
    show(away, false);
    show(away, false);
  }
  void show(ImVec2 pointer, bool down, std::int64_t step = frameStep) {
    frame(
        pointer, down, [&] { drawRegion(); }, step);
  }
  void drawRegion() {
    blocked = region.beginTouchScroll(id.c_str(), ImVec2(300, 200), flags, scrollbarVisible, scrollbarAlpha);
    // Set after the region's own step, so the jump wins this frame. It bypasses the region's exact
    // offset, which then no longer matches what ImGui shows, so the region carries on from the
    // shown value.
    if (jumpTo >= 0.0f) ImGui::SetScrollY(jumpTo);
    jumpTo = -1.0f;
    items.draw();
    region.endTouchScroll();
  }
  // Scrolls the region to `offset` without touching it.
  void scrollTo(float offset) {
    // The first frame hands the jump to ImGui and the second shows it. The target must lie within
    // the scroll range, or the clamped offset fails the check.
    jumpTo = offset;
    show(away, false);
    show(away, false);
    ASSERT_EQ(items.scroll.y, offset);
  }
  ImVec2 at(float dx, float dy) const { return ImVec2(inside.x + dx, inside.y + dy); }

  TouchScrollHelper region;
  std::string id;
  int regions = 0;
  ItemColumn items;
  int flags = 0;
  bool scrollbarVisible = true;
  float scrollbarAlpha = 1.0f;
  bool blocked = false;
  // Negative means no jump; `drawRegion` clears it after one use.
  float jumpTo = -1.0f;
};

}  // namespace

TEST_F(TouchScrollTest, aDragScrollsOncePastFivePixelsAndTheFirstStepTakesTheWholeDistance) {
  struct Case {
    std::string name;
    std::vector<float> fingerY;  // offsets from the press, one a frame
    std::vector<float> scroll;   // the offset after each of those frames
    bool coasts;                 // when lifted right after the last frame
  };
  // Below the threshold neither the last position nor the update time moves, so the 6 px case
  // scrolls all 6 at once, at 6 px over 48 ms, or 125 px/s, enough to coast. Dragging down at the
  // top does reach a speed, but the momentum step in the release frame hits the end at 0 and stops
  // it at once.
  const std::vector<Case> cases{
      {"100 px up scrolls 100", {-20, -40, -60, -80, -100}, {20, 40, 60, 80, 100}, true},
      {"4 px never scrolls", {-2, -4}, {0, 0}, false},
      {"the first frame past 5 px scrolls all 6", {-2, -4, -6}, {0, 0, 6}, true},
      {"exactly 5 px is not past", {-3, -5}, {0, 0}, false},
      {"down at the top stays at the top", {20, 40}, {0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshRegion();
    show(inside, true);
    for (size_t i = 0; i < c.fingerY.size(); ++i) {
      show(at(0, c.fingerY[i]), true);
      // A frame shows the offset the one before it set.
      if (i > 0) {
        EXPECT_EQ(items.scroll.y, c.scroll[i - 1]) << "after frame " << i - 1;
      }
    }
    // The release frame already takes the first coast step, but ImGui shows that only a frame
    // later, so the offset read here is still the drag's last one.
    show(at(0, c.fingerY.back()), false);
    EXPECT_EQ(items.scroll.y, c.scroll.back());
    EXPECT_EQ(region.momentumActive, c.coasts);
    EXPECT_FALSE(region.isTouchActive);
    EXPECT_FALSE(region.isScrolling);
  }
}

TEST_F(TouchScrollTest, velocityIsTheLastStepOverItsWholeMillisecondsCappedAt3000) {
  struct Case {
    std::string name;
    float fingerY;
    std::int64_t step;
    float velocity;
  };
  // 40 px in 16 ms is 40 * 1000 / 16 = 2500; 100 px would be 6250 and is cut to 3000. The elapsed
  // time is an integer division, so 16.9 ms counts as 16.
  const std::vector<Case> cases{
      {"40 px up in 16 ms", -40, 16 * ms, 2500},
      {"40 px up in 16.9 ms counts 16 whole ms", -40, 16 * ms + 900'000, 2500},
      {"100 px up in 16 ms is capped", -100, 16 * ms, 3000},
      {"100 px down in 16 ms is capped", 100, 16 * ms, -3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshRegion();
    // Leaves room to scroll both ways.
    scrollTo(400);
    show(inside, true);
    show(at(0, c.fingerY), true, c.step);
    EXPECT_FLOAT_EQ(region.velocity.y, c.velocity);
    EXPECT_FLOAT_EQ(region.velocity.x, 0.0f);
    EXPECT_FLOAT_EQ(TouchScrollHelper::capVelocity(c.velocity * 2), c.velocity > 0 ? 3000.0f : -3000.0f);
  }
}

TEST_F(TouchScrollTest, aStepWithinTheSameMillisecondScrollsButKeepsTheVelocity) {
  show(inside, true);
  show(at(0, -40), true);
  ASSERT_FLOAT_EQ(region.velocity.y, 2500.0f);
  // Half a millisecond divides down to 0 whole ones, which would make the speed a division by
  // zero; the velocity is kept while the 10 px still scroll.
  show(at(0, -50), true, 500'000);
  EXPECT_FLOAT_EQ(region.velocity.y, 2500.0f);
  show(at(0, -50), true);
  EXPECT_EQ(items.scroll.y, 50.0f);
  EXPECT_FLOAT_EQ(region.velocity.y, 0.0f) << "a finger at rest has no speed";
}

TEST_F(TouchScrollTest, momentumThatReachesAnEndStopsThatAxisOnlyAndTheOtherGoesOn) {
  flags = ImGuiWindowFlags_HorizontalScrollbar;
  items.width = 1000;
  // Lays the region out again with the wide items, so the horizontal range exists before the
  // press.
  freshRegion();
  ASSERT_GT(items.scrollMax.x, 0.0f);
  // Up and left: the content runs right at 2500 px/s and down at 625.
  show(inside, true);
  show(at(-40, -10), true);
  show(at(-40, -10), false);
  ASSERT_TRUE(region.momentumActive);
  // At about 40 px a frame the horizontal end comes within some 17 steps. The vertical speed, 625
  // times 0.998 a step, stays above 600 for 20 steps, which the check below relies on.
  for (int i = 0; i < 60 && region.velocity.x != 0.0f; ++i) show(away, false);
  EXPECT_EQ(region.velocity.x, 0.0f);
  EXPECT_GT(region.velocity.y, 600.0f);
  EXPECT_TRUE(region.momentumActive);
  show(away, false);
  const ImVec2 atEnd = items.scroll;
  EXPECT_EQ(atEnd.x, items.scrollMax.x);
  show(away, false);
  show(away, false);
  EXPECT_EQ(items.scroll.x, atEnd.x);
  EXPECT_GT(items.scroll.y, atEnd.y + 15.0f) << "the vertical coast goes on";
}

TEST_F(TouchScrollTest, momentumStopsBelowTenPixelsASecondAndOnlyThenUnblocksTaps) {
  scrollTo(400);
  // 9 px after a 300 ms rest: a release at about 28 px/s.
  show(inside, true);
  // Frames at rest leave the update time at the press, so the 9 px are spread over 20 frames of 16
  // ms: 9 * 1000 / 320 = 28.1 px/s.
  for (int i = 0; i < 19; ++i) show(inside, true);
  show(at(0, -9), true);
  ASSERT_GT(region.velocity.y, 10.0f);
  ASSERT_LT(region.velocity.y, 40.0f);
  show(at(0, -9), false);
  ASSERT_TRUE(region.momentumActive);
  int frames = 0;
  // From 28.1 px/s it takes about 517 steps of 0.998 to fall below 10; the limit only keeps a
  // coast that does not end from hanging the test.
  while (region.momentumActive && frames < 5000) {
    EXPECT_TRUE(blocked);
    EXPECT_TRUE(items.blockedFlag);
    EXPECT_GE(std::fabs(region.velocity.y), 10.0f);
    show(away, false);
    ++frames;
  }
  ASSERT_FALSE(region.momentumActive);
  // The momentum step runs before the blocking decision, so the frame that ends the coast already
  // reports taps as free.
  EXPECT_FALSE(blocked);
  EXPECT_FALSE(items.blockedFlag) << "the frame momentum stops lets taps through";
  EXPECT_EQ(region.velocity.y, 0.0f);
  // The last step shows on the next frame; then the offset stays.
  show(away, false);
  const float stoppedAt = items.scroll.y;
  show(away, false);
  show(away, false);
  EXPECT_EQ(items.scroll.y, stoppedAt);
}

TEST_F(TouchScrollTest, aSlowCoastMovesAsFarUpAsDown) {
  struct Case {
    std::string name;
    float velocity;
  };
  const std::vector<Case> cases{{"content running down", 30}, {"content running up", -30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshRegion();
    scrollTo(400);
    region.velocity = ImVec2(0, c.velocity);
    region.momentumActive = true;
    // Without this the first step would cover the time since the region's clock was set, and jump.
    region.lastUpdateTime = now;
    // A step is about 0.48 px. Resumed from ImGui's whole pixels, 400.48 would fall back to 400
    // each frame and stall, while 399.52 would become 399 and run at twice the speed; the exact
    // offset keeps both directions equal.
    for (int i = 0; i < 62; ++i) show(away, false);
    // A second at about 30 px/s, slowing by 0.998 a frame.
    EXPECT_NEAR(std::fabs(items.scroll.y - 400.0f), 28.0f, 2.0f);
  }
}

TEST_F(TouchScrollTest, aFullSpeedFlingCoastsAbout47SecondsAt60Fps) {
  constexpr std::int64_t frame60 = 16'666'667;
  // Content long enough that the coast never reaches its end.
  items.extraHeight = 30000;
  freshRegion();
  show(inside, true, frame60);
  show(at(0, -100), true, frame60);
  ASSERT_FLOAT_EQ(region.velocity.y, 3000.0f);
  int frames = 0;
  do {
    // The first pass is the release, which the region still handles away from its bounds because
    // it is tracking the press. Falling from 3000 to 10 px/s takes about 2850 steps, or 47.5 s.
    show(away, false, frame60);
  } while (region.momentumActive && ++frames < 4000);
  EXPECT_LT(items.scroll.y, items.scrollMax.y);
  const double seconds = frames / 60.0;
  EXPECT_GT(seconds, 46.5);
  EXPECT_LT(seconds, 48.5);
}

TEST_F(TouchScrollTest, anItemDragStopsAScrollingRegionWhereItIsAndItsReleaseDoesNotCoast) {
  struct Case {
    std::string name;
    bool dragEndsBeforeTheRelease;
  };
  // While an item drag is on, the region returns early and does not notice a release. In the
  // second case it therefore still holds the press until the first frame after the drag ends, and
  // that frame must end it without a coast.
  const std::vector<Case> cases{{"the drag ends first", true}, {"the drag ends after the release", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshRegion();
    show(inside, true);
    show(at(0, -20), true);
    show(at(0, -40), true);
    ASSERT_TRUE(region.isScrolling);
    TouchScrollHelper::setDragInProgress(true);
    show(at(0, -60), true);
    EXPECT_FALSE(region.isScrolling);
    EXPECT_EQ(region.velocity.y, 0.0f);
    show(at(0, -80), true);
    show(at(0, -100), true);
    EXPECT_EQ(items.scroll.y, 40.0f) << "the offset holds while the item is dragged";
    if (c.dragEndsBeforeTheRelease) TouchScrollHelper::setDragInProgress(false);
    show(at(0, -100), false);
    TouchScrollHelper::setDragInProgress(false);
    show(away, false);
    show(away, false);
    EXPECT_FALSE(region.momentumActive);
    EXPECT_FALSE(region.isTouchActive);
    EXPECT_FALSE(region.isTracking);
    EXPECT_EQ(items.scroll.y, 40.0f);
  }
}

TEST_F(TouchScrollTest, aRegionFollowsItsPressOutsideItAndARegionThePressSlidesIntoStaysStill) {
  TouchScrollHelper upper;
  TouchScrollHelper lower;
  upper.setClock(clock());
  lower.setClock(clock());
  ItemColumn upperItems;
  ItemColumn lowerItems;
  // The lower region spans y 212 to 412, under the upper one.
  const auto both = [&] {
    upper.beginTouchScroll("upper", ImVec2(300, 200), 0, true, 1.0f);
    upperItems.draw();
    upper.endTouchScroll();
    lower.beginTouchScroll("lower", ImVec2(300, 200), 0, true, 1.0f);
    lowerItems.draw();
    lower.endTouchScroll();
  };
  frame(away, false, both);
  frame(away, false, both);
  // The press lands in the lower region, which then owns it to the end. The upper region sees the
  // button held under its hover later, but no new click, so it stays idle.
  frame(ImVec2(150, 400), true, both);
  for (const float y : {340.0f, 280.0f, 220.0f, 160.0f, 100.0f, 40.0f}) {
    frame(ImVec2(150, y), true, both);
    EXPECT_TRUE(lower.isTracking);
  }
  // A still frame to show the last step: 400 - 40 = 360.
  frame(ImVec2(150, 40), true, both);
  EXPECT_EQ(lowerItems.scroll.y, 360.0f) << "every pixel of the finger, also above the region";
  EXPECT_EQ(upperItems.scroll.y, 0.0f) << "a press that began elsewhere scrolls nothing here";
  EXPECT_FALSE(upper.isTouchActive);
  frame(ImVec2(150, 40), false, both);
  EXPECT_FALSE(lower.isTracking);
}

TEST_F(TouchScrollTest, aScrollOrACoastNeverTurnsIntoAClickAndATapStillDoes) {
  struct Step {
    float dy;
    bool down;
  };
  struct Case {
    std::string name;
    bool touch;
    std::vector<Step> steps;
    bool clickReaches;
    bool coastsAfter;
  };
  const Step press{0, true};
  const Step lift{0, false};
  const std::vector<Step> heldFor200Ms(12, press);
  std::vector<Step> touchTapHeld{press};
  touchTapHeld.insert(touchTapHeld.end(), heldFor200Ms.begin(), heldFor200Ms.end());
  touchTapHeld.push_back(lift);
  // The content follows the finger, so a scroll is released over the button it was pressed on and
  // ImGui reports a click; only the block flag separates it from a tap. The resting drag has no
  // speed left at release and stays blocked because its press had scrolled.
  const std::vector<Case> cases{
      {"a mouse tap", false, {press, lift}, true, false},
      {"a quick touch tap", true, {press, lift}, true, false},
      {"a touch tap held 0.2 s", true, touchTapHeld, true, false},
      {"a drag that comes to rest before lifting",
       false,
       {press, {-10, true}, {-20, true}, {-20, true}, {-20, true}, {-20, false}},
       false,
       false},
      {"a fling", false, {press, {-40, true}, {-40, false}}, false, true},
      {"a tap that stops a coast",
       false,
       {press, {-40, true}, {-40, false}, {-40, false}, {-40, false}, press, lift},
       false,
       false},
      {"a touch fling", true, {press, {-40, true}, {-40, false}}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshRegion();
    bool reached = false;
    bool clicked = false;
    for (const Step& step : c.steps) {
      // Must come before the frame, since the region asks the tracker for a finger only when the
      // press begins.
      if (c.touch && step.down) putFingerDown();
      if (!step.down) liftFinger();
      show(at(0, step.dy), step.down);
      if (region.isScrolling || region.momentumActive) {
        EXPECT_TRUE(blocked);
        EXPECT_TRUE(items.blockedFlag);
      }
      reached |= items.clickReached;
      clicked |= items.clicked;
    }
    EXPECT_TRUE(clicked) << "a button under the finger saw a click";
    EXPECT_EQ(reached, c.clickReaches);
    EXPECT_EQ(region.momentumActive, c.coastsAfter);
  }
}

TEST_F(TouchScrollTest, aTouchHeldStillMayTapBetween015And04SecondsAndIsALongPressFrom05) {
  struct Case {
    std::string name;
    float drift;
    int heldFrames;  // of 16 ms
    bool blocked;
    bool longPress;
  };
  // The tap window includes 0.15 s and excludes 0.4 s, so 25 frames, exactly 400 ms, are blocked
  // again. Resting allows 0.1 px of drift for a tap but just under 5 px for a long press, which is
  // why 4 px still gives one. Drift here is sideways; the distance counts in any direction.
  const std::vector<Case> cases{
      {"48 ms", 0, 3, true, false},
      {"208 ms: a tap may land", 0, 13, false, false},
      {"400 ms", 0, 25, true, false},
      {"512 ms: a long press", 0, 32, true, true},
      {"1 px off, 208 ms", 1, 13, true, false},
      {"4 px off, 512 ms: a long press", 4, 32, true, true},
      {"6 px off: it scrolls", 6, 32, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshRegion();
    putFingerDown();
    show(inside, true);
    EXPECT_TRUE(items.blockedFlag) << "a finger's press blocks taps at once";
    for (int i = 0; i < c.heldFrames; ++i) show(at(c.drift, 0), true);
    EXPECT_EQ(items.blockedFlag, c.blocked);
    // The flag and the return value differ on purpose here: a resting finger sets the flag, while
    // the region itself still returns false.
    EXPECT_EQ(blocked, region.isScrolling) << "only a scroll reports blocked";
    EXPECT_EQ(region.isLongPress, c.longPress);
    liftFinger();
    show(at(c.drift, 0), false);
    EXPECT_FALSE(region.isLongPress);
  }
}

TEST_F(TouchScrollTest, aMousePressIsNeverTakenForTouchAndAFingerPressAlwaysIs) {
  struct Case {
    std::string name;
    bool finger;
  };
  // The mouse case after the finger checks that a lifted finger no longer marks the next press as
  // touch.
  const std::vector<Case> cases{{"the first mouse press", false}, {"a finger", true}, {"a mouse press", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshRegion();
    if (c.finger) putFingerDown();
    show(inside, true);
    EXPECT_EQ(region.isTouchInput, c.finger);
    EXPECT_EQ(items.blockedFlag, c.finger);
    for (int i = 0; i < 63; ++i) show(inside, true);
    // 63 frames of 16 ms after the press frame.
    EXPECT_EQ(region.getTouchPressedDuration(), 1.008f);
    EXPECT_EQ(region.isLongPress, c.finger) << "held a second";
    liftFinger();
    show(inside, false);
  }
}

TEST_F(TouchScrollTest, theScrollBarIsLeftOutOnWideDisplaysAndFadesInPlaceOnNarrowOnes) {
  struct Case {
    std::string name;
    float displayWidth;
    bool visible;
    float alpha;
    bool bar;
    float drawnAlpha;
  };
  // Narrow means strictly below 1024, so 1024 itself counts as wide. Wide displays ignore the
  // alpha: the shown bar is drawn full even at 0.5.
  const std::vector<Case> cases{
      {"wide, hidden", 1024, false, 0.5f, false, 0},
      {"wide, shown", 1280, true, 0.5f, true, 1.0f},
      {"narrow, hidden: faded in place", 1023, false, 0.3f, true, 0.3f},
      {"narrow, shown, half faded", 800, true, 0.5f, true, 0.5f},
      {"narrow, shown, full", 800, true, 1.0f, true, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImGui::GetIO().DisplaySize = ImVec2(c.displayWidth, 720);
    scrollbarVisible = c.visible;
    scrollbarAlpha = c.alpha;
    freshRegion();
    int coloursBefore = -1;
    int coloursAfter = -1;
    // Uses `frame` directly to read the colour stack just around the region, inside the panel
    // window.
    frame(away, false, [&] {
      coloursBefore = GImGui->ColorStack.Size;
      drawRegion();
      coloursAfter = GImGui->ColorStack.Size;
    });
    EXPECT_EQ(items.hasScrollbar, c.bar);
    if (c.bar) {
      EXPECT_TRUE(drewColour(fadedStyleColour(ImGuiCol_ScrollbarGrab, c.drawnAlpha)));
    }
    EXPECT_EQ(coloursAfter, coloursBefore) << "the end pops what the begin pushed";
    EXPECT_FALSE(region.scrollbarColorsPushed);
  }
}

TEST_F(TouchScrollTest, resetStopsACoastAtOnceAndUnblocksTaps) {
  show(inside, true);
  show(at(0, -40), true);
  show(at(0, -40), false);
  ASSERT_TRUE(region.momentumActive);
  // The reset leaves the shared flag alone; the next frame's blocking decision finds no press and
  // no momentum and clears it.
  region.resetTouchState();
  show(away, false);
  const float stopped = items.scroll.y;
  show(away, false);
  EXPECT_EQ(items.scroll.y, stopped);
  EXPECT_FALSE(blocked);
  EXPECT_FALSE(items.blockedFlag);
}

TEST_F(TouchScrollTest, aPanelScrollBarStateWithNoPanelIsShownAndLeavesTheRegionAlone) {
  show(inside, true);
  show(at(0, -40), true);
  // Caught in mid-drag, so a reset or a stop by the call below would show in the scrolling state
  // or in the 2500 px/s.
  ASSERT_TRUE(region.isScrolling);
  EXPECT_TRUE(BaseUI::updateAndGetScrollbarState(region, nullptr));
  EXPECT_TRUE(region.isScrolling);
  EXPECT_EQ(region.velocity.y, 2500.0f);
}
