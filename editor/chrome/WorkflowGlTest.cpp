// The Workflow panel in the editor's UI tree on an engine at 1280 x 720 under
// Xvfb: where it sits, the engine's edit-mode inset, the blocks it adds,
// scrolling to a block, the search row and the panel's lifetime.
#include "editor/chrome/Workflow.h"

#include "editor/blocks/Block.h"
#include "editor/chrome/AllUI.h"
#include "editor/chrome/AllUIGlFixture.h"
#include "editor/chrome/BottomBar.h"
#include "editor/chrome/Tabs.h"
#include "editor/chrome/TopBar.h"
#include "editor/shell/EditorSettings.h"
#include "engine/app/Common.h"
#include "engine/core/HostEngineFixture.h"
#include "engine/input/ZrvInputStep.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/AuthenticationFlowManager.h"
#include "engine/script/binding/LuaState.h"
#include "engine/ui2d/ZrvLabel.h"
#include "utils/account/AuthenticationManager.h"

#include <OgreImage.h>
#include <OgreOverlayManager.h>
#include <OgreRenderWindow.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Fixture for the panel's tests. The helpers read what the last drawn frame left behind, that is
// ImGui's window list and the tracker's records, so a test has to run frames after a change before
// it asks them about it.
class WorkflowGlTest : public AllUIGlTest {
 protected:
  Workflow& workflow() { return *ui->workflow; }
  // Null until a window of this name has been begun once. ImGui keeps the window after it is no
  // longer drawn, so tests check `Active` and not the pointer to learn whether the panel is shown.
  static ImGuiWindow* panel() { return ImGui::FindWindowByName("Workflow"); }
  // The tree's scrolling region inside the panel.
  static ImGuiWindow* region() {
    // ImGui names a child window after its parent and its own name and adds an id as a suffix, so
    // an exact name can't be looked up; the prefix is compared instead.
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (std::string(window->Name).rfind("Workflow/WorkflowBlocks", 0) == 0) return window;
    }
    return nullptr;
  }
  // The panel begins 2 px above the lower edge of the tabs.
  float panelTop() const { return ui->topBar->getSize().y + ui->tabs->getSize().y - 2.0f; }
  // Loads `xml` into the store and the panel's tree; the store numbers the
  // elements.
  void load(const std::string& xml) {
    // A failed ASSERT in a helper leaves only the helper, so the calling test goes on after it.
    ASSERT_TRUE(store->updateSourceFile(xml));
    pugi::xml_node top = document();
    workflow().loadXml(top);
  }
  pugi::xml_node document() { return store->getMainSourceFile()->document_element(); }
  // An element without an id gives -1, so a missing number does not pass for a real one such as 0.
  static int idOf(pugi::xml_node node) { return node.attribute("id").as_int(-1); }
  bool recorded(const std::string& label) {
    for (const auto& record : tracker.getRecords()) {
      // The tracker still holds records of items drawn in earlier frames. Without the frame check
      // a button that has gone would count as shown.
      if (record.label == label && record.lastSeenFrame == ImGui::GetFrameCount()) return true;
    }
    return false;
  }
  // The search field, recorded without a label ("##WorkflowSearch").
  const ZrvImguiUiTracker::ItemRecord* searchField() {
    // The result points into the tracker's own records, so a test that compares two moments copies
    // the record before it runs more frames.
    for (const auto& found : tracker.getRecords()) {
      if (found.windowId == panel()->ID && found.label.empty() && found.lastSeenFrame == ImGui::GetFrameCount()) {
        return &found;
      }
    }
    return nullptr;
  }
  ZrvImguiUiTracker::ItemRecord record(const std::string& label) {
    for (const auto& found : tracker.getRecords()) {
      if (found.label == label && found.lastSeenFrame == ImGui::GetFrameCount()) return found;
    }
    // A label not drawn this frame gives a default record, not a failure; a click worked out from
    // it would miss the item.
    return {};
  }
  // A document of `count` Set commands, tall enough to scroll.
  static std::string manySets(int count, const std::string& inner = "") {
    std::string xml = "<Quillmoor3D>";
    // The names run from v0 to v(count - 1), and `inner` comes after them all. With a count of 40
    // it lies below 40 blocks, outside the region's first view.
    for (int i = 0; i < count; ++i) xml += "<Set name=\"v" + std::to_string(i) + "\"/>";
    return xml + inner + "</Quillmoor3D>";
  }

  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
};

}  // namespace

