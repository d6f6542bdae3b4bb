/*
 * Drives the text field in a real window, with clicks and characters sent as a player would send
 * them, and reads the result from the text or from the rendered pixels. The fixture adds one field
 * to the engine, type enters characters and brightest measures how strongly the field is drawn.
 */
#include "engine/ui2d/ZrvTextInput.h"

#include "engine/core/WindowedEngineFixture.h"
#include "engine/input/InputEvents.h"

#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <imgui.h>

#include <algorithm>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class TextInputGlTest : public WindowedEngineTestOf<PlayableEngine> {
 protected:
  void SetUp() override {
    WindowedEngineTestOf::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it must be checked
    // before the engine is used.
    if (HasFatalFailure()) return;
    field = std::make_shared<ZrvTextInput>();
    field->setX(100);
    field->setY(100);
    engine->add2DObject(field.get(), nullptr);
    // This frame gives the field its rectangle, which type and brightest read.
    renderFrame();
  }
  // Clicks into the field, then types `chars` in one frame.
  void type(const char* chars) {
    // Move, press and release each get their own frame, so ImGui sees them one after another and
    // the field has the focus before the characters are queued.
    const ZrvTextInput::Rect& r = field->getRect();
    const int px = static_cast<int>(r.left + r.width / 2);
    const int py = static_cast<int>(r.top + r.height / 2);
    engine->mouseMoved(motion(px, py));
    renderFrame();
    engine->mousePressed(button(px, py, true));
    renderFrame();
    engine->mouseReleased(button(px, py, false));
    renderFrame();
    ImGui::GetIO().AddInputCharactersUTF8(chars);
    renderFrame();
  }
  // The brightest pixel of the field, 0 to 3.
  float brightest() {
    renderFrame();
    Ogre::RenderWindow& window = *engine->getWindow();
    Ogre::Image shot(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
    window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), shot.getPixelBox());
    const ZrvTextInput::Rect& r = field->getRect();
    float best = 0;
    for (int y = static_cast<int>(r.top); y < r.top + r.height; ++y) {
      for (int x = static_cast<int>(r.left); x < r.left + r.width; ++x) {
        const Ogre::ColourValue c = shot.getColourAt(x, y, 0);
        best = std::max(best, c.r + c.g + c.b);
      }
    }
    return best;
  }
  std::shared_ptr<ZrvTextInput> field;
};

}  // namespace

TEST_F(TextInputGlTest, aLetterTypedIntoAnEmptyRunningFieldIsTheTextInTheSameFrame) {
  engine->setRunning(true);
  // These two bytes are one letter in UTF-8.
  type("\xC3\xA9");
  EXPECT_EQ(field->getText(), "\xC3\xA9");
}

TEST_F(TextInputGlTest, aLongScriptTextStaysWholeAfterAKeystroke) {
  const std::string longText = std::string(299, 'x') + "y";
  field->setText(longText);
  engine->setRunning(true);
  type("z");
  ASSERT_EQ(field->getText().size(), 301u);
  // The click decides where the z lands. It splits the 299 x's, and a run of 250 survives only if
  // it lands within the first 49 or after at least 250 of them.
  EXPECT_NE(field->getText().find(longText.substr(0, 250)), std::string::npos);
  EXPECT_NE(field->getText().find('z'), std::string::npos);
  EXPECT_NE(field->getText().find('y'), std::string::npos);
}

TEST_F(TextInputGlTest, inEditModeTheFieldIsGreyedAndTakesNoInput) {
  field->setText("HHHHHHHH");
  const float greyed = brightest();
  type("z");
  EXPECT_EQ(field->getText(), "HHHHHHHH");
  engine->setRunning(true);
  // The text is the same in both measurements, so the gain in brightness comes from the field no
  // longer being disabled.
  EXPECT_GT(brightest(), greyed + 0.3f);
}
