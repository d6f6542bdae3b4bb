/*
 * Renders labels in a window and checks their measured height, their pixels, the glyphs of the
 * default font and the vertices of stretched text. The fixture offers two routes: laidOutHeight()
 * runs a label through one ImGui frame that is never rendered and reads its cached bounds, while
 * frame() renders the engine and copies the window into `shot`. red() and dark() probe that copy,
 * so frame() has to run before them and again after a change to the label.
 */
#include "engine/ui2d/ZrvLabel.h"

#include "engine/app/ZrvFontManager.h"
#include "engine/core/WindowedEngineFixture.h"

#include <OgreImGuiOverlay.h>
#include <OgreImage.h>
#include <OgreRenderTargetListener.h>
#include <OgreRenderWindow.h>
#include <OgreViewport.h>
#include <imgui.h>

#include <cmath>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class LabelGlTest : public WindowedEngineTest {
 protected:
  std::shared_ptr<ZrvLabel> label(const std::string& text, float size) {
    auto made = std::make_shared<ZrvLabel>();
    made->setTextString(text);
    // setFontSize takes a Lua value rather than a float, so the number is produced by a small
    // chunk: 12 becomes "return 12.000000".
    const LuaCallResult number = LuaState::run(engine->getLua(), "return " + std::to_string(size));
    made->setFontSize(number.values.at(0));
    return made;
  }
  // Lays the label out on a 1280 x 720 viewport of the window, as one frame
  // of the 2D pass would.
  float laidOutHeight(ZrvLabel& object) {
    // The size is a fraction of the window, two thirds of each side, which comes to 1280 x 720
    // when the window is 1920 x 1080. The 7 is the Z-order, the key removeViewport uses below.
    Ogre::Viewport* canvas = engine->getWindow()->addViewport(engine->getCamera(), 7, 0, 0, 1280.0f / 1920, 720.0f / 1080);
    const Ogre::RenderTargetViewportEvent event{canvas};
    object.updateViewport(event);
    Ogre::ImGuiOverlay::NewFrame();
    object.draw(event);
    // Closes the frame without rendering it; the cached bounds are all that is needed from the
    // draw.
    ImGui::EndFrame();
    // Ogre refuses a second viewport with the same Z-order, so it has to go before the next case
    // of a loop calls this again.
    engine->getWindow()->removeViewport(7);
    float left = 0, top = 0, right = 0, bottom = 0;
    object.getCachedBounds(left, top, right, bottom);
    return bottom - top;
  }
  // Renders a frame and keeps a copy of the window to probe.
  void frame() {
    renderFrame();
    Ogre::RenderWindow& window = *engine->getWindow();
    shot = std::make_unique<Ogre::Image>(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
    window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), shot->getPixelBox());
  }
  // Thresholds instead of an exact match, because antialiased edge pixels blend the text with what
  // lies behind it.
  bool red(int x, int y) {
    const Ogre::ColourValue c = shot->getColourAt(x, y, 0);
    return c.r > 0.6f && c.g < 0.3f && c.b < 0.3f;
  }
  bool dark(int x, int y) {
    const Ogre::ColourValue c = shot->getColourAt(x, y, 0);
    return c.r < 0.08f && c.g < 0.08f && c.b < 0.12f;
  }
  std::unique_ptr<Ogre::Image> shot;
};

}  // namespace

TEST_F(LabelGlTest, theDrawingSizeFollowsTheFontSizeWithAMinimumOf8) {
  renderFrame();
  struct Case {
    const char* text;
    float fontSize;
    float height;
  };
  // The height is 1.2 x font size per line: 12 gives 14.4, and two lines give 28.8. A line feed at
  // the end adds no line, and one alone counts as a single line. Size 5 would give 6 and is raised
  // to 8.
  for (const Case& c : {Case{"Hello", 12, 14.4f}, Case{"Hello\nWorld", 12, 28.8f}, Case{"Hello\n", 12, 14.4f},
                        Case{"\n", 12, 14.4f}, Case{"Hello", 5, 8.0f}}) {
    auto object = label(c.text, c.fontSize);
    EXPECT_NEAR(laidOutHeight(*object), c.height, 0.01f) << c.text << " at " << c.fontSize;
  }
}