TEST_F(WorkflowGlTest, atRatioOneThePanelSitsRightOfThePaletteBelowTheTabsAnd384Wide) {
  ASSERT_NE(panel(), nullptr);
  EXPECT_EQ(Block::workflow, ui->workflow) << "the root set the block tree's workflow";
  EXPECT_EQ(BaseUI::getElementByName("workflow"), ui->workflow.get());
  EXPECT_FLOAT_EQ(panel()->Pos.x, 150.0f) << "right of the palette";
  EXPECT_FLOAT_EQ(panel()->Pos.y, panelTop());
  EXPECT_FLOAT_EQ(panel()->Size.x, 384.0f);
  EXPECT_FLOAT_EQ(panel()->Size.y, 720.0f - panelTop());
  EXPECT_FLOAT_EQ(workflow().getSize().x, 384.0f);
  // The bar gets what the two left panels leave over: 1280 - 150 - 384 = 746.
  EXPECT_FLOAT_EQ(ui->bottomBar->getSize().x, 1280.0f - 150.0f - 384.0f) << "the bar starts right of the panel";
  struct Case {
    float width, scale, expected;
  };
  // 0.3 of 1280 is 384, under the cap of 450. 0.3 of 1600 is 480, which the cap cuts to 450 at
  // scale 1 but not at scale 2, where it is 900. 0.3 of 4000 is 1200, cut to 900.
  for (const Case& c : {Case{1280, 1, 384}, Case{1600, 1, 450}, Case{1600, 2, 480}, Case{4000, 2, 900}}) {
    EXPECT_FLOAT_EQ(Workflow::defaultWidth(c.width, c.scale), c.expected) << c.width << " at " << c.scale;
  }
}

// The scale is 0.8 times the ratio: 0.8 at ratio 1 and 1.6 at ratio 2, read after a frame has been
// drawn at the new ratio.
TEST_F(WorkflowGlTest, theDpiScaleIsFourFifthsOfThePixelRatio) {
  EXPECT_FLOAT_EQ(workflow().getCurrentDpiScale(), 0.8f);
  setRatio(2.0f);
  frames(1);
  EXPECT_FLOAT_EQ(workflow().getCurrentDpiScale(), 1.6f);
}

TEST_F(WorkflowGlTest, aWidthTheUserDraggedIsKeptByLaterDraws) {
  const float bottom = panel()->Pos.y + panel()->Size.y;
  std::string error;
  // The window's lower-right resize grip, held at the end until ImGui has
  // seen the last move: a slow frame would take the release with it.
  const int y = static_cast<int>(bottom) - 4;
  // The panel's right edge is at 150 + 384 = 534, so 531 is 3 px inside it. The pull ends 100 px
  // further right, and the checks below ask only for more than 50 px of growth, which leaves room
  // for moves ImGui merges or sees late.
  ZrvInputStep start{0, 150 + 381, y};
  start.seconds = 0.05f;
  ZrvInputStep press{1, 150 + 381, y};
  ZrvInputStep pull{0, 150 + 481, y};
  pull.seconds = 0.2f;
  ZrvInputStep hold{6};
  hold.seconds = 0.1f;
  ZrvInputStep release{2, 150 + 481, y};
  ASSERT_TRUE(engine->queueSyntheticSequence({start, press, pull, hold, release}, error)) << error;
  playQueued();
  EXPECT_TRUE(framesUntil([this] { return workflow().getSize().x > 384.0f + 50.0f; })) << "the panel takes the drag";
  const float dragged = workflow().getSize().x;
  EXPECT_GT(dragged, 384.0f + 50.0f);
  // The default width may be applied only when the panel is first sized. If each draw forced it,
  // these frames would bring the panel back to 384.
  frames(5);
  EXPECT_FLOAT_EQ(workflow().getSize().x, dragged);
  EXPECT_FLOAT_EQ(panel()->Size.x, dragged);
  EXPECT_FLOAT_EQ(panel()->Size.y, 720.0f - panelTop()) << "the height stays forced";
}

