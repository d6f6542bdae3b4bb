// Pressing, dragging and dropping blocks with the mouse under Xvfb: what a
// press selects, when a hold becomes a drag, where a drop lands, what the
// schema forbids, the auto-scroll near the edges, and the cancels.
#include "editor/blocks/BlockGlTestFixture.h"

#include <OgreInput.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Feeds synthetic mouse and key events to the engine, runs frames, and checks the shared drag
// state of Block, the block tree, the document and, for the forbidden line, a drawn pixel. A test
// loads a small document first, because the points it clicks come from the positions the blocks
// got when drawn. dragTo() presses, holds and moves but leaves the left button down, so the test
// itself decides between a drop and a cancel.
constexpr const char* kLevel =
    "<Quillmoor3D><Level name=\"L\"><Group name=\"g\"><Cube name=\"inner\"/></Group>"
    "<Cube name=\"a\"/><Cube name=\"b\"/><Cube name=\"c\"/></Level></Quillmoor3D>";

class BlockDragGlTest : public BlockGlTest {
 protected:
  void SetUp() override {
    BlockGlTest::SetUp();
    // A fatal failure in the base SetUp() returns from that method alone, so it has to be asked
    // for here before the ImGui context is used.
    if (HasFatalFailure()) return;
    // The overlay's frame clock is the OGRE root's timer; a root made after
    // another one starts below the first's last reading, and that one frame
    // pushes ImGui's clock so far that seconds no longer add to it.
    ImGui::GetCurrentContext()->Time = 1.0;
  }
  void moveTo(ImVec2 at) {
    // One frame per event lets the blocks work out what is hovered before a press follows.
    engine->dispatchSyntheticMouseMove(static_cast<int>(at.x), static_cast<int>(at.y), 0, 0);
    frames(1);
  }
  void button(ImVec2 at, bool down, OgreBites::ButtonType which = OgreBites::BUTTON_LEFT) {
    engine->dispatchSyntheticMouseButton(static_cast<int>(at.x), static_cast<int>(at.y), which, down);
    frames(1);
  }
  // `seconds` of ImGui time pass, then a frame.
  void hold(double seconds) {
    // Moving ImGui's clock makes the hold rule see the time pass without the test waiting for it.
    ImGui::GetCurrentContext()->Time += seconds;
    frames(1);
  }
  // Presses `at`, holds until the drag starts and moves to `to`.
  void dragTo(ImVec2 at, ImVec2 to) {
    moveTo(at);
    button(at, true);
    // 0.3 s is past the 0.2 s a mouse press needs to become a drag.
    hold(0.3);
    // A failure here leaves dragTo() but not the calling test, which carries on with its next
    // line.
    ASSERT_TRUE(Block::dragBlock) << "the hold starts a drag";
    moveTo(ImVec2((at.x + to.x) / 2, (at.y + to.y) / 2));
    moveTo(to);
    frames(1);
  }
  static ImVec2 inside(const Block::Ptr& block, float dx, float dy) {
    return ImVec2(block->getScreenPos().x + dx, block->getScreenPos().y + dy);
  }
  // Reads the order from the XML, while blockNames() reads it from the block tree; comparing both
  // with one expected list shows that a drop changed the two alike.
  std::vector<std::string> childNames(const char* parent) {
    std::vector<std::string> names;
    for (pugi::xml_node child : store->getMainSourceFile()->document_element().select_node(parent).node().children()) {
      names.push_back(child.attribute("name").value());
    }
    return names;
  }
  std::vector<std::string> blockNames(const Block::Ptr& parent) {
    std::vector<std::string> names;
    for (const Block::Ptr& child : parent->getChilds()) names.push_back(attribute(child, "name"));
    return names;
  }
  std::string documentText() { return store->getMainSourceFileString(false, false); }
  static float workflowScroll() { return ImGui::FindWindowByName("Workflow")->Scroll.y; }

  void load(const char* xml) {
    loadDocument(xml);
    show();
    // The blocks need drawn frames before their screen positions and sizes can be used.
    frames(3);
  }
};

}  // namespace

TEST_F(BlockDragGlTest, aClickSelectsOnTheSameFrameAndAQuickReleaseLeavesNoDrag) {
  load(kLevel);
  // Level's children are g, a, b and c, so index 1 is a and index 3 is c.
  const Block::Ptr a = find("Level")->getChilds()[1];
  moveTo(inside(a, 20, 60));
  button(inside(a, 20, 60), true);
  EXPECT_EQ(Block::selectedBlock, a) << "selected on the press frame";
  EXPECT_FALSE(Block::dragBlock);
  button(inside(a, 20, 60), false);
  frames(2);
  EXPECT_FALSE(Block::dragBlock);
  EXPECT_FALSE(Block::pressedBlock);
  EXPECT_EQ(Block::selectedBlock, a);
}

