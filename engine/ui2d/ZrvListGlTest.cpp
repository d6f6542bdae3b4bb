#include "engine/ui2d/ZrvList.h"

#include "engine/core/WindowedEngineFixture.h"
#include "engine/input/InputEvents.h"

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
    if (HasFatalFailure()) return;
    list = std::make_shared<ZrvList>();
    list->setX(100);
    list->setY(100);
    for (const char* item : {"C##sharp", "second", "third"}) list->setAddItem(item);
    engine->add2DObject(list.get(), nullptr);
    renderFrame();
  }
  // The middle of row `index` in window pixels.
  ImVec2 row(int index) {
    const float step = ImGui::GetTextLineHeightWithSpacing();
    const ZrvList::Rect& r = list->getRect();
    return {r.left + 20, r.top + 2 + step * static_cast<float>(index) + ImGui::GetTextLineHeight() / 2};
  }
  void click(ImVec2 at) {
    const int px = static_cast<int>(at.x);
    const int py = static_cast<int>(at.y);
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
  click(row(1));
  EXPECT_EQ(list->getSelectedIndex(), -1);
  engine->setRunning(true);
  click(row(1));
  EXPECT_EQ(list->getSelectedIndex(), 1);
  EXPECT_EQ(list->getSelectedItem(), "second");
}

TEST_F(ListGlTest, anItemWithHashesShowsInFull) {
  renderFrame();
  Ogre::RenderWindow& window = *engine->getWindow();
  Ogre::Image shot(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
  window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), shot.getPixelBox());
  const ZrvList::Rect& r = list->getRect();
  const float shown = ImGui::CalcTextSize("C##").x;
  const ImVec2 middle = row(0);
  int rightmost = -1;
  for (int y = static_cast<int>(middle.y) - 5; y <= static_cast<int>(middle.y) + 5; ++y) {
    for (int x = static_cast<int>(r.left); x < static_cast<int>(r.left + r.width) - 20; ++x) {
      const Ogre::ColourValue c = shot.getColourAt(x, y, 0);
      if (c.r + c.g + c.b > 1.2f) rightmost = std::max(rightmost, x);
    }
  }
  EXPECT_GT(rightmost, r.left + 2 + shown + 10);
}