TEST_F(WorkflowGlTest, onAVeryShortWindowOnlyThePositionIsSet) {
  // A top bar and tabs that leave 100 px or less: the panel is placed, its
  // size left alone.
  engine->getWindow()->resize(1280, 180);
  // A size the panel would not choose itself, so finding it unchanged after the draws shows that
  // they left it alone.
  ImGui::SetWindowSize("Workflow", ImVec2(300, 77));
  frames(3);
  // Makes sure the short-window case is really reached: with 180 px of height, the panel's top
  // must be at 80 or lower.
  ASSERT_LE(180.0f - panelTop(), 100.0f);
  EXPECT_FLOAT_EQ(panel()->Pos.y, panelTop());
  EXPECT_FLOAT_EQ(panel()->Size.x, 300.0f);
  EXPECT_FLOAT_EQ(panel()->Size.y, 77.0f);
  engine->getWindow()->resize(1280, 720);
}

TEST_F(WorkflowGlTest, nothingIsDrawnWhileTheGameRunsNorInTheMobileLayout) {
  // Shows that the tab's label is recorded while the panel is drawn. Without this the later "not
  // recorded" check would also pass for a misspelled label.
  ASSERT_TRUE(recorded("Workflow"));
  engine->setRunning(true);
  frames(2);
  EXPECT_FALSE(panel()->Active) << "playing";
  EXPECT_FALSE(recorded("Workflow"));
  // The game is stopped before the mobile flag is set, so the second check depends on the flag
  // alone.
  engine->setRunning(false);
  engine->mobile = true;
  frames(2);
  EXPECT_FALSE(panel()->Active) << "mobile";
  engine->mobile = false;
  frames(2);
  EXPECT_TRUE(panel()->Active);
}

TEST_F(WorkflowGlTest, anEditModeFrameInsetsTheCanvasRightOfThePanelAndBelowTheTabs) {
  auto label = std::make_shared<ZrvLabel>();
  label->setTextString("HHH");
  // The font size is taken as a Lua value, so the number comes from the result of a small Lua
  // chunk; `at(0)` throws if the chunk returned nothing.
  label->setFontSize(LuaState::run(engine->getLua(), "return 60").values.at(0));
  label->setColor("#FF0000");
  // The engine is handed a raw pointer here; the local shared_ptr keeps the label alive through
  // the frames and the screenshot.
  engine->add2DObject(label.get(), nullptr);
  frames(3);
  const Zorvane3DEngine::ViewInsets insets = engine->getViewInsets();
  EXPECT_FLOAT_EQ(insets.left, 150.0f + 384.0f) << "the palette and the panel";
  EXPECT_FLOAT_EQ(insets.top, panelTop());
  // The play inset counts the full height of both bars, 2 px more than `insets.top`.
  EXPECT_FLOAT_EQ(insets.playTop, ui->topBar->getSize().y + ui->tabs->getSize().y) << "the root's own pair";

  Ogre::RenderWindow& window = *engine->getWindow();
  Ogre::Image shot(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
  window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), shot.getPixelBox());
  // Starts beyond any pixel column. If no red pixel is found the value stays 100000, which passes
  // the lower bound but fails the upper one, so a label that is not drawn fails the test.
  int redLeft = 100000;
  for (int y = 0; y < 720; ++y) {
    for (int x = 0; x < 1280; ++x) {
      const Ogre::ColourValue c = shot.getColourAt(x, y, 0);
      // The loose limits also accept glyph edges that are blended with the background.
      if (c.r > 0.6f && c.g < 0.3f && c.b < 0.3f) redLeft = std::min(redLeft, x);
    }
  }
  EXPECT_GE(redLeft, 150 + 384) << "the label at canvas (0, 0) is drawn right of the panel";
  EXPECT_LT(redLeft, 150 + 480) << "and near its edge";
}

