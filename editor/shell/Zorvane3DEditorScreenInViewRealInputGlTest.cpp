// The game's 2D screen in the edit view, in windows of 1600 x 900, 1280 x
// 720 and 1152 x 648 under real X input: every screen object whose box lies
// in the 1280 x 720 screen, at its corners and along its bottom, is drawn
// in the part of the view that the panels and bars leave free, and an
// object dragged with the 2D gizmo is saved, and then played, where it was
// dropped.
#include "editor/shell/SampleGameRealInputFixture.h"

#include "engine/ui2d/ZrvBase2D.h"
#include "engine/ui2d/ZrvGizmo2D.h"
#include "engine/ui2d/ZrvJoystick.h"
#include "engine/ui2d/ZrvSprite.h"

#include <OgreImage.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

const char* const kScreenGame = R"(<Quillmoor3D name="screen">
  <Level name="A">
    <Cube name="box" x="0" y="0" z="0"/>
    <Rectangle name="topLeft" x="0" y="0" rectWidth="60" rectHeight="60" color="0xFF0000"/>
    <Rectangle name="topRight" x="1220" y="0" rectWidth="60" rectHeight="60" color="0x00FF00"/>
    <Rectangle name="bottomLeft" x="0" y="660" rectWidth="60" rectHeight="60" color="0x0000FF"/>
    <Rectangle name="bottomRight" x="1220" y="660" rectWidth="60" rectHeight="60" color="0xFF00FF"/>
    <Rectangle name="mover" x="300" y="200" rectWidth="80" rectHeight="80" color="0xFFFF00"/>
    <Button name="go" x="600" y="620" label="Go"/>
    <Joystick name="stick" x="80" y="440"/>
    <RoundButton name="jump" x="1180" y="600" key="Space"/>
  </Level>
</Quillmoor3D>)";

const char* const kObjects[] = {"topLeft", "topRight", "bottomLeft", "bottomRight", "mover", "go", "stick", "jump"};

struct Rgb {
  float r, g, b;
};

bool near(const Ogre::ColourValue& c, Rgb want) {
  return std::fabs(c.r - want.r) < 0.1f && std::fabs(c.g - want.g) < 0.1f && std::fabs(c.b - want.b) < 0.1f;
}

// Black off the image: an object drawn past the window's edge is not seen.
Ogre::ColourValue colourAt(const Ogre::Image& image, float x, float y) {
  if (x < 0.0f || y < 0.0f || x >= static_cast<float>(image.getWidth()) || y >= static_cast<float>(image.getHeight())) {
    return Ogre::ColourValue::Black;
  }
  return image.getColourAt(static_cast<std::size_t>(x), static_cast<std::size_t>(y), 0);
}

float apart(const Ogre::ColourValue& a, const Ogre::ColourValue& b) {
  return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

class ScreenInViewGlTest : public RealInputEditorGlTest {
 protected:
  std::string startupGame() const override { return kScreenGame; }
  bool gameShown() override {
    for (const char* name : kObjects) {
      if (!editor->get2DObjectByName(name)) return false;
    }
    return true;
  }
  ZrvBase2D& object(const char* name) { return *editor->get2DObjectByName(name); }
  // Where the object was last drawn; a joystick keeps no bounds of its
  // own, its base is the disc it draws.
  ImRect boundsOf(const char* name) {
    ImRect bounds;
    if (const auto* stick = dynamic_cast<const ZrvJoystick*>(&object(name))) {
      const ImVec2 size = stick->getBaseSprite()->size;
      return ImRect(stick->getBasePos(), ImVec2(stick->getBasePos().x + size.x, stick->getBasePos().y + size.y));
    }
    object(name).getCachedBounds(bounds.Min.x, bounds.Min.y, bounds.Max.x, bounds.Max.y);
    return bounds;
  }
  // What the panels and bars leave free of the window, as they were drawn:
  // right of the block tree, below the bars above it, above the bottom bar
  // and the assistant's collapsed title bar on it.
  ImRect freeView() {
    const ImGuiWindow* tree = ImGui::FindWindowByName("Workflow");
    const ImGuiWindow* bar = ImGui::FindWindowByName("BottomBar");
    const ImGuiWindow* chat = ImGui::FindWindowByName("AI Assistant (Experimental)###AIAssistant");
    EXPECT_TRUE(tree && tree->Active && bar && bar->Active) << "no block tree or bottom bar";
    EXPECT_TRUE(chat && chat->Active && chat->Collapsed) << "the assistant is not collapsed on the bottom bar";
    if (!tree || !bar || !chat) return {};
    return ImRect(tree->Rect().Max.x, tree->Pos.y, static_cast<float>(GetParam().width), std::min(bar->Pos.y, chat->Pos.y));
  }
  // The window as drawn once the chrome and the screen's objects rest: two
  // frames running with the same free view and the same bounds.
  Ogre::Image restingShot() {
    std::vector<float> last;
    std::vector<float> now;
    EXPECT_TRUE(framesUntil([&] {
      last = now;
      const ImRect free = freeView();
      now = {free.Min.x, free.Min.y, free.Max.x, free.Max.y};
      for (const char* name : kObjects) {
        const ImRect b = boundsOf(name);
        now.insert(now.end(), {b.Min.x, b.Min.y, b.Max.x, b.Max.y});
      }
      return now == last;
    })) << "the view does not rest";
    frames(1);
    return shot();
  }
};

}  // namespace

