/*
 * Sends mouse events to a list drawn in a window and checks the selection, the pixels of a row and
 * the editor camera. The fixture adds a list of three items to the engine and renders once, so the
 * list has a rectangle before row() turns an index into window pixels. Input goes through the
 * engine's own handlers, with a frame rendered after each event so that ImGui can act on it.
 */
#include "engine/ui2d/ZrvList.h"

#include "engine/core/WindowedEngineFixture.h"
#include "engine/input/InputEvents.h"
#include "testing/FramesUntil.h"

#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <imgui.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class ListGlTest : public WindowedEngineTestOf<PlayableEngine> {
 protected:
  void SetUp() override {
    WindowedEngineTestOf::SetUp();
    // A fatal failure in the base set-up only leaves that function, so it has to be tested here
    // before the engine is used.
    if (HasFatalFailure()) return;
    list = std::make_shared<ZrvList>();
    list->setX(100);
    list->setY(100);
    for (const char* item : {"C##sharp", "second", "third"}) list->setAddItem(item);
    // The engine gets a plain pointer; the fixture's `list` keeps the object alive during the
    // test.
    engine->add2DObject(list.get(), nullptr);
    renderFrame();
  }
  // The middle of row `index` in window pixels.
  ImVec2 row(int index) {
    const float step = ImGui::GetTextLineHeightWithSpacing();
    const ZrvList::Rect& r = list->getRect();
    // The 2 is the window padding ZrvList::draw sets. The result holds only while the list is not
    // scrolled.
    return {r.left + 20, r.top + 2 + step * static_cast<float>(index) + ImGui::GetTextLineHeight() / 2};
  }
  void click(ImVec2 at) {
    const int px = static_cast<int>(at.x);
    const int py = static_cast<int>(at.y);
    // Hover, press and release each get a frame of their own; a selectable reports its click on
    // release over the row that was pressed.
    engine->mouseMoved(motion(px, py));
    renderFrame();
    engine->mousePressed(button(px, py, true));
    renderFrame();
    engine->mouseReleased(button(px, py, false));
    renderFrame();
  }
  std::shared_ptr<ZrvList> list;
};

}  // namespace

TEST_F(ListGlTest, aClickPicksARowOnlyWhileAGameRuns) {
  // No game runs yet, so the rows are disabled and the index keeps its initial -1.
  click(row(1));
  EXPECT_EQ(list->getSelectedIndex(), -1);
  engine->setRunning(true);
  click(row(1));
  // The selection may need further frames to arrive, so frames are rendered until it does, for at
  // most ten seconds.
  EXPECT_TRUE(Testing::framesUntil([this] { renderFrame(); }, [this] { return list->getSelectedIndex() == 1; },
                                   std::chrono::seconds(10)))
      << "the row's click";
  EXPECT_EQ(list->getSelectedIndex(), 1);
  EXPECT_EQ(list->getSelectedItem(), "second");
}

TEST_F(ListGlTest, anItemWithHashesShowsInFull) {
  renderFrame();
  Ogre::RenderWindow& window = *engine->getWindow();
  Ogre::Image shot(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
  window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), shot.getPixelBox());
  const ZrvList::Rect& r = list->getRect();
  // In an ImGui label, text after "##" is hidden, and that is what this row must not do.
  // CalcTextSize measures all three characters here, hashes included.
  const float shown = ImGui::CalcTextSize("C##").x;
  const ImVec2 middle = row(0);
  int rightmost = -1;
  for (int y = static_cast<int>(middle.y) - 5; y <= static_cast<int>(middle.y) + 5; ++y) {
    // The last 20 pixels are left out, so nothing at the window's right edge is taken for text.
    for (int x = static_cast<int>(r.left); x < static_cast<int>(r.left + r.width) - 20; ++x) {
      const Ogre::ColourValue c = shot.getColourAt(x, y, 0);
      if (c.r + c.g + c.b > 1.2f) rightmost = std::max(rightmost, x);
    }
  }
  // Light pixels more than 10 past the end of "C##" can only come from "sharp". If none were
  // found, rightmost is still -1 and this fails.
  EXPECT_GT(rightmost, r.left + 2 + shown + 10);
}

// A drag that starts over a game-screen window belongs to ImGui: the editor's
// fly camera, after ImGui in the input chain, does not turn; beside the
// window the same drag turns it.
TEST_F(ListGlTest, aDragOverTheListDoesNotTurnTheEditorCamera) {
  Ogre::SceneNode* node = engine->getCamNode();
  const auto dragFrom = [&](ImVec2 at) {
    // Each drag starts from the identity, so the two results do not depend on each other.
    node->resetOrientation();
    const int px = static_cast<int>(at.x);
    const int py = static_cast<int>(at.y);
    engine->mouseMoved(motion(px, py));
    renderFrame();
    engine->mousePressed(button(px, py, true, OgreBites::BUTTON_RIGHT));
    renderFrame();
    OgreBites::MouseMotionEvent step = motion(px + 100, py);
    // The relative motion is filled in to match the 100 pixels between the two positions.
    step.xrel = 100;
    engine->mouseMoved(step);
    renderFrame();
    engine->mouseReleased(button(px + 100, py, false, OgreBites::BUTTON_RIGHT));
    renderFrame();
    return node->getOrientation();
  };
  EXPECT_EQ(dragFrom(row(1)), Ogre::Quaternion::IDENTITY) << "over the list";
  const ZrvList::Rect& r = list->getRect();
  // The drag beside the list is the control: it shows that this gesture does turn the camera when
  // no window takes it.
  EXPECT_NE(dragFrom(ImVec2(r.left + r.width + 200, r.top + r.height + 200)), Ogre::Quaternion::IDENTITY) << "beside it";
}
