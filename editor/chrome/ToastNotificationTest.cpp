// Toasts drawn in ImGui frames of the test's own, read back from the
// foreground draw list.
#include "editor/chrome/ToastNotification.h"

#include "editor/chrome/ChromeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The toast is a member, so its state carries over from one step to the next within a test. Each
// step draws one frame, and the draw list read back afterwards is that frame's.
class ToastTest : public ChromeFrameTest {
 protected:
  void step(float seconds) {
    frame([this] { toast.draw(event); }, seconds);
  }
  const ImVector<ImDrawVert>& drawn() { return ImGui::GetForegroundDrawList()->VtxBuffer; }
  // The background's alpha, -1 when nothing was drawn.
  int backgroundAlpha() {
    // The background is told from the text by its black colour, whatever its alpha. ImGui writes a
    // filled shape's solid corner before the transparent one of its soft edge, so the first black
    // vertex carries the fill's alpha.
    for (const ImDrawVert& vertex : drawn()) {
      if ((vertex.col & 0x00FFFFFF) == 0) return static_cast<int>(vertex.col >> IM_COL32_A_SHIFT);
    }
    return -1;
  }
  // Corners of the background's vertices: left, top, right, bottom, and
  // their count.
  int backgroundVertices(ImVec4& bounds) {
    int count = 0;
    // Starts inside out, so the first black vertex sets all four sides. When nothing black was
    // drawn the bounds stay inverted and the count is 0.
    bounds = ImVec4(1e9f, 1e9f, -1e9f, -1e9f);
    for (const ImDrawVert& vertex : drawn()) {
      if ((vertex.col & 0x00FFFFFF) != 0) continue;
      ++count;
      bounds = ImVec4(std::min(bounds.x, vertex.pos.x), std::min(bounds.y, vertex.pos.y),
                      std::max(bounds.z, vertex.pos.x), std::max(bounds.w, vertex.pos.y));
    }
    return count;
  }

  ToastNotification toast{"toastNotification"};
};

}  // namespace

TEST_F(ToastTest, aThreeSecondToastIsOpaqueForTwoSecondsThenFades) {
  toast.show("Saved!", 3.0f);
  // At 3 s the alpha is 0, which ImGui does not draw.
  const std::vector<int> expected = {180, 180, 180, 180, 90, -1};
  // The time left after each step is 2.5, 2, 1.5, 1, 0.5 and 0 s. Alpha is 180 while at least one
  // second is left, then 180 times the time left, so 0.5 s gives 90.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    step(0.5f);
    EXPECT_EQ(backgroundAlpha(), expected[i]) << "after " << 0.5 * (i + 1) << " s";
  }
  // Half seconds are exact in binary, so the six steps add up to exactly 3 s and an exact
  // comparison holds.
  EXPECT_EQ(toast.getTimeLeft(), 0.0f);
}

TEST_F(ToastTest, aSecondShowRestoresFullOpacityAndReplacesTheText) {
  toast.show("first", 3.0f);
  // Leaves 0.5 s of the first toast, halfway through its fade. The check below proves the fade had
  // begun before the second show.
  step(2.5f);
  ASSERT_EQ(backgroundAlpha(), 90);
  toast.show("second", 3.0f);
  step(0.1f);
  EXPECT_EQ(backgroundAlpha(), 180);
  EXPECT_EQ(toast.getMessage(), "second");
}

TEST_F(ToastTest, aShortToastStartsPartlyTransparent) {
  toast.show("short", 0.5f);
  step(0.1f);
  // 0.5 s less the 0.1 s step leaves 0.4 s, so alpha is 180 * 0.4 = 72: the fade follows the time
  // left, not a share of the toast's own duration.
  EXPECT_EQ(backgroundAlpha(), static_cast<int>(std::floor(180.0f * 0.4f)));
}

TEST_F(ToastTest, durationsThatAreNotPositiveAndFiniteShowNothing) {
  // NaN fails every ordered comparison, so a check for "zero or less" alone would let it through,
  // and infinity passes a check for "greater than zero".
  for (const float seconds : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity()}) {
    // A valid toast goes first in each round, so the checks also prove that the bad duration ended
    // it.
    toast.show("x", 3.0f);
    toast.show("nothing", seconds);
    EXPECT_EQ(toast.getTimeLeft(), 0.0f) << seconds;
    step(0.1f);
    EXPECT_EQ(backgroundAlpha(), -1) << seconds;
  }
}

