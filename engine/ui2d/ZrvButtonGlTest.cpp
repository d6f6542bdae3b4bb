/*
 * Renders a real button in a window and compares pixels read back from it with the expected
 * colours. The fixture lists one large button with the engine, frame() draws it and takes a
 * picture, and the tests sample that picture around the button's rectangle. The rectangle must be
 * read after a frame, since drawing lays it out for the window.
 */
#include "engine/ui2d/ZrvButton.h"

#include "engine/core/WindowedEngineFixture.h"
#include "engine/input/InputEvents.h"

#include <OgreImage.h>
#include <OgreRenderWindow.h>

#include <cmath>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class ButtonGlTest : public WindowedEngineTestOf<PlayableEngine> {
 protected:
  void SetUp() override {
    WindowedEngineTestOf::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so this stops before a
    // missing engine is used.
    if (HasFatalFailure()) return;
    button = std::make_shared<ZrvButton>();
    button->setLabel("HELLO WORLD");
    button->setX(400);
    button->setY(300);
    button->setScaleX(3);
    button->setScaleY(3);
    button->init();
    engine->add2DObject(button.get(), nullptr);
  }
  void frame() {
    renderFrame();
    renderFrame();
    Ogre::RenderWindow& window = *engine->getWindow();
    shot = std::make_unique<Ogre::Image>(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
    window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), shot->getPixelBox());
  }
  // Channels come as 0 to 1 and are scaled to bytes; the tolerance absorbs rounding and the
  // gradient's change over a few rows.
  bool near(int x, int y, int r, int g, int b, int tolerance = 6) {
    const Ogre::ColourValue c = shot->getColourAt(x, y, 0);
    return std::abs(c.r * 255 - r) <= tolerance && std::abs(c.g * 255 - g) <= tolerance &&
           std::abs(c.b * 255 - b) <= tolerance;
  }
  float brightness(int x, int y) {
    const Ogre::ColourValue c = shot->getColourAt(x, y, 0);
    return c.r + c.g + c.b;
  }
  std::shared_ptr<ZrvButton> button;
  std::unique_ptr<Ogre::Image> shot;
};

}  // namespace

TEST_F(ButtonGlTest, aButtonIsABlueGreyGradientWithALightLabel) {
  frame();
  const ZrvButton::Rect& r = button->getRect();
  ASSERT_GT(r.height, 40);
  // The padding is 12 * 3 = 36 canvas units here, so this column stays clear of the label.
  const int left = static_cast<int>(r.left + 30);
  EXPECT_TRUE(near(left, static_cast<int>(r.top + 3), 58, 90, 104));
  EXPECT_TRUE(near(left, static_cast<int>(r.top + r.height - 4), 38, 62, 76));
  int labelPixels = 0;
  for (int y = static_cast<int>(r.top); y < r.top + r.height; ++y) {
    // Each match adds one, since the bool counts as 0 or 1.
    for (int x = static_cast<int>(r.left); x < r.left + r.width; ++x) labelPixels += near(x, y, 204, 221, 228, 10);
  }
  EXPECT_GT(labelPixels, 20);
}

TEST_F(ButtonGlTest, hoveringInARunningGameLightensTheTop) {
  frame();
  const ZrvButton::Rect& r = button->getRect();
  // Hovering has no effect on the look until the engine is running.
  engine->setRunning(true);
  engine->mouseMoved(motion(static_cast<int>(r.left + 30), static_cast<int>(r.top + 3)));
  frame();
  EXPECT_TRUE(near(static_cast<int>(r.left + 30), static_cast<int>(r.top + 3), 68, 102, 118));
}

TEST_F(ButtonGlTest, onlyAFullyOpaqueButtonCastsAShadow) {
  // The shadow lies 1.5 pixels down and right on a 1080-high window: the
  // rows just below the button darken only while alpha is exactly 1.
  frame();
  const ZrvButton::Rect& r = button->getRect();
  const int x = static_cast<int>(r.left + r.width / 2);
  const int below = static_cast<int>(r.top + r.height) + 1;
  // Draws anew before sampling, so a changed alpha shows, and sums eleven pixels to even out small
  // differences.
  const auto strip = [&] {
    frame();
    float sum = 0;
    for (int dx = -5; dx <= 5; ++dx) sum += brightness(x + dx, below);
    return sum;
  };
  const float opaque = strip();
  button->setAlpha(0.99f);
  const float translucent = strip();
  // Without the shadow the strip must be brighter by more than 0.2 in total.
  EXPECT_LT(opaque + 0.2f, translucent) << opaque << " vs " << translucent;
}
