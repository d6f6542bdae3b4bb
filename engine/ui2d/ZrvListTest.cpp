/*
 * Checks the list's selection rules through Lua, its layout arithmetic, and what a capture records
 * for its rows. The layout and recording tests need no engine: they give the list a viewport
 * directly and, for recording, run bare ImGui frames.
 */
#include "engine/ui2d/ZrvList.h"

#include "engine/core/TimedEngineFixture.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "engine/ui2d/ImGuiFrames.h"

#include <OgreRenderTargetListener.h>
#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using ListLuaTest = TimedEngineTest;

// Sets the protected viewport that a render target would otherwise supply. The constructor lays
// nothing out, so the rectangle stays empty until init() or a setter that updates it.
class SizedList : public ZrvList {
 public:
  explicit SizedList(Viewport2D rect) { viewport = rect; }
};

}  // namespace

TEST_F(ListLuaTest, theSelectionIsAnUncheckedIndexIntoTheItems) {
  run("list = ZrvList.new()");
  EXPECT_EQ(eval("list.selectedIndex"), "-1");
  EXPECT_EQ(eval("list.selectedItem"), "");
  EXPECT_EQ(eval("list.addItem"), "");
  // Equal items are kept separately, so index 2 is the second 'a'.
  run("list.addItem = 'a' list.addItem = 'b' list.addItem = 'a' list.selectedIndex = 2");
  EXPECT_EQ(eval("list.selectedItem"), "a");
  // An index past the end is stored as given and reads as an empty item. Once three more items
  // make six, the same 5 selects 'f'.
  run("list.selectedIndex = 5");
  EXPECT_EQ(eval("list.selectedIndex"), "5");
  EXPECT_EQ(eval("list.selectedItem"), "");
  run("list.addItem = 'd' list.addItem = 'e' list.addItem = 'f'");
  EXPECT_EQ(eval("list.selectedItem"), "f");
  run("list.selectedIndex = -3");
  EXPECT_EQ(eval("list.selectedItem"), "");
  // selectedItem has no setter, and a table is not accepted as an item's text; both scripts fail.
  EXPECT_FALSE(LuaState::run(engine->getLua(), "list.selectedItem = 'x'"));
  EXPECT_FALSE(LuaState::run(engine->getLua(), "list.addItem = {}"));
  run("list.listWidth = 50 list:init() list:addToScene()");
  EXPECT_EQ(eval("list.listWidth"), "50.0");
  EXPECT_EQ(engine->getObjectList2D().size(), 1u);
}

TEST(ListLayout, theWindowFollowsSizeScaleAndKeepsItsPlaceWithoutAViewport) {
  SizedList list({0, 0, 1280, 720});
  list.init();
  EXPECT_FLOAT_EQ(list.getRect().width, 200);
  EXPECT_FLOAT_EQ(list.getRect().height, 200);
  list.setScaleX(0.5f);
  // 200 x 0.5 = 100, applied by the setter without another init().
  EXPECT_FLOAT_EQ(list.getRect().width, 100);
  SizedList empty({0, 0, 0, 0});
  empty.setX(300);
  // A viewport without area makes updateRect return early, so the rectangle keeps its initial zero
  // size.
  EXPECT_FLOAT_EQ(empty.getRect().width, 0);
  // The id contains the object's address. Both lists are alive during the comparison, so their
  // addresses differ.
  EXPECT_NE(SizedList({}).getImguiId(), list.getImguiId());
  EXPECT_EQ(list.getImguiId().rfind("##zrvList_", 0), 0u);
}

// A capture records each drawn row under its text as the list shows it.
TEST(ListRecording, aRowRecordsItsTextAsDrawnHashesIncluded) {
  ImGuiContextScope context;
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
  SizedList list({0, 0, 1280, 720});
  list.setAddItem("a##b");
  list.setAddItem("##");
  list.init();
  // The list's draw ignores the event, so a null viewport will do.
  const Ogre::RenderTargetViewportEvent event{nullptr};
  const auto frame = [&] {
    ImGui::NewFrame();
    list.draw(event);
    ImGui::EndFrame();
  };
  frame();
  tracker.arm();
  frame();
  // Disarming ends the capture, so the records below come from the one frame drawn while it was
  // armed.
  tracker.armed = false;
  ASSERT_EQ(tracker.getRecords().size(), 2u);
  EXPECT_EQ(tracker.getRecords()[0].label, "a##b");
  EXPECT_EQ(tracker.getRecords()[1].label, "##");
  EXPECT_TRUE(tracker.getRecords()[0].hasInfo);
  EXPECT_FALSE(tracker.getRecords()[0].enabled) << "rows take no input in edit mode";
  tracker.arm();
  tracker.armed = false;
}