TEST_F(WorkflowGlTest, theInsertionIndexFollowsTheAfterNodeAndDefaultsToTheEnd) {
  load("<Quillmoor3D><Level><Set name=\"a\"/><Set name=\"b\"/><Set name=\"c\"/><Set name=\"d\"/>"
       "<Set name=\"e\"/></Level></Quillmoor3D>");
  const pugi::xml_node level = document().child("Level");
  const auto levelBlock = workflow().getBlockById(idOf(level));
  ASSERT_TRUE(levelBlock);
  std::vector<pugi::xml_node> sets;
  for (pugi::xml_node set : level.children("Set")) sets.push_back(set);
  // Nodes of a separate document, so neither of them can be a child of the level.
  pugi::xml_document loose;
  pugi::xml_node noId = loose.append_child("Set");
  pugi::xml_node unknown = loose.append_child("Set");
  unknown.append_attribute("id") = 999999;
  struct Case {
    const char* what;
    std::shared_ptr<Block> parent;
    pugi::xml_node after;
    int expected;
  };
  // The third Set has index 2, so a block after it goes to index 3. When the after-node leads to
  // no child, the result is 5, the number of children, which means the end. Without a parent the
  // index is 0.
  for (const Case& c : {Case{"after the third", levelBlock, sets[2], 3}, Case{"after the first", levelBlock, sets[0], 1},
                        Case{"empty after-node", levelBlock, pugi::xml_node(), 5},
                        Case{"after-node without id", levelBlock, noId, 5},
                        Case{"after-node of no child", levelBlock, unknown, 5},
                        Case{"no parent block", nullptr, sets[2], 0}}) {
    EXPECT_EQ(workflow().getInsertionIndex(c.parent, c.after), c.expected) << c.what;
  }
}

TEST_F(WorkflowGlTest, addBlockPlacesTheSubtreeInDocumentOrderUnderItsParentOrTheRoot) {
  load("<Quillmoor3D><Level><Set name=\"a\"/><Set name=\"b\"/></Level></Quillmoor3D>");
  pugi::xml_node level = document().child("Level");
  const int before = Block::getLiveBlockCount();
  const auto levelBlock = workflow().getBlockById(idOf(level));
  const auto firstSet = levelBlock->getChilds()[0];

  // A three-level subtree after the first Set.
  pugi::xml_node ifNode = level.insert_child_after("If", level.first_child());
  // These nodes go straight into the document and not through the store, which would number them,
  // so the test gives the ids itself. They must be set before addBlock for getBlockById to find
  // the blocks.
  ifNode.append_attribute("id") = 9001;
  pugi::xml_node loop = ifNode.append_child("Loop");
  loop.append_attribute("id") = 9002;
  pugi::xml_node inner = loop.append_child("Set");
  inner.append_attribute("id") = 9003;
  pugi::xml_node second = ifNode.append_child("Comment");
  second.append_attribute("id") = 9004;
  workflow().addBlock(ifNode, level, level.first_child());
  // The four are If, Loop, the inner Set and Comment. A rebuild could leave the same count, so the
  // next check also compares the identity of an old block.
  EXPECT_EQ(Block::getLiveBlockCount(), before + 4) << "only the new node's blocks, no rebuild";
  EXPECT_EQ(levelBlock->getChilds()[0], firstSet) << "the old blocks stay";
  const auto ifBlock = levelBlock->getChilds()[1];
  ASSERT_EQ(ifBlock, workflow().getBlockById(9001));
  ASSERT_EQ(ifBlock->getChilds().size(), 2u);
  EXPECT_EQ(ifBlock->getChilds()[0]->getName(), "Loop");
  EXPECT_EQ(ifBlock->getChilds()[1]->getName(), "Comment");
  ASSERT_EQ(ifBlock->getChilds()[0]->getChilds().size(), 1u);
  EXPECT_EQ(ifBlock->getChilds()[0]->getChilds()[0], workflow().getBlockById(9003));
  EXPECT_EQ(workflow().getBlockById(9003)->getParent(), workflow().getBlockById(9002));

  // A parent node without an id: the new block goes under the root block.
  pugi::xml_node top = document();
  pugi::xml_document loose;
  pugi::xml_node looseParent = loose.append_child("Group");
  pugi::xml_node orphan = top.append_child("Set");
  orphan.append_attribute("id") = 9005;
  // The parent has no id and the after-node is empty, so both fallbacks apply at once: under the
  // root block, and at its end.
  workflow().addBlock(orphan, looseParent, pugi::xml_node());
  EXPECT_EQ(workflow().getBlockById(9005)->getParent(), workflow().getRootBlock());
  EXPECT_EQ(workflow().getRootBlock()->getChilds().back(), workflow().getBlockById(9005));
  // Nor does a parent whose id names no block.
  looseParent.append_attribute("id") = 777777;
  pugi::xml_node another = top.append_child("Set");
  another.append_attribute("id") = 9006;
  workflow().addBlock(another, looseParent, pugi::xml_node());
  EXPECT_EQ(workflow().getBlockById(9006)->getParent(), workflow().getRootBlock());
  // Brought into view (the blocks with their pictures reach below the panel).
  workflow().scrollToBlock(workflow().getBlockById(9003));
  // A request also ends when it expires after 30 frames, so its end alone proves nothing; the
  // block has to be drawn as well.
  ASSERT_TRUE(framesUntil([this] {
    return !workflow().hasScrollRequest() && workflow().getBlockById(9003)->wasDrawnThisFrame();
  })) << "the scroll request ends with the block drawn";
  EXPECT_TRUE(workflow().getBlockById(9003)->wasDrawnThisFrame()) << "drawn in the tree as it stands";
}

