/*
 * Checks the field without a window: its Lua properties on a timed engine, its layout from a
 * viewport set by hand, and what the UI tracker records when it is drawn in a bare ImGui context.
 */
#include "engine/ui2d/ZrvTextInput.h"

#include "engine/core/TimedEngineFixture.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "engine/ui2d/ImGuiFrames.h"

#include <OgreRenderTargetListener.h>
#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using TextInputLuaTest = TimedEngineTest;

// Sets the viewport that the layout reads, so rectangles can be computed with no engine behind the
// field.
class SizedTextInput : public ZrvTextInput {
 public:
  explicit SizedTextInput(Viewport2D rect) { viewport = rect; }
};

}  // namespace

TEST_F(TextInputLuaTest, scriptsKeepTheWholeTextAndOnlyStringsAreText) {
  run("field = ZrvTextInput.new()");
  EXPECT_EQ(eval("field.text"), "");
  EXPECT_EQ(eval("field.width"), "200.0");
  EXPECT_EQ(eval("field.height"), "30.0");
  run("field.text = string.rep('x', 299) .. 'y'");
  EXPECT_EQ(eval("#field.text"), "300");
  EXPECT_EQ(eval("field.text:sub(-1)"), "y");
  // Assigning a table must make the script fail and leave the earlier 300 characters in place.
  EXPECT_FALSE(LuaState::run(engine->getLua(), "field.text = {}"));
  EXPECT_EQ(eval("#field.text"), "300");
  run("field:init() field:addToScene()");
  EXPECT_EQ(engine->getObjectList2D().size(), 1u);
}

TEST(TextInputLayout, theFieldIsAlways30CanvasUnitsHigh) {
  SizedTextInput field({0, 0, 1280, 720});
  field.setX(100);
  field.setY(100);
  field.setHeight(100);
  // A reference, so the check after setWidth sees the new layout. One canvas unit is one pixel
  // here: the right edge is 100 + 200 and the bottom 100 + 30, whatever height was set.
  const ZrvTextInput::Rect& r = field.getRect();
  EXPECT_FLOAT_EQ(r.left, 100);
  EXPECT_FLOAT_EQ(r.top, 100);
  EXPECT_FLOAT_EQ(r.left + r.width, 300);
  EXPECT_FLOAT_EQ(r.top + r.height, 130);
  field.setWidth(400);
  EXPECT_FLOAT_EQ(r.width, 400);
  EXPECT_FLOAT_EQ(field.getHeight(), 100);
  // The temporary and the field are alive together, so their addresses, and with them their ids,
  // differ.
  EXPECT_NE(SizedTextInput({}).getImguiId(), field.getImguiId());
}

// A capture records the field as one text input with no label, and never
// the text in it.
TEST(TextInputRecording, theFieldIsOneInputableItemWithAnEmptyLabel) {
  ImGuiContextScope context;
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
  SizedTextInput field({0, 0, 1280, 720});
  field.setText("hunter2");
  field.init();
  const Ogre::RenderTargetViewportEvent event{nullptr};
  const auto frame = [&] {
    ImGui::NewFrame();
    field.draw(event);
    ImGui::EndFrame();
  };
  frame();
  // Only the frame between arm and the clearing of armed is recorded, so the single record stems
  // from one draw.
  tracker.arm();
  frame();
  tracker.armed = false;
  ASSERT_EQ(tracker.getRecords().size(), 1u);
  const ZrvImguiUiTracker::ItemRecord& record = tracker.getRecords()[0];
  EXPECT_EQ(record.label, "");
  EXPECT_TRUE(record.hasInfo);
  EXPECT_TRUE(record.statusFlags & ZrvImguiUiTracker::kStatusInputable);
  EXPECT_FALSE(record.enabled) << "greyed in edit mode";
  EXPECT_EQ(field.getText(), "hunter2");
  tracker.arm();
  tracker.armed = false;
}
