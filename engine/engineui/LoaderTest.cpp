/*
 * Checks how the loading bar takes in progress values, eases towards them and lays out its
 * rectangles. The plain tests call a Loader with no ImGui context. The drawing fixtures run ImGui
 * frames without rendering them and read the loader's output from the foreground draw list, as a
 * vertex count or as corner positions. What `draw` does depends on the frame time, the shown state
 * and the overlay pixel ratio, so the tests set these before each frame.
 */
#include "engine/engineui/Loader.h"

#include "engine/core/TimedEngineFixture.h"
#include "engine/ui2d/ImGuiFrames.h"

#include <OgreOverlayManager.h>
#include <OgreRenderTargetListener.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The loader drawn in frames of its own ImGui context, with no engine (a
// pixel ratio of 1).
class LoaderDrawTest : public ::testing::Test {
 protected:
  // One frame of `seconds`; the foreground vertices the loader added.
  int frame(float seconds = 1.0f / 60) {
    ImGui::GetIO().DeltaTime = seconds;
    ImGui::NewFrame();
    // Counted after NewFrame, which starts the list afresh, so the difference is the loader's own
    // share.
    const int before = ImGui::GetForegroundDrawList()->VtxBuffer.Size;
    loader.draw(Ogre::RenderTargetViewportEvent{nullptr});
    const int added = ImGui::GetForegroundDrawList()->VtxBuffer.Size - before;
    ImGui::EndFrame();
    return added;
  }

  // Declared before the loader, so the ImGui context still exists while the loader is destroyed.
  ImGuiContextScope context{ImVec2(1920, 1080)};
  Loader loader;
};

}  // namespace