TEST_F(BlockDragGlTest, holdingShowsTheFloatingCopyAndEscapeOrARightClickCancelsIt) {
  load(kLevel);
  const std::string before = documentText();
  const Block::Ptr a = find("Level")->getChilds()[1];
  const Block::Ptr c = find("Level")->getChilds()[3];
  struct Case {
    const char* cancel;
  };
  // The second round also shows that a new drag can start after the first cancel.
  for (const Case& each : {Case{"Escape"}, Case{"right click"}}) {
    dragTo(inside(a, 20, 60), inside(c, 20, 100));
    ASSERT_TRUE(Block::dragBlock) << each.cancel;
    EXPECT_TRUE(Block::dragBlock->isFloating());
    EXPECT_TRUE(Block::dragBlock->wasDrawnThisFrame()) << "the copy follows the mouse";
    if (std::string(each.cancel) == "Escape") {
      engine->dispatchSyntheticKey(OgreBites::SDLK_ESCAPE, 0, true);
      frames(1);
      engine->dispatchSyntheticKey(OgreBites::SDLK_ESCAPE, 0, false);
    } else {
      button(inside(c, 20, 100), true, OgreBites::BUTTON_RIGHT);
      button(inside(c, 20, 100), false, OgreBites::BUTTON_RIGHT);
    }
    frames(1);
    EXPECT_FALSE(Block::dragBlock) << each.cancel;
    // The left button is still down after the cancel. Its release must drop nothing, and holding
    // it must not have started another drag, which takes a new click.
    button(inside(c, 20, 100), false);
    frames(2);
    EXPECT_EQ(documentText(), before) << each.cancel;
    EXPECT_EQ(blockNames(find("Level")), (std::vector<std::string>{"g", "a", "b", "c"})) << each.cancel;
  }
}

TEST_F(BlockDragGlTest, theRootBlockCannotBePressedSelectedOrDragged) {
  load("<Quillmoor3D><Cube name=\"a\"/></Quillmoor3D>");
  const ImVec2 empty(30, 600);
  // findBlockAtPosition() gives null where no child of the root lies, which proves that the point
  // hits the root's empty space.
  ASSERT_FALSE(root->findBlockAtPosition(empty));
  moveTo(empty);
  button(empty, true);
  hold(0.3);
  EXPECT_FALSE(Block::pressedBlock);
  EXPECT_FALSE(Block::dragBlock);
  // The root has no parent, so detectDragBegin() turns the press down before it can select or
  // drag.
  EXPECT_NE(Block::selectedBlock, root);
  button(empty, false);
}

TEST_F(BlockDragGlTest, aDropIntoItsOwnDescendantShowsTheRedLineAndChangesNothing) {
  load(kLevel);
  const std::string before = documentText();
  const Block::Ptr group = find("Group");
  const Block::Ptr inner = find("Group")->getChilds()[0];
  // Grabbed at its top-left corner, the copy lies right of and below the
  // mouse, clear of the line's left end.
  const float lineY = inner->getScreenPos().y + inner->getSize().y * 0.5f;
  // The group is grabbed near its corner because inner covers its lower part. A card is at least
  // 120 high, so 40 below the middle is still over inner.
  dragTo(inside(group, 12, 12), ImVec2(inner->getScreenPos().x + inner->getSize().x - 20, lineY + 40));
  ASSERT_EQ(Block::dragTarget, inner);
  EXPECT_FALSE(inner->canDrop());
  // The line starts 10 px in from the card's left edge, so 20 px in lies on it. Being opaque, it
  // shows its exact colour whatever is behind it.
  const Ogre::ColourValue line = pixel(inner->getScreenPos().x + 20, lineY);
  EXPECT_EQ(static_cast<int>(line.r * 255 + 0.5f), 255);
  EXPECT_EQ(static_cast<int>(line.g * 255 + 0.5f), 0);
  EXPECT_EQ(static_cast<int>(line.b * 255 + 0.5f), 0);
  button(ImVec2(inner->getScreenPos().x + inner->getSize().x - 20, lineY + 40), false);
  frames(2);
  EXPECT_EQ(documentText(), before);
  EXPECT_EQ(group->getChilds().size(), 1u);
}