TEST_F(LabelGlTest, aRedLabelDrawsInsideItsBoundsAndItsShadowThreePixelsOff) {
  auto object = label("HHH", 60);
  object->setColor("#FF0000");
  object->setX(200);
  object->setY(100);
  engine->add2DObject(object.get(), nullptr);
  renderFrame();
  frame();
  float left = 0, top = 0, right = 0, bottom = 0;
  object->getCachedBounds(left, top, right, bottom);
  // A label that was never laid out would have no width, and the scan below would prove nothing.
  ASSERT_GT(right - left, 50.0f);
  int inside = 0;
  int outside = 0;
  // The scan reaches past the bounds on every side, otherwise red pixels outside them could not be
  // noticed.
  const int margin = 20;
  for (int y = static_cast<int>(top) - margin; y < static_cast<int>(bottom) + margin; y += 1) {
    for (int x = static_cast<int>(left) - margin; x < static_cast<int>(right) + margin; ++x) {
      if (!red(x, y)) continue;
      // Bounds are fractional, so a pixel they cover only in part still counts as inside.
      const bool within = x >= std::floor(left) && x <= std::ceil(right) && y >= std::floor(top) && y <= std::ceil(bottom);
      (within ? inside : outside) += 1;
    }
  }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);

  // The left stem of the first H: a red column whose pixels, shifted by 3,
  // turn dark once the shadow is on.
  int stemX = -1;
  int stemY = static_cast<int>((top + bottom) / 2);
  for (int x = static_cast<int>(left); x < static_cast<int>(right) && stemX < 0; ++x) {
    // Three red pixels in a row are required, so one stray pixel is not taken for the stem.
    if (red(x, stemY) && red(x + 1, stemY) && red(x + 2, stemY)) stemX = x;
  }
  ASSERT_GE(stemX, 0);
  int stemRight = stemX;
  while (red(stemRight + 1, stemY)) ++stemRight;
  // The same spot must not be dark before the shadow is on, or the check after setShadow would
  // pass on the background alone.
  EXPECT_FALSE(dark(stemRight + 3, stemY + 3));
  object->setShadow(1);
  frame();
  EXPECT_TRUE(dark(stemRight + 3, stemY + 3));
  // The shadow lies under the text and must not cover it.
  EXPECT_TRUE(red(stemX, stemY));
}

TEST_F(LabelGlTest, theDefaultFontCarriesArabicFormsAndHebrew) {
  renderFrame();
  ImFont* font = ZrvLabelBase::getScaledFont(24);
  ASSERT_NE(font, nullptr);
  // An initial seen, the final lam-alef ligature and a Hebrew shin. The lookup without fallback
  // returns null for a missing glyph instead of the font's substitute.
  for (ImWchar code : {ImWchar{0xFEB3}, ImWchar{0xFEFC}, ImWchar{0x05E9}}) {
    const ImFontGlyph* glyph = font->FindGlyphNoFallback(code);
    ASSERT_NE(glyph, nullptr) << std::hex << code;
    EXPECT_GT(glyph->X1 - glyph->X0, 1.0f) << std::hex << code;
  }
}

TEST_F(LabelGlTest, aStretchWidensGlyphsAndTheirAdvanceButNotTheirHeight) {
  renderFrame();
  ImFont* font = ZrvLabelBase::getScaledFont(32);
  ASSERT_NE(font, nullptr);
  struct Quads {
    float width;
    float advance;
    float height;
  };
  const auto drawn = [&](float stretch) {
    Ogre::ImGuiOverlay::NewFrame();
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    // The background list may already hold vertices in this frame, so counting starts from its
    // present size.
    const int first = list->VtxBuffer.Size;
    ZrvLabelBase::drawStretchedText(list, font, 32, stretch, {10, 10}, 0xFFFFFFFF, "HH");
    EXPECT_EQ(list->VtxBuffer.Size - first, 8);
    // Taken after drawing, since the buffer may move when it grows. Each H is four vertices: 0 and
    // 2 are opposite corners of the first, and 4 is the corner of the second that matches 0, so 4
    // minus 0 is the advance.
    const ImDrawVert* v = list->VtxBuffer.Data + first;
    const Quads quads{v[2].pos.x - v[0].pos.x, v[4].pos.x - v[0].pos.x, v[2].pos.y - v[0].pos.y};
    ImGui::EndFrame();
    return quads;
  };
  const Quads single = drawn(1.0f);
  const Quads doubled = drawn(2.0f);
  // With a width of zero the doubling checks would hold trivially.
  ASSERT_GT(single.width, 1.0f);
  EXPECT_NEAR(doubled.width, 2 * single.width, 0.01f);
  EXPECT_NEAR(doubled.advance, 2 * single.advance, 0.01f);
  EXPECT_NEAR(doubled.height, single.height, 0.01f);
}
