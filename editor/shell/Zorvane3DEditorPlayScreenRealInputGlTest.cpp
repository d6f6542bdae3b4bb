// The game's 2D screen in the editor's Play, in windows of 1600 x 900,
// 1280 x 720 and 1152 x 648 under real X input: the whole screen lies
// between the bars that stay, so a red bar along its bottom shows as many
// pixels as its twin in the middle, where its hit box says, a Button at
// its bottom takes a click, and the 3D view is centred on the same part.
#include "editor/shell/SampleGameRealInputFixture.h"

#include "engine/core/ScreenMapping.h"
#include "engine/ui2d/ZrvBase2D.h"
#include "engine/ui2d/ZrvLabel.h"

#include <OgreCamera.h>
#include <OgreViewport.h>
#include <OgreImage.h>
#include <imgui_internal.h>

#include <cfloat>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Two red bars of 400 x 30 units, one in the middle of the screen's height
// on its left half, one along its bottom on its right half; a Button at y
// 660 counts its clicks into the label.
const char* const kPlayScreenGame = R"(<Quillmoor3D name="playScreen">
  <Setup backgroundColor="0x336699"/>
  <Cube name="box" x="0" y="-600" z="0" width="10" height="10" depth="10"/>
  <Level name="Start">
    <Var var="score" value="0"/>
    <Label name="shown" text="Score: 0" x="40" y="40" fontSize="24"/>
    <Rectangle name="middle" x="100" y="345" rectWidth="400" rectHeight="30" color="0xFF0000"/>
    <Rectangle name="bottom" x="780" y="680" rectWidth="400" rectHeight="30" color="0xFF0000"/>
    <Function name="addOne"><Increment var="score"/></Function>
    <Button name="go" label="Go" x="560" y="660" scaleX="1.5" scaleY="1.5" onClick="addOne"/>
    <Loop><Set var="shown.text" value="'Score: ' .. score"/></Loop>
  </Level>
</Quillmoor3D>)";

bool red(const Ogre::ColourValue& c) { return c.r > 0.8f && c.g < 0.2f && c.b < 0.2f; }

// The red pixels of one half of the window, and where they lie.
struct RedSeen {
  int count = 0;
  ImRect box{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
};

RedSeen redIn(const Ogre::Image& image, bool rightHalf) {
  RedSeen seen;
  const auto width = static_cast<int>(image.getWidth());
  const auto height = static_cast<int>(image.getHeight());
  for (int y = 0; y < height; ++y) {
    for (int x = rightHalf ? width / 2 : 0; x < (rightHalf ? width : width / 2); ++x) {
      if (!red(image.getColourAt(static_cast<std::size_t>(x), static_cast<std::size_t>(y), 0))) continue;
      ++seen.count;
      seen.box.Add(ImRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 1),
                          static_cast<float>(y + 1)));
    }
  }
  return seen;
}

class PlayScreenGlTest : public RealInputEditorGlTest {
 protected:
  std::string startupGame() const override { return kPlayScreenGame; }
  bool gameShown() override { return editor->getModelByName("box") != nullptr; }

  ZrvBase2D* object(const char* name) { return editor->get2DObjectByName(name); }
  ImRect boundsOf(const char* name) {
    ImRect bounds;
    if (ZrvBase2D* found = object(name)) found->getCachedBounds(bounds.Min.x, bounds.Min.y, bounds.Max.x, bounds.Max.y);
    return bounds;
  }
  std::string labelText() {
    const auto* label = dynamic_cast<ZrvLabel*>(object("shown"));
    return label ? label->getText() : std::string();
  }
  // What the bars that stay leave free of the window, as they were drawn:
  // below the tabs, above the bottom bar.
  ImRect freeView() {
    const ImGuiWindow* bar = ImGui::FindWindowByName("BottomBar");
    if (!bar || !bar->Active) return {};
    return ImRect(0.0f, editor->getViewInsets().playTop, static_cast<float>(GetParam().width), bar->Pos.y);
  }
  // Played, once the chrome and the screen's objects rest: two frames
  // running with the same free view and the same boxes.
  bool playedAndResting(ImRect& free) {
    std::vector<float> last;
    std::vector<float> now;
    return framesUntil([&] {
      if (editor->getPlayStatus() != Playing || editor->reloading() || !object("bottom") || !object("middle") ||
          !object("go")) {
        return false;
      }
      last = now;
      free = freeView();
      now = {free.Min.y, free.Max.y};
      for (const char* name : {"middle", "bottom", "go"}) {
        const ImRect box = boundsOf(name);
        now.insert(now.end(), {box.Min.x, box.Min.y, box.Max.x, box.Max.y});
      }
      return now == last && free.GetHeight() > 0.0f && boundsOf("go").GetWidth() > 0.0f;
    });
  }
};

}  // namespace

