// A Button adds to the score in the editor's Play, on screens of 1280 x 720
// and 1600 x 900 under real X input: five clicks where the game draws the
// button make its label read "Score: 5", in the label, in the text drawn
// and in the window's pixels, and the count is the level's variable, not a
// global of the game.
#include "editor/shell/EditorOnScreenFixture.h"
#include "editor/shell/WindowPixels.h"

#include "engine/engineui/DrawnTextTestSupport.h"
#include "engine/script/binding/LuaState.h"
#include "engine/ui2d/ZrvBase2D.h"
#include "engine/ui2d/ZrvLabel.h"
#include "testing/ScoreGame.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class ScoreGlTest : public EditorOnScreenRealInputGlTest {
 protected:
  std::string startupGame() const override { return kScoreGame; }

  // Where the game last placed a screen object, in window pixels.
  ImRect boxOf(const std::string& name) {
    ZrvBase2D* object = editor->get2DObjectByName(name);
    if (!object) return {};
    float left = 0, top = 0, right = 0, bottom = 0;
    object->getCachedBounds(left, top, right, bottom);
    return ImRect(left, top, right, bottom);
  }
  std::string labelText() {
    const auto* label = dynamic_cast<ZrvLabel*>(editor->get2DObjectByName("shown"));
    return label ? label->getText() : std::string();
  }
  // The label's letters as the game drew them last frame.
  std::string drawnLabel() {
    const ImRect box = boxOf("shown");
    return drawnCanvasText(ImRect(box.Min.x - 4, box.Min.y - 4, box.Max.x + 4, box.Max.y + 4));
  }
  // The window's pixels over the label, packed as 0xRRGGBB.
  std::vector<std::uint32_t> labelPixels() {
    const ImRect box = boxOf("shown");
    const Ogre::Image image = windowShot(*editor);
    std::vector<std::uint32_t> pixels;
    for (int y = static_cast<int>(box.Min.y); y < static_cast<int>(box.Max.y); ++y) {
      for (int x = static_cast<int>(box.Min.x); x < static_cast<int>(box.Max.x); ++x) {
        pixels.push_back(image.getColourAt(x, y, 0).getAsARGB() & 0xFFFFFFu);
      }
    }
    return pixels;
  }
};

}  // namespace

TEST_P(ScoreGlTest, fiveClicksOnTheButtonInPlayShowScoreFive) {
  ImVec2 play;
  ASSERT_TRUE(findSettledLabel("Play", false, play));
  userClickAt(play);
  ASSERT_TRUE(framesUntil([this] {
    return editor->getPlayStatus() == Playing && boxOf("add").GetWidth() > 0 && drawnLabel() == "Score:0";
  })) << "Play did not show the button and the label";
  const std::vector<std::uint32_t> before = labelPixels();
  ASSERT_FALSE(before.empty());

  for (int count = 1; count <= 5; ++count) {
    // Asked each time: the engine says where it draws the button.
    userClickAt(boxOf("add").GetCenter());
    const std::string expected = "Score: " + std::to_string(count);
    ASSERT_TRUE(framesUntil([&] { return labelText() == expected; }))
        << "click " << count << " left the label at \"" << labelText() << "\"";
  }
  ASSERT_TRUE(framesUntil([this] { return drawnLabel() == "Score:5"; })) << "drawn: " << drawnLabel();
  EXPECT_NE(labelPixels(), before) << "the label's pixels did not change";
  const LuaCallResult global = LuaState::run(editor->getLua(), "return rawget(_G, 'score') == nil", "=probe");
  ASSERT_TRUE(global) << global.error;
  EXPECT_TRUE(global.values.front().as<bool>()) << "the clicks counted a global";
}

INSTANTIATE_TEST_SUITE_P(Screens, ScoreGlTest, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1600, 900}),
                         screenSizeName);