TEST(LoaderProgress, progressIsClampedAndNaNIsIgnored) {
  struct Case {
    std::string name;
    float reported;
    float stored;
  };
  const std::vector<Case> cases{
      {"inside", 0.5f, 0.5f},
      {"above 1 is full", 1.5f, 1.0f},
      {"below 0 is empty", -0.2f, 0.0f},
      {"NaN keeps the last value", std::numeric_limits<float>::quiet_NaN(), 0.25f},
      {"infinity is full", std::numeric_limits<float>::infinity(), 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loader loader;
    // A start value unlike the results of the other cases, so that the NaN case can show the old
    // value was kept.
    loader.setProgress(0.25f);
    loader.setProgress(c.reported);
    EXPECT_EQ(loader.getTargetProgress(), c.stored);
  }
}

TEST(LoaderProgress, showingStartsTheBarEmptyAndHidingKeepsTheValues) {
  Loader loader;
  EXPECT_FALSE(loader.isVisible());
  loader.showLoader(true);
  loader.setProgress(1.0f);
  loader.showLoader(false);
  EXPECT_FALSE(loader.isVisible());
  EXPECT_EQ(loader.getTargetProgress(), 1.0f) << "hiding keeps the progress";

  loader.showLoader(true);
  EXPECT_TRUE(loader.isVisible());
  // No frame is drawn in this test, so what the reset shows here is the target falling from 1 to
  // 0.
  EXPECT_EQ(loader.getTargetProgress(), 0.0f);
  EXPECT_EQ(loader.getDisplayedProgress(), 0.0f);
}

TEST_F(LoaderDrawTest, eachFrameCoversEightTimesItsSecondsOfTheWayLeft) {
  loader.showLoader(true);
  loader.setProgress(1.0f);
  frame();
  // The share is 8 * 1/60 = 0.1333. The second frame takes the same share of the 0.8667 left and
  // ends near 0.2489.
  EXPECT_NEAR(loader.getDisplayedProgress(), 0.1333f, 1e-4f);
  frame();
  EXPECT_NEAR(loader.getDisplayedProgress(), 0.1333f + 0.8667f * 0.1333f, 1e-4f);
  // 8 * 0.5 = 4 would be four times the way left, so the step has to stop at the target.
  frame(0.5f);
  EXPECT_EQ(loader.getDisplayedProgress(), 1.0f) << "a long frame reaches the target, never passes it";
}

TEST_F(LoaderDrawTest, theBarNeverMovesBackUntilTheNextShow) {
  loader.showLoader(true);
  loader.setProgress(0.8f);
  frame(1.0f);
  ASSERT_EQ(loader.getDisplayedProgress(), 0.8f);
  loader.setProgress(0.5f);
  // Half a second of frames with the target below the bar, enough to make a bar that eased
  // downwards visibly fall.
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(loader.getDisplayedProgress(), 0.8f);
  EXPECT_EQ(loader.getTargetProgress(), 0.5f);

  loader.showLoader(false);
  loader.showLoader(true);
  EXPECT_EQ(loader.getDisplayedProgress(), 0.0f);
}

TEST_F(LoaderDrawTest, whileHiddenTheLoaderDrawsNothingAndDoesNotEase) {
  loader.showLoader(true);
  loader.setProgress(1.0f);
  EXPECT_GT(frame(), 0) << "shown, it draws";
  const float shown = loader.getDisplayedProgress();
  loader.showLoader(false);
  // Zero vertices, not merely invisible ones, and the exact comparison after it shows that no
  // easing piled up meanwhile.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(frame(), 0);
  EXPECT_EQ(loader.getDisplayedProgress(), shown);
}

namespace {

// An engine's context with OGRE's overlay manager, whose pixel ratio the
// loader scales its frame by.
class LoaderRatioTest : public TimedEngineTest {
 protected:
  ImGuiContextScope context{ImVec2(1920, 1080)};
  Ogre::OverlayManager overlays;
  Loader loader;
};

}  // namespace

TEST_F(LoaderRatioTest, theFrameAndTheFillsInsetGrowWithAPixelRatioAboveOne) {
  struct Case {
    float ratio;
    float frame;
    float inset;
  };
  // The sizes are 4 and 2 pixels times the ratio, with the ratio taken as at least 1: 0.5 still
  // gives 4 and 2, while 3 gives 12 and 6.
  for (const Case c : {Case{0.5f, 4, 2}, Case{1, 4, 2}, Case{2, 8, 4}, Case{3, 12, 6}}) {
    SCOPED_TRACE(testing::Message() << "ratio " << c.ratio);
    overlays.setPixelRatio(c.ratio);
    loader.showLoader(true);
    loader.setProgress(1.0f);
    ImGui::NewFrame();
    const ImDrawList& list = *ImGui::GetForegroundDrawList();
    const int first = list.VtxBuffer.Size;
    loader.draw(Ogre::RenderTargetViewportEvent{nullptr});
    // Four corners a rectangle: the backdrop, the frame, its inside, the fill.
    ASSERT_EQ(list.VtxBuffer.Size - first, 16);
    const ImVec2 backdrop = list.VtxBuffer[first].pos;
    // Each rectangle starts at its top left corner, so steps of four vertices reach the next one's
    // origin.
    const ImVec2 frame = list.VtxBuffer[first + 4].pos;
    const ImVec2 inside = list.VtxBuffer[first + 8].pos;
    const ImVec2 fill = list.VtxBuffer[first + 12].pos;
    ImGui::EndFrame();
    EXPECT_EQ(backdrop.x, 0.0f);
    EXPECT_FLOAT_EQ(frame.x, 672.0f);
    // 37.8 is 3.5 percent of the 1080 pixel height, which puts the top of the centred frame at
    // 521.1 whatever the ratio.
    EXPECT_FLOAT_EQ(frame.y, (1080.0f - 37.8f) / 2);
    EXPECT_FLOAT_EQ(inside.x - frame.x, c.frame);
    EXPECT_FLOAT_EQ(inside.y - frame.y, c.frame);
    EXPECT_FLOAT_EQ(fill.x - inside.x, c.inset);
  }
}
