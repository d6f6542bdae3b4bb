// The block tree as the user meets it in the editor, in windows of 1280 x 720
// and 1920 x 1080: scrolled down to a block, it stays where it is through
// undo, redo, play and stop, and through a collapse far down the tree; at
// the panel's default width every block of the sample game, texts whole,
// lies inside the panel.
#include "editor/shell/EditorGlTestFixture.h"
#include "editor/shell/ScreenSizeParam.h"

#include "engine/engineui/DrawnTextTestSupport.h"
#include "engine/input/InputEvents.h"
#include "testing/FileText.h"

#include <OgreRenderWindow.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A level long enough for the tree to scroll, with a group of children far
// down. Its blocks are taller than a block's default size.
std::string longLevel() {
  std::string game = "<Quillmoor3D name=\"long\"><Level name=\"A\"><Cube name=\"box\"/>";
  for (int i = 0; i < 60; ++i) {
    game += "<Cube name=\"c" + std::to_string(i) + "\" x=\"" + std::to_string(i * 5) + "\" y=\"0\" z=\"0\"/>";
  }
  game += "<Group name=\"toys\"><Cube name=\"t0\"/><Cube name=\"t1\"/></Group>";
  for (int i = 60; i < 70; ++i) game += "<Cube name=\"c" + std::to_string(i) + "\"/>";
  return game + "</Level></Quillmoor3D>";
}

class BlockTreeViewGlTest : public EditorChromeGlTest, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  std::string startupGame() const override { return game.empty() ? longLevel() : game; }
  int windowWidth() const override { return GetParam().width; }
  int windowHeight() const override { return GetParam().height; }

  // The tree's scrolling region, drawn last frame.
  static ImGuiWindow* treeRegion() {
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      const std::string name = window->Name;
      if (window->WasActive && name.rfind("Workflow/WorkflowBlocks_", 0) == 0 && name.find("/Block") == std::string::npos) {
        return window;
      }
    }
    return nullptr;
  }
  // The block the recorder saw last frame under `label`.
  const ZrvImguiUiTracker::ItemRecord* block(const std::string& label) {
    for (const auto& record : tracker.getRecords()) {
      if (record.label == label && record.lastSeenFrame == ImGui::GetFrameCount()) return &record;
    }
    return nullptr;
  }
  // Rolls the wheel over the tree, as a user scrolls, until the top of the
  // block `label` shows in the lower half of the region.
  bool scrollDownTo(const std::string& label) {
    ImGuiWindow* region = treeRegion();
    if (!region) return false;
    const ImVec2 over(region->InnerRect.GetCenter());
    editor->mouseMoved(motion(static_cast<int>(over.x), static_cast<int>(over.y)));
    return framesUntil([&] {
      const auto* record = block(label);
      if (record && record->rectMin.y > over.y && record->rectMin.y + 60.0f < region->InnerRect.Max.y) return true;
      editor->mouseWheelRolled(OgreBites::MouseWheelEvent{OgreBites::MOUSEWHEEL, -1});
      return false;
    });
  }
  // The tree has drawn `label` at the same place in two frames running.
  bool resting(const std::string& label) {
    float last = -1.0f;
    return framesUntil([&] {
      const auto* record = block(label);
      const float now = record ? record->rectMin.y : -1.0f;
      const bool same = record && now == last;
      last = now;
      return same;
    });
  }
  bool settled() { return !editor->reloading() && editor->getPlayStatus() == Stopped; }
  float treeScroll() {
    ImGuiWindow* region = treeRegion();
    return region ? region->Scroll.y : -1.0f;
  }

  // The game the editor starts with, when not the long level.
  std::string game;
};

// The sample game, whose comment is the widest text a block of it shows.
class SampleTreeGlTest : public BlockTreeViewGlTest {
 protected:
  void beforeStart() override { game = readFileText(std::filesystem::path(ZRV_SAMPLES_DIR) / "FirstGame.xml"); }
  std::pair<std::set<std::string>, std::string> lookThroughTree();
};

}  // namespace

