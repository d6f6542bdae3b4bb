/*
 * Plays simulated pointer frames into one detector shared by two cells, and checks on which frames
 * a drag starts and when the watch ends. Each show() draws both cells and adds their answers to a
 * running count. pressCell5() has to come before holdUntil(), which measures its end time from the
 * moment the press landed.
 */
#include "engine/engineui/LongPressDragDetector.h"

#include "engine/engineui/TouchFramesFixture.h"
#include "engine/engineui/TouchScrollHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Two 100 px cells side by side at (8, 8): item 3, then item 5, each asked
// right after it is drawn, as an asset grid does.
class LongPressTest : public TouchFramesTest {
 protected:
  // A point inside item 5 with room to move: the cases go at most 15 px right and 8 px down, which
  // stays on the 100 px cell.
  const ImVec2 cell5{162.0f, 58.0f};

  LongPressTest() { detector.setClock(clock()); }

  void show(ImVec2 pointer, bool down, std::int64_t step = frameStep) {
    frame(
        pointer, down,
        [&] {
          started3 = cell(3);
          ImGui::SameLine();
          started5 = cell(5);
        },
        step);
    // Added up over all frames, so a drag reported on two frames would show as 2 instead of
    // passing as started.
    starts += (started3 ? 1 : 0) + (started5 ? 1 : 0);
  }
  bool cell(int index) {
    ImGui::PushID(index);
    ImGui::Button("cell", ImVec2(100, 100));
    ImGui::PopID();
    // The flag keeps an item hovered under the pointer even while another item is the active,
    // pressed one.
    return detector.dragStarted(index, ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem),
                                alreadyDragging);
  }
  // Holds the press `dx`, `dy` from where it landed, in frames of `stepMs`,
  // until `untilMs` after it landed.
  void holdUntil(int untilMs, float dx, float dy, int stepMs = 16) {
    while (now < pressedAt + untilMs * ms) show(ImVec2(cell5.x + dx, cell5.y + dy), true, stepMs * ms);
  }
  // The first frame brings the pointer there with the button up, so the second one is a fresh
  // click and not a continued hold.
  void pressCell5() {
    show(cell5, false);
    show(cell5, true);
    pressedAt = now;
  }

  LongPressDragDetector detector;
  bool alreadyDragging = false;
  bool started3 = false;
  bool started5 = false;
  int starts = 0;
  std::int64_t pressedAt = 0;
};

}  // namespace

TEST_F(LongPressTest, aPressHeldPastHalfASecondWithinTenPixelsStartsOneDrag) {
  struct Hold {
    int untilMs;
    float dx;
    float dy;
    int stepMs = 16;
  };
  struct Case {
    std::string name;
    std::vector<Hold> holds;
    int startedByMs;    // the hold by whose end the drag has started, not before; 0 for none
    bool stillWatched;  // at the end, while held
  };
  // In the first row a single 104 ms step leads from 496 to 600 ms, so the 8 px move is first seen
  // after half a second: the 5 px scroll limit no longer applies, and 8 is within 10. In the third
  // row 6 px vertical ends the watch, and going back to 0 does not revive it without a new click.
  // The same 6 px sideways is no scroll.
  const std::vector<Case> cases{
      {"held 0.6 s, then drifted 8 px", {{496, 0, 0}, {600, 0, 8, 104}, {900, 0, 8}}, 600, false},
      {"held still", {{496, 0, 0}, {520, 0, 0}, {900, 0, 0}}, 520, false},
      {"6 px vertical before 0.5 s", {{200, 0, 0}, {240, 0, 6}, {1000, 0, 0}}, 0, false},
      {"6 px sideways before 0.5 s", {{200, 0, 0}, {400, 6, 0}, {700, 6, 0}}, 700, false},
      {"away 15 px, then back within 10 px", {{300, 0, 0}, {800, 15, 0}, {820, 3, 0}, {900, 3, 0}}, 820, false},
      {"away 15 px until the release", {{300, 0, 0}, {1000, 15, 0}}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    starts = 0;
    pressCell5();
    int before = 0;
    for (const Hold& hold : c.holds) {
      const int startsBefore = starts;
      holdUntil(hold.untilMs, hold.dx, hold.dy, hold.stepMs);
      // No start before this hold and one after it place the drag between the previous hold's end
      // and this one's.
      if (hold.untilMs == c.startedByMs) {
        EXPECT_EQ(startsBefore, 0) << "not before " << before << " ms";
        EXPECT_EQ(starts, 1) << "by " << hold.untilMs << " ms";
      }
      before = hold.untilMs;
    }
    EXPECT_EQ(starts, c.startedByMs > 0 ? 1 : 0) << "once";
    EXPECT_EQ(detector.pressedIndex, c.stillWatched ? 5 : -1);
    show(cell5, false);
    EXPECT_EQ(detector.pressedIndex, -1) << "a release ends the watch";
  }
}

TEST_F(LongPressTest, anotherItemLeavesTheWatchAloneUnlessANewPressLandsOnIt) {
  pressCell5();
  ASSERT_EQ(detector.pressedIndex, 5);
  // The button is still down but was not clicked in this frame, so the call leaves at the index
  // comparison, before anything could clear item 5.
  frame(cell5, true, [&] { EXPECT_FALSE(detector.dragStarted(3, false, false)); });
  EXPECT_EQ(detector.pressedIndex, 5);
  show(cell5, false);
  // A new press on item 3, asked about as hovered in the frame it lands.
  frame(cell5, true, [&] { EXPECT_FALSE(detector.dragStarted(3, true, false)); });
  EXPECT_EQ(detector.pressedIndex, 3);
}

TEST_F(LongPressTest, blockedTapsEndTheWatchUnlessTheOwnerIsAlreadyDragging) {
  struct Case {
    std::string name;
    bool alreadyDragging;
    int starts;
  };
  const std::vector<Case> cases{{"not dragging", false, 0}, {"already dragging", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    starts = 0;
    alreadyDragging = c.alreadyDragging;
    pressCell5();
    holdUntil(200, 0, 0);
    // The block lasts from 200 to 300 ms, inside the first half second. When not dragging, it
    // clears the watch, and lifting it brings nothing back, so 700 ms passes with no start. When
    // already dragging, the press time survives and one start follows.
    TouchScrollHelper::setGlobalTouchBlocking(true);
    holdUntil(300, 0, 0);
    EXPECT_EQ(detector.pressedIndex, c.alreadyDragging ? 5 : -1);
    TouchScrollHelper::setGlobalTouchBlocking(false);
    holdUntil(700, 0, 0);
    EXPECT_EQ(starts, c.starts);
    show(cell5, false);
  }
}
