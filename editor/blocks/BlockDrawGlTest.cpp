// Blocks drawn under Xvfb: what a block shows, its collapse button, its
// frame's colours, and the tree narrowed by search and by AI changes.
#include "editor/blocks/BlockGlTestFixture.h"

#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Every channel must pass half, so a yellow border pixel such as (170, 149, 0) fails on blue.
bool light(const Ogre::ColourValue& c) { return c.r > 0.5f && c.g > 0.5f && c.b > 0.5f; }
// The frame's brightest pixel: a 0.8-alpha border, blurred with the fill,
// over the dark canvas reads about (170, 149, 0) when yellow.
bool yellow(const Ogre::ColourValue& c) { return c.r * 255 > 140 && c.g * 255 > 140 && c.b * 255 < 90; }

}  // namespace

TEST_F(BlockGlTest, aBlockShowsItsSoloNameOrItsValuesCutAfterFiftyBytes) {
  // The values straddle the limit: 50 bytes fits, 51 and 59 do not. The last two share their first
  // fifty bytes, so once cut they must come out equally wide.
  const std::string fifty(50, 'a');
  loadDocument("<Quillmoor3D><Level><Cube name=\"box\" isCollapse=\"false\" guid=\"g\"/>"
               "<Cube text=\"" + fifty + "\"/><Cube text=\"" + fifty + "b\"/><Cube text=\"" + fifty + "bcdefghij\"/>"
               "</Level></Quillmoor3D>");
  show();
  frames(3);
  const auto& cubes = find("Level")->getChilds();
  ASSERT_EQ(cubes.size(), 4u);
  EXPECT_TRUE(cubes[0]->wasDrawnThisFrame());
  EXPECT_EQ(cubes[0]->getSoloName(), "box");
  EXPECT_EQ(cubes[0]->getShownAttributeCount(), 0) << "id, guid, guidId and isCollapse never show";
  EXPECT_EQ(cubes[1]->getShownAttributeCount(), 1);
  const float whole = cubes[1]->getSize().x;
  const float cut = cubes[2]->getSize().x;
  EXPECT_GT(cut, whole) << "the 51-byte value shows 50 bytes and \"...\"";
  EXPECT_FLOAT_EQ(cubes[3]->getSize().x, cut) << "longer values show the same 50 bytes";
}

TEST_F(BlockGlTest, theCollapseButtonWritesIsCollapseAndHidesTheChildren) {
  loadDocument("<Quillmoor3D><Level><If><Set name=\"v\"/></If></Level></Quillmoor3D>");
  show();
  frames(3);
  const Block::Ptr ifBlock = find("If");
  const Block::Ptr set = find("Set");
  ASSERT_TRUE(set->wasDrawnThisFrame());
  // The Level's button comes first, the If's second.
  const auto button = tracker.findTarget("collapseButton", 0, false, false);
  ASSERT_TRUE(button.found);
  // The tracker's target above is the Level's button and only proves that such buttons are drawn,
  // so the If's is worked out from its frame: 16 px in from the right edge and 16 down. A block at
  // (100, 200) that is 240 wide is clicked at (324, 216).
  const ImVec2 ifButton(ifBlock->getScreenPos().x + ifBlock->getSize().x - 16, ifBlock->getScreenPos().y + 16);
  agentClick(ifButton);
  EXPECT_TRUE(framesUntil([&] { return ifBlock->isCollapsed() && !set->wasDrawnThisFrame(); })) << "collapsed";
  // The document is checked as well as the block, since the state has to be written to the element
  // to outlast the tree.
  EXPECT_EQ(attribute(ifBlock, "isCollapse"), "true");
  EXPECT_TRUE(ifBlock->isCollapsed());
  EXPECT_FALSE(set->wasDrawnThisFrame());
  // Collapsed, the block is narrower and centred anew.
  agentClick(ImVec2(ifBlock->getScreenPos().x + ifBlock->getSize().x - 16, ifBlock->getScreenPos().y + 16));
  EXPECT_TRUE(framesUntil([&] { return !ifBlock->isCollapsed() && set->wasDrawnThisFrame(); })) << "opened";
  EXPECT_EQ(attribute(ifBlock, "isCollapse"), "false");
  EXPECT_TRUE(set->wasDrawnThisFrame());
}