TEST_P(PlayScreenGlTest, theWholeScreenShowsAboveTheBottomBarAndItsBottomButtonTakesAClick) {
  ImVec2 play;
  ASSERT_TRUE(findSettledLabel("Play", false, play));
  clickAt(play);
  ImRect free;
  ASSERT_TRUE(playedAndResting(free)) << "the game does not play";
  frames(1);
  const Ogre::Image drawn = shot();
  // The screen fills the view between the bars: drawing and hit tests
  // convert through it.
  const ZrvBase2D::Viewport2D& screen = object("bottom")->getViewport();
  EXPECT_EQ(screen.left, free.Min.x);
  EXPECT_EQ(screen.top, free.Min.y);
  EXPECT_EQ(screen.width, free.GetWidth());
  EXPECT_EQ(screen.top + screen.height, free.Max.y) << "the screen goes on under the bottom bar";

  // The bottom bar covers nothing of the screen: the bar along its bottom
  // shows whole, as its twin in the middle does, where its hit box lies.
  const float unitX = free.GetWidth() / 1280.0f;
  const float unitY = free.GetHeight() / 720.0f;
  const float area = 400.0f * unitX * 30.0f * unitY;
  const RedSeen middle = redIn(drawn, false);
  const RedSeen bottom = redIn(drawn, true);
  EXPECT_NEAR(static_cast<float>(middle.count), area, 0.1f * area) << "the middle bar";
  EXPECT_NEAR(static_cast<float>(bottom.count), static_cast<float>(middle.count), 400.0f * unitX + 30.0f * unitY)
      << "the bottom bar shows " << bottom.count << " pixels, the middle one " << middle.count;
  EXPECT_LE(bottom.box.Max.y, free.Max.y) << "red under the bottom bar";
  const ImRect hitBox = boundsOf("bottom");
  EXPECT_NEAR(bottom.box.Min.x, hitBox.Min.x, 1.5f);
  EXPECT_NEAR(bottom.box.Min.y, hitBox.Min.y, 1.5f);
  EXPECT_NEAR(bottom.box.Max.x, hitBox.Max.x, 1.5f);
  EXPECT_NEAR(bottom.box.Max.y, hitBox.Max.y, 1.5f);

  // The 3D view is centred on the same free part: what lies straight
  // ahead of the camera shows at its middle.
  const Ogre::Camera& camera = *editor->getCamera();
  const Ogre::Vector4 clip = camera.getProjectionMatrix() * Ogre::Vector4(0.0f, 0.0f, -1000.0f, 1.0f);
  ASSERT_NE(camera.getViewport(), nullptr);
  const Ogre::Vector2 ahead = ScreenMapping::viewportToWindow(*camera.getViewport(), 0.5f + 0.5f * clip.x / clip.w,
                                                              0.5f - 0.5f * clip.y / clip.w);
  EXPECT_NEAR(ahead.x, free.GetCenter().x, 2.0f);
  EXPECT_NEAR(ahead.y, free.GetCenter().y, 2.0f);

  // The Button at y 660 lies above the bottom bar and takes a real click.
  const ImRect button = boundsOf("go");
  EXPECT_LE(button.Max.y, free.Max.y) << "the button lies under the bottom bar";
  ASSERT_TRUE(framesUntil([this] { return labelText() == "Score: 0"; }));
  clickAt(button.GetCenter());
  EXPECT_TRUE(framesUntil([this] { return labelText() == "Score: 1"; }))
      << "the click left the label at \"" << labelText() << "\"";
}

INSTANTIATE_TEST_SUITE_P(Screens, PlayScreenGlTest,
                         ::testing::Values(ScreenSize{1600, 900}, ScreenSize{1280, 720}, ScreenSize{1152, 648}),
                         screenSizeName);