TEST_F(ToastTest, aTwoLineMessageDrawsInOneRectangle) {
  ImVec4 oneLine;
  toast.show("line", 3.0f);
  step(0.1f);
  // The corner count serves as a measure: a second rectangle for the second line would add
  // vertices of its own.
  const int oneLineVertices = backgroundVertices(oneLine);
  ImVec4 twoLines;
  toast.show("line\nline", 3.0f);
  step(0.1f);
  EXPECT_EQ(backgroundVertices(twoLines), oneLineVertices) << "one rectangle";
  // The 40 is the padding, 20 above the text and 20 below. The soft edges remain in this height
  // and are counted twice when it is doubled, which the tolerance of one pixel below absorbs.
  const float lineHeight = (oneLine.w - oneLine.y) - 40.0f;
  EXPECT_NEAR(twoLines.w - twoLines.y, 2 * lineHeight + 40.0f, 1.0f);
  // Anti-aliased edges reach half a pixel further.
  EXPECT_NEAR(oneLine.y, 0.08f * 720 - 20, 1.0f);
  EXPECT_NEAR((oneLine.x + oneLine.z) / 2, 640.0f, 0.5f) << "centred";
}

TEST_F(ToastTest, aMessageWiderThanTheWindowWrapsInsideIt) {
  ImVec4 oneLine;
  toast.show("line", 3.0f);
  step(0.1f);
  backgroundVertices(oneLine);
  const float lineHeight = (oneLine.w - oneLine.y) - 40.0f;
  std::string longMessage = "box: Function 'f' uses the variable";
  // The added words are separated by spaces, so the text has places to break.
  for (int i = 0; i < 12; ++i) longMessage += " 'counter" + std::to_string(i) + "'";
  toast.show(longMessage, 3.0f);
  step(0.1f);
  ImVec4 wrapped;
  backgroundVertices(wrapped);
  EXPECT_GE(wrapped.x, 0.0f);
  EXPECT_LE(wrapped.z, 1280.0f);
  EXPECT_GT(wrapped.w - wrapped.y, 2 * lineHeight + 40.0f - 1.0f) << "on more than one line";
  EXPECT_NEAR((wrapped.x + wrapped.z) / 2, 640.0f, 0.5f) << "centred";
  // Found by its text where it is drawn, as agents see the screen.
  const ImGuiWindow* shown = activeWindow("toastNotification");
  // Stops the test here, since the pointer is read next.
  ASSERT_NE(shown, nullptr);
  // ImGui keeps window sizes whole; anti-aliased edges reach further.
  EXPECT_NEAR(shown->Pos.x, wrapped.x, 2.0f);
  EXPECT_NEAR(shown->Pos.x + shown->Size.x, wrapped.z, 2.0f);
}

TEST_F(ToastTest, aToastOfWorkLastsUntilItsWorkEndsAndNoLonger) {
  const std::uint64_t work = toast.showWhileWorking("Publishing...");
  // Far longer than any timed toast: the work is still under way.
  for (int i = 0; i < 20; ++i) step(1.0f);
  EXPECT_EQ(backgroundAlpha(), 180);
  EXPECT_TRUE(toast.isShowing());
  toast.endWork(work);
  // Checked before another frame is drawn: ending the work changes the state at once, without
  // waiting for a draw.
  EXPECT_FALSE(toast.isShowing());
  step(0.1f);
  EXPECT_EQ(backgroundAlpha(), -1) << "gone in the frame the work ended";
}