TEST_F(WorkflowGlTest, afterAReloadAnIdNamesTheNewTreesBlock) {
  load("<Quillmoor3D><Level><Set name=\"a\"/></Level></Quillmoor3D>");
  const int id = idOf(document().child("Level").child("Set"));
  const auto old = workflow().getBlockById(id);
  ASSERT_TRUE(old);
  pugi::xml_node top = document();
  // Calls loadXml directly instead of load(), so the store does not take in the text again and
  // `id` still names the same element.
  workflow().loadXml(top);
  const auto fresh = workflow().getBlockById(id);
  ASSERT_TRUE(fresh);
  // `old` still owns its block, so the new one can't have been given the same address and the
  // comparison is reliable.
  EXPECT_NE(fresh, old);
  EXPECT_EQ(fresh->getParent()->getParent(), workflow().getRootBlock());
}

TEST_F(WorkflowGlTest, aBlockInsideTwoCollapsedGroupsIsOpenedAndScrolledAQuarterBelowTheTop) {
  std::string sets;
  for (int i = 0; i < 40; ++i) sets += "<Set name=\"v" + std::to_string(i) + "\"/>";
  // The second run of 40 Sets leaves enough content below the deep block. Without it the region
  // could reach its scroll limit before the block is a quarter from the top.
  load("<Quillmoor3D><If isCollapse=\"true\"><Loop isCollapse=\"true\">" + sets +
       "<Set name=\"deep\"/></Loop></If>" + sets + "</Quillmoor3D>");
  frames(2);
  const auto deep = workflow().getBlockById(idOf(document().child("If").child("Loop").last_child()));
  ASSERT_TRUE(deep);
  ASSERT_TRUE(deep->getParent()->isCollapsed());
  ASSERT_EQ(region()->Scroll.y, 0.0f);
  workflow().scrollToBlock(deep);
  // The ancestors open inside the call itself, before any frame is drawn.
  EXPECT_FALSE(deep->getParent()->isCollapsed());
  EXPECT_FALSE(deep->getParent()->getParent()->isCollapsed());
  // The request needs the block laid out in two consecutive frames, so after these two the offset
  // is still 0; the scroll shows in the frames that follow.
  frames(2);
  EXPECT_EQ(region()->Scroll.y, 0.0f) << "laid out once is not enough";
  frames(3);
  EXPECT_FALSE(workflow().hasScrollRequest());
  ImGuiWindow* tree = region();
  EXPECT_GT(tree->Scroll.y, 0.0f);
  EXPECT_NEAR(deep->getScreenPos().y - tree->Pos.y, 0.25f * tree->Size.y, 1.0f)
      << "a quarter of the region below its top";
}