TEST_P(ScreenInViewGlTest, everyObjectOfTheScreenIsDrawnInTheFreeViewAndADraggedOneIsSavedAndPlayedWhereDropped) {
  const Ogre::Image drawn = restingShot();
  const ImRect free = freeView();
  ASSERT_GT(free.GetWidth(), 100.0f);
  ASSERT_GT(free.GetHeight(), 100.0f);
  // The screen fills the free view: the gizmo's drag converts through it.
  const ZrvBase2D::Viewport2D& area = editor->getGizmo2D()->getViewport();
  EXPECT_NEAR(area.left, free.Min.x, 1.0f);
  EXPECT_NEAR(area.top, free.Min.y, 1.0f);
  EXPECT_NEAR(area.left + area.width, free.Max.x, 1.0f);
  EXPECT_NEAR(area.top + area.height, free.Max.y, 1.0f);
  for (const char* name : kObjects) {
    const ImRect bounds = boundsOf(name);
    EXPECT_TRUE(free.Contains(bounds)) << name << " lies at " << bounds.Min.x << "," << bounds.Min.y << " - "
                                       << bounds.Max.x << "," << bounds.Max.y;
  }

  // The same view without the screen: what differs is what the screen drew.
  const ImVec2 red = boundsOf("topLeft").GetCenter();
  const auto redShown = [&](const Ogre::Image& image) { return near(colourAt(image, red.x, red.y), {1, 0, 0}); };
  editor->show2D = false;
  Ogre::Image bare;
  EXPECT_TRUE(framesUntil([&] {
    bare = shot();
    return !redShown(bare);
  })) << "the screen stays drawn without Show 2D";
  editor->show2D = true;
  EXPECT_TRUE(framesUntil([&] { return redShown(shot()); })) << "the screen does not come back";
  const int width = static_cast<int>(drawn.getWidth());
  const int height = static_cast<int>(drawn.getHeight());
  int outside = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto column = static_cast<std::size_t>(x);
      const auto row = static_cast<std::size_t>(y);
      if (apart(drawn.getColourAt(column, row, 0), bare.getColourAt(column, row, 0)) < 0.3f) continue;
      outside += free.Contains(ImVec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) ? 0 : 1;
    }
  }
  EXPECT_EQ(outside, 0) << "pixels of the screen drawn under the panels or bars";
  for (const char* name : kObjects) {
    const ImRect bounds = boundsOf(name);
    int differing = 0;
    for (int y = static_cast<int>(bounds.Min.y) + 1; y < static_cast<int>(bounds.Max.y); ++y) {
      for (int x = static_cast<int>(bounds.Min.x) + 1; x < static_cast<int>(bounds.Max.x); ++x) {
        const auto column = static_cast<float>(x);
        const auto row = static_cast<float>(y);
        differing += apart(colourAt(drawn, column, row), colourAt(bare, column, row)) >= 0.3f ? 1 : 0;
      }
    }
    EXPECT_GT(differing, static_cast<int>(bounds.GetArea() / 4)) << name << " is not drawn in its box";
  }
  const struct {
    const char* name;
    Rgb colour;
  } coloured[] = {{"topLeft", {1, 0, 0}}, {"topRight", {0, 1, 0}}, {"bottomLeft", {0, 0, 1}}, {"bottomRight", {1, 0, 1}}};
  for (const auto& each : coloured) {
    const ImVec2 centre = boundsOf(each.name).GetCenter();
    EXPECT_TRUE(near(colourAt(drawn, centre.x, centre.y), each.colour))
        << each.name << " is not its colour at its centre " << centre.x << "," << centre.y;
  }

  // Selected in the block tree, dragged by the gizmo's centre with the
  // real mouse.
  ImVec2 caption;
  ASSERT_TRUE(restingBlockCaption(element("mover").attribute("id").as_int(), caption));
  clickAt(caption);
  ZrvGizmo2D& gizmo = *editor->getGizmo2D();
  // Until the gizmo stands on the object's corner as drawn.
  ImVec2 anchor;
  ASSERT_TRUE(framesUntil([&] {
    if (gizmo.getAttachedObj() != &object("mover")) return false;
    anchor = gizmo.getAnchorScreenPosition();
    return anchor.x == boundsOf("mover").Min.x && anchor.y == boundsOf("mover").Min.y;
  })) << "the gizmo does not hold the object";
  const int fromX = static_cast<int>(std::lround(anchor.x));
  const int fromY = static_cast<int>(std::lround(anchor.y));
  // Short of the properties panel, which opened with the selection.
  const int moveX = static_cast<int>(free.GetWidth() / 8);
  const int moveY = static_cast<int>(free.GetHeight() / 4);
  x.moveTo(fromX, fromY);
  ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
  x.press();
  ASSERT_TRUE(framesUntil([&] { return gizmo.isActive(); })) << "the press did not take the gizmo";
  for (int step = 1; step <= 4; ++step) {
    x.moveTo(fromX + moveX * step / 4, fromY + moveY * step / 4);
    ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
  }
  x.release();
  ASSERT_TRUE(framesUntil([&] { return !gizmo.isActive(); }));
  const ZrvBase2D::Viewport2D& mapped = gizmo.getViewport();
  const float wantX = 300.0f + static_cast<float>(moveX) * 1280.0f / mapped.width;
  const float wantY = 200.0f + static_cast<float>(moveY) * 720.0f / mapped.height;
  const float savedX = element("mover").attribute("x").as_float();
  const float savedY = element("mover").attribute("y").as_float();
  EXPECT_NEAR(savedX, wantX, 0.01f);
  EXPECT_NEAR(savedY, wantY, 0.01f);
  EXPECT_NEAR(boundsOf("mover").Min.x, static_cast<float>(fromX + moveX), 1.5f) << "not drawn where dropped";
  EXPECT_NEAR(boundsOf("mover").Min.y, static_cast<float>(fromY + moveY), 1.5f) << "not drawn where dropped";

  // Played, the screen fills the view between the bars that stay: the
  // object is where its saved place puts it there.
  ImVec2 play;
  ASSERT_TRUE(findSettledLabel("Play", false, play));
  clickAt(play);
  ASSERT_TRUE(framesUntil([&] {
    const ZrvBase2D* played = editor->get2DObjectByName("mover");
    return editor->getPlayStatus() == Playing && !editor->reloading() && played &&
           played->getViewport().width == static_cast<float>(GetParam().width) &&
           played->getViewport().top == editor->getViewInsets().playTop &&
           played->getViewport().top + played->getViewport().height ==
               static_cast<float>(GetParam().height) - editor->getViewInsets().playBottom;
  })) << "the game does not play";
  ZrvBase2D& played = object("mover");
  EXPECT_NEAR(played.getX(), savedX, 0.01f);
  EXPECT_NEAR(played.getY(), savedY, 0.01f);
  const float top = editor->getViewInsets().playTop;
  const float unitX = static_cast<float>(GetParam().width) / 1280.0f;
  const float unitY = (static_cast<float>(GetParam().height) - top - editor->getViewInsets().playBottom) / 720.0f;
  const ImRect want(savedX * unitX, top + savedY * unitY, (savedX + 80.0f) * unitX, top + (savedY + 80.0f) * unitY);
  int yellow = 0;
  int pixels = 0;
  EXPECT_TRUE(framesUntil([&] {
    const Ogre::Image playing = shot();
    yellow = 0;
    pixels = 0;
    for (int y = static_cast<int>(want.Min.y) + 2; y < static_cast<int>(want.Max.y) - 2; ++y) {
      for (int x = static_cast<int>(want.Min.x) + 2; x < static_cast<int>(want.Max.x) - 2; ++x) {
        ++pixels;
        yellow += near(colourAt(playing, static_cast<float>(x), static_cast<float>(y)), {1, 1, 0}) ? 1 : 0;
      }
    }
    return pixels > 0 && yellow == pixels;
  })) << "the played object is not where it was dropped: " << yellow << " of " << pixels << " pixels yellow";
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenInViewGlTest,
                         ::testing::Values(ScreenSize{1600, 900}, ScreenSize{1280, 720}, ScreenSize{1152, 648}),
                         screenSizeName);