TEST_F(ToastTest, theEndOfEarlierWorkLeavesALaterToastShowing) {
  struct Case {
    const char* name;
    bool timedAfter;
  };
  for (const Case c : {Case{"a later work", false}, Case{"a timed toast", true}}) {
    const std::uint64_t first = toast.showWhileWorking("Saving...");
    std::uint64_t second = 0;
    if (c.timedAfter) {
      toast.show("Project saved!", 3.0f);
    } else {
      second = toast.showWhileWorking("Publishing...");
    }
    toast.endWork(first);
    // 0 marks a timed toast, so ending ticket 0 must match nothing. Otherwise it would close
    // "Project saved!" in the second case.
    toast.endWork(0);
    EXPECT_TRUE(toast.isShowing()) << c.name;
    step(0.1f);
    EXPECT_EQ(backgroundAlpha(), 180) << c.name;
    // In the timed case this is still 0 and the toast stays; in the other it is the showing
    // toast's own ticket and ends it.
    toast.endWork(second);
    EXPECT_EQ(toast.isShowing(), c.timedAfter) << c.name;
    // A zero duration clears what still shows, so the next case starts from nothing.
    toast.show("", 0.0f);
  }
}

TEST_F(ToastTest, errorsSaidInQuickSuccessionAreEachShownTheirWholeTimeInTurn) {
  toast.showError("Set: first", 5.0f);
  step(0.25f);
  toast.showError("Set: second", 5.0f);
  toast.showError("Set: first", 5.0f);
  toast.showError("Set: second", 5.0f);
  // Of the three later errors, "Set: first" matches the one showing and the last matches the one
  // waiting, so a single entry is left.
  EXPECT_EQ(toast.waitingCount(), 1u) << "the same text is said once";
  // A notice waits behind the errors too.
  toast.show("Project saved!", 3.0f);
  struct Seen {
    float at;
    const char* message;
    int alpha;
  };
  // From the first error's start: opaque for four seconds, fading in its
  // last, then the next one whole.
  const Seen expected[] = {{0.25f, "Set: first", 180},   {3.5f, "Set: first", 180},
                           {4.5f, "Set: first", 90},     {5.0f, "Set: first", -1},
                           {5.25f, "Set: second", 180},  {8.5f, "Set: second", 180},
                           {10.0f, "Set: second", -1},   {10.25f, "Project saved!", 180},
                           {13.25f, "Project saved!", -1}};
  // The step made before the queue was filled already counts, so the first row is checked without
  // drawing again.
  float now = 0.25f;
  for (const Seen& seen : expected) {
    // Quarter seconds are exact in binary, so the clock lands on each row's time. The errors run
    // from 0 to 5 s and from 5 to 10 s, the notice from 10 to 13 s.
    while (now < seen.at) {
      step(0.25f);
      now += 0.25f;
    }
    // In the frame where a toast runs out its text is still the current one though nothing is
    // drawn, as at 5 s; the next toast starts with the frame after.
    EXPECT_EQ(toast.getMessage(), seen.message) << "at " << seen.at << " s";
    EXPECT_EQ(backgroundAlpha(), seen.alpha) << "at " << seen.at << " s";
  }
  EXPECT_FALSE(toast.isShowing());
  EXPECT_EQ(toast.waitingCount(), 0u);
}

TEST_F(ToastTest, aToastOfWorkWaitingBehindAnErrorEndsWithItsWorkUnseenAndTheQueueHasALimit) {
  toast.showError("Set: broken", 5.0f);
  // Behind an error this toast only waits, but its ticket is valid already, so the work can end
  // before the toast was ever seen.
  const std::uint64_t work = toast.showWhileWorking("Saving...");
  toast.endWork(work);
  EXPECT_EQ(toast.waitingCount(), 0u) << "work that ended waits no longer";
  EXPECT_EQ(toast.getMessage(), "Set: broken");
  // Offers 11 different errors while one shows: 8 fill the queue and the last 3 are dropped, while
  // the one showing is not counted.
  for (std::size_t i = 0; i < ToastNotification::kMostWaiting + 3; ++i) {
    toast.showError("error " + std::to_string(i), 5.0f);
  }
  EXPECT_EQ(toast.waitingCount(), ToastNotification::kMostWaiting);
  // A notice does not cut the error short; nothing does but a reset.
  toast.show("Project saved!", 3.0f);
  step(0.1f);
  EXPECT_EQ(toast.getMessage(), "Set: broken");
  toast.show("", 0.0f);
  EXPECT_FALSE(toast.isShowing());
  EXPECT_EQ(toast.waitingCount(), 0u);
}