TEST_F(WorkflowGlTest, aBlockInACollapsedGroupBelowTheCanvasIsBroughtIntoTheVisibleBand) {
  // The group is only laid out, not drawn, so it lays out no children: it
  // is brought into view first, then its block.
  load(manySets(40, "<If isCollapse=\"true\"><Loop isCollapse=\"true\"><Set name=\"deep\"/></Loop></If>"));
  frames(2);
  const auto deep = workflow().getBlockById(idOf(document().child("If").child("Loop").child("Set")));
  ASSERT_TRUE(deep);
  workflow().scrollToBlock(deep);
  // More frames than in the test above, as the request first scrolls to the group and then has to
  // wait for the block inside it to be laid out. It stays well under the limit of 30.
  frames(12);
  EXPECT_FALSE(workflow().hasScrollRequest());
  ImGuiWindow* tree = region();
  EXPECT_GT(tree->Scroll.y, 0.0f);
  EXPECT_TRUE(deep->wasDrawnThisFrame());
  const float shown = deep->getScreenPos().y - tree->Pos.y;
  // Only the band is checked, 40 px in from either edge, and not the quarter: scrolling to the
  // group may already bring the block inside the band, and then it is not moved again.
  EXPECT_GE(shown, 40.0f);
  EXPECT_LE(shown, tree->Size.y - 40.0f);
}

TEST_F(WorkflowGlTest, aBlockInsideTheBandDoesNotScrollAndOneHiddenBySearchExpires) {
  load(manySets(40));
  frames(2);
  const auto& sets = workflow().getRootBlock()->getChilds();
  workflow().scrollToBlock(sets[2]);
  frames(5);
  EXPECT_FALSE(workflow().hasScrollRequest());
  EXPECT_EQ(region()->Scroll.y, 0.0f) << "already in view";

  workflow().setSearchText("v1");
  frames(2);
  // This is "v30", which does not contain "v1", so the filter keeps it out of the layout and the
  // request can never be met.
  const auto hidden = sets[30];
  ASSERT_FALSE(hidden->wasPlacedThisFrame());
  workflow().scrollToBlock(hidden);
  // 29 frames use up all but the last of the 30 the request may wait; one more drops it.
  frames(29);
  EXPECT_TRUE(workflow().hasScrollRequest()) << "still waiting";
  frames(1);
  EXPECT_FALSE(workflow().hasScrollRequest()) << "expired after 30 frames";
  frames(3);
  // An expired request must not scroll late.
  EXPECT_EQ(region()->Scroll.y, 0.0f);
}

TEST_F(WorkflowGlTest, afterADropTheScrollPositionStaysForTwoFrames) {
  load(manySets(60));
  frames(2);
  workflow().scrollToBlock(workflow().getRootBlock()->getChilds()[40]);
  frames(6);
  const float kept = region()->Scroll.y;
  // With an offset of 0 the last check would pass even if nothing were restored.
  ASSERT_GT(kept, 0.0f);
  // Calls the drop listeners directly, with no real drop, so only the panel's own reaction is
  // tested.
  Block::dragDropDelegate.notify(nullptr, nullptr);
  // The rebuild a drop causes lays the tree out anew, from the top.
  region()->Scroll.y = 0.0f;
  frames(2);
  EXPECT_FLOAT_EQ(region()->Scroll.y, kept);
}

TEST_F(WorkflowGlTest, theClearButtonShowsOnlyWithTextAndTheInputIsThen30Narrower) {
  frames(1);
  ASSERT_NE(searchField(), nullptr);
  // A copy, because the field is recorded anew in the frames that follow.
  const auto wide = *searchField();
  EXPECT_FALSE(recorded("X"));
  workflow().setSearchText("cube");
  frames(2);
  ASSERT_TRUE(recorded("X"));
  ASSERT_NE(searchField(), nullptr);
  const auto narrow = *searchField();
  EXPECT_FLOAT_EQ((wide.rectMax.x - wide.rectMin.x) - (narrow.rectMax.x - narrow.rectMin.x), 30.0f);
  // The filter is static in Block, so the panel has to pass its text on both when it is set and
  // when it is cleared.
  EXPECT_EQ(Block::searchFilter, "cube");
  agentClick(ImVec2((record("X").rectMin.x + record("X").rectMax.x) / 2, (record("X").rectMin.y + record("X").rectMax.y) / 2));
  EXPECT_TRUE(framesUntil([&] { return workflow().getSearchText().empty() && !recorded("X"); })) << "the search cleared";
  EXPECT_EQ(workflow().getSearchText(), "");
  EXPECT_EQ(Block::searchFilter, "");
  EXPECT_FALSE(recorded("X"));
}