TEST_P(BlockTreeViewGlTest, undoRedoPlayAndStopLeaveTheSelectedBlockWhereItWas) {
  ASSERT_TRUE(scrollDownTo("Cube c40")) << "the wheel did not bring the block into view";
  ASSERT_TRUE(resting("Cube c40"));
  const auto* before = block("Cube c40");
  userClickAt(ImVec2(before->rectMin.x + 20, before->rectMin.y + 10));
  ASSERT_TRUE(framesUntil([this] { return Block::selectedBlock && Block::selectedBlock->getXmlNode().attribute("name").value() == std::string("c40"); }));
  ASSERT_TRUE(resting("Cube c40"));
  const ImVec2 shownAt = block("Cube c40")->rectMin;
  const float scrolled = treeScroll();
  ASSERT_GT(scrolled, 1000.0f) << "the block is far down the tree";
  pugi::xml_node cube = element("c40");
  editor->store().setAttribute(cube, "x", "77");
  editor->store().flushHistory();

  const struct {
    const char* label;
    bool fromMenu;
    const char* x;
  } steps[] = {{"Undo", true, "200"}, {"Redo", true, "77"}, {"Play", false, "77"}, {"Stop", false, "77"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.label);
    if (step.fromMenu) {
      userClickLabel("Edit");
      userClickLabel(step.label);
    } else {
      userClickBar(step.label);
    }
    if (std::string(step.label) == "Play") {
      ASSERT_TRUE(framesUntil([this] { return editor->getPlayStatus() == Playing; }));
      EXPECT_TRUE(framesUntil([] { return !ImGui::FindWindowByName("Workflow")->Active; }))
          << "the tree is hidden while the game runs";
      continue;
    }
    ASSERT_TRUE(framesUntil([&] { return settled() && element("c40").attribute("x").value() == std::string(step.x); }));
    ASSERT_TRUE(resting("Cube c40")) << "the block is no longer in view";
    const auto* after = block("Cube c40");
    EXPECT_NEAR(after->rectMin.x, shownAt.x, 1.0f);
    EXPECT_NEAR(after->rectMin.y, shownAt.y, 1.0f) << "the tree moved under the user";
    EXPECT_NEAR(treeScroll(), scrolled, 1.0f);
  }
}