TEST_F(BlockGlTest, atAScaleBelowOneTheDefaultSizeStaysWhileTheButtonShrinks) {
  // The workflow is a static shared by all blocks, and it is set before the first draw so that the
  // layout already uses this scale.
  Block::workflow = std::make_shared<ScaledWorkflow>(0.8f);
  loadDocument("<Quillmoor3D><If><Set/></If></Quillmoor3D>");
  show();
  frames(3);
  // A size that followed the scale down would be 120 * 0.8 = 96, so 120 shows that the factor
  // stops at 1.
  EXPECT_FLOAT_EQ(Block::getDefaultSize().x, 120.0f);
  EXPECT_FLOAT_EQ(Block::getDefaultSize().y, 120.0f);
  EXPECT_FLOAT_EQ(find("Set")->getSize().x, 120.0f);
  EXPECT_FLOAT_EQ(find("Set")->getSize().y, 120.0f);
  const auto button = tracker.findTarget("collapseButton", 0, false, false);
  ASSERT_TRUE(button.found);
  // The bounds run left, top, right, bottom, so these differences are the width and the height.
  EXPECT_FLOAT_EQ(button.bounds[2] - button.bounds[0], 16.0f);
  EXPECT_FLOAT_EQ(button.bounds[3] - button.bounds[1], 16.0f);
  Block::workflow = std::make_shared<ScaledWorkflow>(2.0f);
  // No frame runs in between: the default size is worked out from the current workflow on each
  // call, here 120 * 2.
  EXPECT_FLOAT_EQ(Block::getDefaultSize().x, 240.0f) << "scaled only above 1";
}

TEST_F(BlockGlTest, aSetBlockIsRedWithALightFrameThatTurnsYellowOnceSelected) {
  loadDocument("<Quillmoor3D><Set name=\"v\"/></Quillmoor3D>");
  show();
  frames(3);
  const Block::Ptr set = find("Set");
  const ImVec2 at = set->getScreenPos();
  const ImVec2 size = set->getSize();
  // For a 120 px block this samples 60 px across and 90 px down. Channels are compared with each
  // other, not with an exact colour, so shading does not matter.
  const Ogre::ColourValue middle = pixel(at.x + size.x / 2, at.y + size.y * 0.75f);
  EXPECT_GT(middle.r, middle.g + 0.2f) << "red-dominant";
  EXPECT_GT(middle.r, middle.b + 0.2f);
  // Two pixels inside the left edge, at half height, lies on the frame and not on the fill.
  const float edgeX = at.x + 2;
  const float edgeY = at.y + size.y / 2;
  const Ogre::ColourValue before = pixel(edgeX, edgeY);
  EXPECT_TRUE(light(before)) << before;
  set->selectBlock();
  frames(1);
  EXPECT_EQ(set->getBorderVariant(), 1);
  frames(1);
  const Ogre::ColourValue after = pixel(edgeX, edgeY);

  EXPECT_TRUE(yellow(after)) << after;
}

TEST_F(BlockGlTest, aiMarkedBlocksGetGreenOrOrangeFrames) {
  // The three cubes cover both marks and the unmarked case, which map to variants 2, 3 and 0;
  // variant 1 is the selected frame.
  loadDocument("<Quillmoor3D><Cube _aiChange=\"added\"/><Cube _aiChange=\"updated\"/><Cube/></Quillmoor3D>");
  show();
  frames(3);
  const auto& cubes = root->getChilds();
  EXPECT_TRUE(Block::hasAiChanges);
  EXPECT_EQ(cubes[0]->getBorderVariant(), 2);
  EXPECT_EQ(cubes[1]->getBorderVariant(), 3);
  EXPECT_EQ(cubes[2]->getBorderVariant(), 0);
  const Ogre::ColourValue green = pixel(cubes[0]->getScreenPos().x + 2, cubes[0]->getScreenPos().y + 60);
  EXPECT_GT(green.g, green.r) << green;
  const Ogre::ColourValue orange = pixel(cubes[1]->getScreenPos().x + 2, cubes[1]->getScreenPos().y + 60);
  EXPECT_GT(orange.r, orange.b + 0.3f) << orange;
  // The flag is read while drawing, so frames must run before the drawn state of the cubes
  // reflects it.
  Block::showOnlyChanges = true;
  frames(2);
  EXPECT_TRUE(cubes[0]->wasDrawnThisFrame());
  EXPECT_TRUE(cubes[1]->wasDrawnThisFrame());
  EXPECT_FALSE(cubes[2]->wasDrawnThisFrame());
}