TEST_F(BlockDragGlTest, aDropLandsAtTheLineAndTheMovedElementKeepsItsBlockInTheIdMap) {
  load(kLevel);
  const Block::Ptr level = find("Level");
  // Left of the centred children the Level itself is the target.
  struct Case {
    const char* moved;
    int from;
    int over;  // the child whose top (or lower half) the mouse points at
    float intoChild;
    std::vector<std::string> order;
  };
  const std::vector<Case> cases = {
      {"c above the middle of the first child lands first", 3, 0, 10, {"c", "g", "a", "b"}},
      {"g moved down below the middle of b lands after b", 1, 3, 0.8f, {"c", "a", "b", "g"}},
  };
  for (const Case& each : cases) {
    const Block::Ptr moved = level->getChilds()[static_cast<std::size_t>(each.from)];
    const Block::Ptr over = level->getChilds()[static_cast<std::size_t>(each.over)];
    // A value above 1 is a distance in pixels, a smaller one a share of the child's height.
    const float y = each.intoChild > 1 ? over->getScreenPos().y + each.intoChild
                                       : over->getScreenPos().y + over->getSize().y * each.intoChild;
    const ImVec2 to(level->getScreenPos().x + 5, y);
    // The card's top strip: lower down lie its children.
    dragTo(inside(moved, 20, 12), to);
    ASSERT_EQ(Block::dragTarget, level) << each.moved;
    button(to, false);
    frames(3);
    EXPECT_EQ(childNames("Level"), each.order) << each.moved;
    EXPECT_EQ(blockNames(level), each.order) << each.moved;
    const Block::Ptr byId = Block::getBlockById(moved->getXmlId());
    // Pointer equality also shows that the move kept the same Block object instead of building a
    // new one.
    EXPECT_EQ(byId, moved) << each.moved << ": the id names the block in the tree, not a drag copy";
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->getParent(), level);
  }
}

TEST_F(BlockDragGlTest, theBottomMarginScrollsNinePixelsAFrameUpToTheEnd) {
  std::string xml = "<Quillmoor3D><Level name=\"L\">";
  // Twelve cards of at least 120 px each are far taller than the 720 px view, so there is
  // something to scroll.
  for (int i = 0; i < 12; ++i) xml += "<Cube name=\"c" + std::to_string(i) + "\"/>";
  load((xml + "</Level></Quillmoor3D>").c_str());
  holdScroll = false;
  const Block::Ptr first = find("Level")->getChilds()[0];
  // 25 px into the 50 px margin: (25 / 50) x 12 + 3.
  dragTo(inside(first, 20, 60), ImVec2(640, 720 - 25));
  // The mouse already rests in the margin here, so each frame that follows adds one full step.
  const float start = workflowScroll();
  frames(1);
  const float next = workflowScroll();
  frames(1);
  EXPECT_FLOAT_EQ(next - start, 9.0f);
  EXPECT_FLOAT_EQ(workflowScroll() - next, 9.0f);
  // At 9 px a frame this allows up to 1350 px, enough to reach the end and then push against it.
  frames(150);
  const ImGuiWindow* window = ImGui::FindWindowByName("Workflow");
  EXPECT_GT(window->ScrollMax.y, 0.0f);
  EXPECT_FLOAT_EQ(window->Scroll.y, window->ScrollMax.y) << "never past the end";
  button(ImVec2(640, 720 - 25), false);
}

TEST_F(BlockDragGlTest, theTopMarginScrollsOnlyAfterTheMouseEnteredItFromBelow) {
  std::string xml = "<Quillmoor3D><Level name=\"L\">";
  for (int i = 0; i < 12; ++i) xml += "<Cube name=\"c" + std::to_string(i) + "\"/>";
  load((xml + "</Level></Quillmoor3D>").c_str());
  scrollY = 300;
  frames(3);
  holdScroll = false;
  const ImVec2 inMargin(640, 30);
  // Which cube lies under the point depends on the scroll position, so it is looked up instead of
  // taken by index.
  const Block::Ptr grabbed = root->findBlockAtPosition(inMargin);
  ASSERT_TRUE(grabbed);
  ASSERT_NE(grabbed->getName(), "Level") << "a cube, not the Level's own card";
  // The whole path from y 30 to 25 stays above the margin's inner edge at 50, so it never enters
  // from below.
  dragTo(inMargin, ImVec2(640, 25));
  frames(3);
  EXPECT_FLOAT_EQ(workflowScroll(), 300.0f) << "the drag began in the margin";
  // At 200 the mouse is below the margin, so the next move crosses its edge upwards and switches
  // the scrolling on.
  moveTo(ImVec2(640, 200));
  moveTo(ImVec2(640, 25));
  const float start = workflowScroll();
  frames(1);
  // The mouse is 25 px into the margin: 25 / 50 x 12 + 3 = 9, this time upwards.
  EXPECT_FLOAT_EQ(start - workflowScroll(), 9.0f);
  button(ImVec2(640, 25), false);
}