TEST_P(BlockTreeViewGlTest, collapsingAGroupFarDownLeavesItUnderThePointer) {
  ASSERT_TRUE(scrollDownTo("Group toys"));
  ASSERT_TRUE(resting("Group toys"));
  const ImVec2 shownAt = block("Group toys")->rectMin;
  // Selected first: the properties panel that a selection opens takes the
  // press of the click that opened it.
  userClickAt(ImVec2(shownAt.x + 20, shownAt.y + 10));
  ASSERT_TRUE(framesUntil([this] { return Block::selectedBlock && Block::selectedBlock->getName() == "Group"; }));
  // The group's own button, in its frame's top right corner.
  ImVec2 press(-1, -1);
  for (const auto& record : tracker.getRecords()) {
    if (record.label == "collapseButton" && record.lastSeenFrame == ImGui::GetFrameCount() &&
        record.rectMin.y >= shownAt.y && record.rectMax.y <= shownAt.y + 40.0f) {
      press = ImVec2((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2);
    }
  }
  ASSERT_GE(press.x, 0.0f) << "the group shows no collapse button";
  userClickAt(press);
  ASSERT_TRUE(framesUntil([this] { return element("toys").attribute("isCollapse").value() == std::string("true"); }));
  ASSERT_TRUE(resting("Group toys"));
  EXPECT_NEAR(block("Group toys")->rectMin.y, shownAt.y, 1.0f) << "the blocks above it changed their heights";
  EXPECT_EQ(block("Cube t0"), nullptr) << "its children are hidden";
}

// Down the whole tree a wheel notch at a time, every block on screen looked
// at in each frame: it lies inside the region, which never scrolls
// sideways. Returns the blocks seen and the text the comment drew.
std::pair<std::set<std::string>, std::string> SampleTreeGlTest::lookThroughTree() {
  std::set<std::string> seen;
  std::string comment;
  ImGuiWindow* region = treeRegion();
  if (!region) {
    ADD_FAILURE() << "the tree is not drawn";
    return {};
  }
  const std::string blocksOf = std::string(region->Name) + "/Block";
  const ImVec2 over(region->InnerRect.GetCenter());
  editor->mouseMoved(motion(static_cast<int>(over.x), static_cast<int>(over.y)));
  for (int notch = 0; notch < 40; ++notch) {
    editor->mouseWheelRolled(OgreBites::MouseWheelEvent{OgreBites::MOUSEWHEEL, 1});
    frames(1);
  }
  float lastScroll = -1.0f;
  for (int frame = 0; frame < 400 && !HasFailure(); ++frame) {
    frames(1);
    region = treeRegion();
    if (!region) break;
    EXPECT_EQ(region->ScrollMax.x, 0.0f) << "the tree scrolls sideways";
    for (const auto& record : tracker.getRecords()) {
      const ImGuiWindow* window = ImGui::FindWindowByID(record.windowId);
      if (record.lastSeenFrame != ImGui::GetFrameCount() || record.label == "collapseButton" || !window ||
          std::string(window->Name).rfind(blocksOf, 0) != 0) {
        continue;
      }
      seen.insert(record.label);
      EXPECT_GE(record.rectMin.x, region->InnerClipRect.Min.x) << record.label;
      EXPECT_LE(record.rectMax.x, region->InnerClipRect.Max.x) << record.label;
      if (record.label == "Comment" && record.rectMin.y >= region->InnerClipRect.Min.y &&
          record.rectMax.y <= region->InnerClipRect.Max.y) {
        comment = drawnText(ImGui::FindWindowByID(record.windowId));
      }
    }
    const float scroll = region->Scroll.y;
    if (scroll >= region->ScrollMax.y && scroll == lastScroll) break;
    lastScroll = scroll;
    editor->mouseWheelRolled(OgreBites::MouseWheelEvent{OgreBites::MOUSEWHEEL, -1});
  }
  return {seen, comment};
}

TEST_P(SampleTreeGlTest, atTheDefaultWidthAndNarrowerEveryBlockLiesInsideThePanelWithItsTextsWhole) {
  const float width = static_cast<float>(GetParam().width);
  ASSERT_FLOAT_EQ(editor->allUI->workflow->getSize().x, Workflow::defaultWidth(width, 1.0f));
  for (const float narrower : {0.0f, 60.0f}) {
    SCOPED_TRACE(narrower == 0.0f ? "at the default width" : "60 px narrower");
    if (narrower > 0.0f) {
      // The panel's lower right grip, dragged to the left as a user does.
      const ImGuiWindow* panel = ImGui::FindWindowByName("Workflow");
      const int x = static_cast<int>(panel->Pos.x + panel->Size.x) - 4;
      const int y = static_cast<int>(panel->Pos.y + panel->Size.y) - 4;
      const float before = editor->allUI->workflow->getSize().x;
      editor->mouseMoved(motion(x, y));
      frames(1);
      editor->mousePressed(button(x, y, true));
      frames(1);
      editor->mouseMoved(motion(x - static_cast<int>(narrower), y));
      frames(2);
      editor->mouseReleased(button(x - static_cast<int>(narrower), y, false));
      ASSERT_TRUE(framesUntil([&] { return std::fabs(editor->allUI->workflow->getSize().x - (before - narrower)) <= 1.0f; }))
          << "the drag did not narrow the panel";
    }
    const auto [seen, comment] = lookThroughTree();
    for (const char* label : {"Level Start", "Comment", "Material floorGrey", "DirectionalLight sun", "PointLight lamp",
                              "Group toys", "Cube box", "Sphere ball", "Label title", "Var", "Loop", "Increment"}) {
      EXPECT_EQ(seen.count(label), 1u) << label << " was never on screen";
    }
    // Drawn glyph by glyph (spaces draw none), none left out past an edge.
    EXPECT_NE(comment.find("text=Alitfloor,aboxandaball,atitleandascore..."), std::string::npos) << comment;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, SampleTreeGlTest, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}),
                         screenSizeName);

INSTANTIATE_TEST_SUITE_P(Screens, BlockTreeViewGlTest, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}),
                         screenSizeName);