TEST_F(BlockGlTest, aSearchOpensCollapsedAncestorsOfMatchesAndHidesTheRest) {
  loadDocument("<Quillmoor3D><Level isCollapse=\"true\"><Group><Cube name=\"crate\"/></Group><Set name=\"v\"/></Level>"
               "<Level name=\"other\"><Set name=\"w\"/></Level></Quillmoor3D>");
  show();
  frames(2);
  const Block::Ptr cube = find("Cube");
  EXPECT_FALSE(cube->wasDrawnThisFrame()) << "collapsed";
  // The filter is upper case and the name lower case, so this also checks that case is ignored.
  // The match lies two levels down, under a collapsed Level and a Group that do not match
  // themselves.
  Block::searchFilter = "CRATE";
  frames(2);
  EXPECT_TRUE(cube->wasDrawnThisFrame());
  EXPECT_FALSE(find("Set")->wasDrawnThisFrame()) << "a sibling that does not match";
  EXPECT_FALSE(root->getChilds()[1]->wasDrawnThisFrame());
  // This matches the element name, as the second Level is named "other". Its Set does not contain
  // the text and is drawn only because its parent matches.
  Block::searchFilter = "level";
  frames(2);
  EXPECT_TRUE(root->getChilds()[1]->getChilds()[0]->wasDrawnThisFrame()) << "below a match all is shown";
}

TEST_F(BlockGlTest, blocksOutsideTheCanvasOnlyHoldTheirPlaceUntilScrolledIntoView) {
  std::string xml = "<Quillmoor3D>";
  // At the default height of 120 px, thirty blocks need at least 3600 px, far more than the 720 px
  // view.
  for (int i = 0; i < 30; ++i) xml += "<Set name=\"v" + std::to_string(i) + "\"/>";
  loadDocument(xml + "</Quillmoor3D>");
  show();
  frames(3);
  const auto& sets = root->getChilds();
  EXPECT_TRUE(sets.front()->wasDrawnThisFrame());
  EXPECT_FALSE(sets.back()->wasDrawnThisFrame());
  // The position is valid although the block was not drawn, which is what lets the test scroll to
  // it.
  const float top = sets.back()->getScreenPos().y;
  EXPECT_GT(top, 720.0f) << "its place is kept below the others";
  scrollY = top - 300.0f;
  frames(3);
  EXPECT_TRUE(sets.back()->wasDrawnThisFrame());
  EXPECT_FALSE(sets.front()->wasDrawnThisFrame());
  EXPECT_EQ(sets.back()->getSoloName(), "v29");
}

TEST_F(BlockGlTest, eachBlockOnScreenIsRecordedUnderItsCaptionAndNameAtItsFrame) {
  std::string xml = "<Quillmoor3D><Level name=\"Start\"><Comment text=\"hello\"/><Cube name=\"box\" x=\"4\"/>";
  for (int i = 0; i < 30; ++i) xml += "<Set name=\"v" + std::to_string(i) + "\"/>";
  loadDocument(xml + "</Level></Quillmoor3D>");
  show();
  frames(3);
  // Records outlive the frame that made them, so one counts only if it was seen in the current
  // frame. Without that check a block that had left the view would still be found.
  const auto recorded = [this](const std::string& label) -> const ZrvImguiUiTracker::ItemRecord* {
    for (const auto& record : tracker.getRecords()) {
      if (record.label == label && record.lastSeenFrame == ImGui::GetFrameCount()) return &record;
    }
    return nullptr;
  };
  const auto& children = find("Level")->getChilds();
  // A label is the caption, then a space and the name if there is one. The Comment has only a
  // text, which stays out of its label.
  const struct {
    const char* label;
    Block::Ptr block;
  } cases[] = {{"Level Start", find("Level")}, {"Comment", children[0]}, {"Cube box", children[1]},
               {"Set v0", children[2]}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto* record = recorded(c.label);
    // This stops the test before the null record would be read below.
    ASSERT_NE(record, nullptr);
    EXPECT_FLOAT_EQ(record->rectMin.x, c.block->getScreenPos().x);
    EXPECT_FLOAT_EQ(record->rectMin.y, c.block->getScreenPos().y);
    EXPECT_FLOAT_EQ(record->rectMax.x, c.block->getScreenPos().x + c.block->getSize().x);
    EXPECT_FLOAT_EQ(record->rectMax.y, c.block->getScreenPos().y + c.block->getSize().y);
  }
  EXPECT_EQ(recorded("Set v29"), nullptr) << "a block out of view is not drawn, so not seen";
  EXPECT_EQ(recorded("mainBlock"), nullptr) << "the root shows nothing of its own";
}
