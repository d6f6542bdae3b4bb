// Controls found by label and pressed through synthetic input, as outside
// agents do, on a whole engine under Xvfb.
#include "engine/core/HostEngineFixture.h"
#include "engine/engineui/RecordedWidgets.h"

#include <OgreFrameListener.h>
#include <OgreRenderTargetListener.h>
#include <OgreRoot.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

namespace Widgets = RecordedWidgets;
using Target = ZrvImguiUiTracker::UiTarget;

// A host panel of recorded controls, a capture armed, and synthetic input.
class UiTreeGlTest : public HostEngineTestOf<> {
 protected:
  // A fatal failure in the parent's SetUp only returns from that function, so it is checked here
  // before the engine is touched. The three frames draw the panel, so its controls have been
  // recorded before a test looks for them.
  void SetUp() override {
    HostEngineTestOf::SetUp();
    if (HasFatalFailure()) return;
    engine->hostUi = [this] { drawPanel(); };
    frames(3);
  }

  void drawPanel() {
    ImGui::SetNextWindowPos(ImVec2(20, 20));
    ImGui::SetNextWindowSize(ImVec2(400, 400));
    ImGui::Begin("Host", nullptr, ImGuiWindowFlags_NoSavedSettings);
    if (Widgets::button("Apply")) ++applied;
    Widgets::checkbox("Snap", &snap);
    // A click on this button must leave the locked counter at 0, since ImGui reports no press for
    // an item between BeginDisabled and EndDisabled.
    ImGui::BeginDisabled();
    if (Widgets::button("Locked")) ++locked;
    ImGui::EndDisabled();
    Widgets::inputText("Name", name);
    ImGui::BeginChild("Scroller", ImVec2(300, 100), true);
    // The spacer is 60 high and the button 80, so the button's midpoint lies at least 100 below
    // the top of the child's content, while the child is only 100 high. Only the button's upper
    // part shows.
    ImGui::Dummy(ImVec2(10, 60));
    if (Widgets::button("Deep", ImVec2(100, 80))) ++deep;
    ImGui::EndChild();
    ImGui::End();
  }

  // Windows may match too, as the last argument is true. The returned target is the state found
  // before the click, so the effects of the press must be read from the counters or from a new
  // lookup.
  Target press(const std::string& label) {
    const Target target = tracker.findTarget(label, 0, false, true);
    if (target.found) agentClick(target.center);
    return target;
  }

  int applied = 0;
  int locked = 0;
  int deep = 0;
  bool snap = false;
  std::string name;
};

}  // namespace

TEST_F(UiTreeGlTest, aButtonFoundByItsLabelIsPressedOnce) {
  const Target apply = press("apply");
  ASSERT_TRUE(apply.found);
  EXPECT_EQ(apply.label, "Apply");
  EXPECT_TRUE(apply.visible);
  EXPECT_TRUE(framesUntil([this] { return applied > 0; })) << "Apply";
  // A counter rather than a flag, so that one click which fires twice is noticed.
  EXPECT_EQ(applied, 1);
}

TEST_F(UiTreeGlTest, aClickTicksACheckboxAndTheTreeShowsItChecked) {
  const auto before = tracker.buildTree("Snap", 0, true, -1, false, false);
  ASSERT_EQ(before.size(), 1u);
  EXPECT_FALSE(before[0].checked);
  ASSERT_TRUE(press("Snap").found);
  EXPECT_TRUE(framesUntil([this] { return snap; })) << "Snap";
  // The tree is built anew because the first one is a snapshot and keeps the old tick.
  const auto after = tracker.buildTree("Snap", 0, true, -1, false, false);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].type, "checkbox");
  EXPECT_TRUE(after[0].checked);
}

TEST_F(UiTreeGlTest, aDisabledButtonIsFoundDisabledAndAClickRunsNothing) {
  const Target target = press("Locked");
  ASSERT_TRUE(target.found);
  EXPECT_FALSE(target.enabled);
  EXPECT_EQ(locked, 0);
}

TEST_F(UiTreeGlTest, aClickedFieldTakesTheTypedText) {
  const Target field = press("Name");
  ASSERT_TRUE(field.found);
  EXPECT_TRUE(field.isInput);
  // ImGui sends typed characters to the active item, so the text is queued only once the click has
  // made the field active.
  ASSERT_TRUE(framesUntil([] { return ImGui::GetActiveID() != 0; })) << "the field took no keyboard";
  std::string error;
  ASSERT_TRUE(engine->queueSyntheticText("box", false, error)) << error;
  playQueued();
  EXPECT_TRUE(framesUntil([this] { return name == "box"; })) << name;
}

TEST_F(UiTreeGlTest, aButtonHalfScrolledOutOfAChildWindowIsPressedOnItsVisiblePart) {
  const Target target = tracker.findTarget("Deep", 0, false, false);
  ASSERT_TRUE(target.found);
  ASSERT_TRUE(target.visible);
  float clipBottom = 0;
  for (const auto& record : tracker.getRecords()) {
    if (record.label == "Deep") clipBottom = record.clipMax.y;
  }
  // This proves the layout really tests something: a click on the middle of the whole rectangle
  // would miss the child's visible area.
  ASSERT_GT((target.bounds[1] + target.bounds[3]) / 2, clipBottom) << "the midpoint lies past the child's fold";
  press("Deep");
  EXPECT_TRUE(framesUntil([this] { return deep > 0; })) << "Deep";
  EXPECT_EQ(deep, 1);
}