TEST_F(WorkflowGlTest, theAiChangeFilterIsOfferedOnlyWhileABlockCarriesAMark) {
  load("<Quillmoor3D><Set name=\"a\"/></Quillmoor3D>");
  // Turned on by hand to show that the panel itself turns it off. Left on with no marked block, it
  // would hide blocks while offering no checkbox to bring them back.
  Block::showOnlyChanges = true;
  frames(2);
  EXPECT_FALSE(recorded("Show only AI changes"));
  EXPECT_FALSE(Block::showOnlyChanges) << "off while nothing is marked";
  load("<Quillmoor3D><Set name=\"a\" _aiChange=\"added\"/><Set name=\"b\"/></Quillmoor3D>");
  frames(2);
  ASSERT_TRUE(recorded("Show only AI changes"));
  const auto box = record("Show only AI changes");
  // 8 px from the left edge and at half the height, so the click lands on the box and not on the
  // label's text.
  agentClick(ImVec2(box.rectMin.x + 8, (box.rectMin.y + box.rectMax.y) / 2));
  EXPECT_TRUE(framesUntil([this] {
    // Waits for both, since the flag can change before the tree has been drawn with it.
    return Block::showOnlyChanges && !workflow().getRootBlock()->getChilds()[1]->wasDrawnThisFrame();
  })) << "the filter on";
  EXPECT_TRUE(Block::showOnlyChanges);
  EXPECT_FALSE(workflow().getRootBlock()->getChilds()[1]->wasDrawnThisFrame()) << "the unmarked block is hidden";
}

TEST_F(WorkflowGlTest, aTabSwitchRequestBringsTheWorkflowTabForward) {
  const auto assets = record("Asset Library");
  int drawnAssets = 0;
  workflow().setDrawAssetLibraryContent([&drawnAssets] { ++drawnAssets; });
  agentClick(ImVec2((assets.rectMin.x + assets.rectMax.x) / 2, (assets.rectMin.y + assets.rectMax.y) / 2));
  // The search row belongs to the Workflow tab, so its absence together with a run of the callback
  // shows which tab is in front.
  EXPECT_TRUE(framesUntil([&] { return drawnAssets > 0 && searchField() == nullptr; })) << "the asset library's tab";
  EXPECT_GT(drawnAssets, 0);
  EXPECT_EQ(searchField(), nullptr) << "the asset library's tab is in front";
  // This only leaves a request that the next draw takes up, so the result is awaited.
  workflow().switchToWorkflowTab();
  EXPECT_TRUE(framesUntil([this] { return searchField() != nullptr; })) << "the workflow's tab is in front";
}

TEST_F(WorkflowGlTest, tenPanelsMadeAndDestroyedLeaveNoListenerForALaterDrop) {
  // Counts are compared with this start value, because the fixture's own panel may be listening
  // too.
  const std::size_t listeners = Block::dragDropDelegate.size();
  for (int i = 0; i < 10; ++i) {
    auto made = std::make_shared<Workflow>("workflow" + std::to_string(i));
    made->init();
    // init() adds exactly one listener, and the panel is destroyed at the end of each pass, so the
    // count does not build up.
    EXPECT_EQ(Block::dragDropDelegate.size(), listeners + 1);
  }
  EXPECT_EQ(Block::dragDropDelegate.size(), listeners);
  // A listener left behind would be called here on a destroyed panel.
  Block::dragDropDelegate.notify(nullptr, nullptr);
  // The temporary is not owned by a shared_ptr, so no shared reference to it can be made.
  EXPECT_THROW(Workflow("loose").setWorkflowReference(), std::bad_weak_ptr);
}
