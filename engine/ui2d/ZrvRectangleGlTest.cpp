/*
 * Draws a half transparent red rectangle in a real window and reads the pixels back to check
 * blending and extent.
 */
#include "engine/ui2d/ZrvRectangle.h"

#include "engine/core/WindowedEngineFixture.h"

#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <OgreViewport.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using RectangleGlTest = WindowedEngineTest;

}  // namespace

TEST_F(RectangleGlTest, aHalfTransparentRedRectangleBlendsOverTheClearColour) {
  auto rectangle = std::make_shared<ZrvRectangle>();
  rectangle->setColor("0xFF0000");
  rectangle->setAlpha(0.5f);
  rectangle->setX(100);
  rectangle->setY(100);
  engine->add2DObject(rectangle.get(), nullptr);
  Ogre::RenderWindow& window = *engine->getWindow();
  // A black background makes the expected blend simple: red gives 0.5 * 255 + 0.5 * 0, about 127,
  // and green and blue stay 0.
  for (unsigned short i = 0; i < window.getNumViewports(); ++i) {
    window.getViewport(i)->setBackgroundColour(Ogre::ColourValue::Black);
  }
  renderFrame();
  renderFrame();
  Ogre::Image shot(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
  // The image was created with the window's size, which the copied box has to match.
  window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), shot.getPixelBox());
  const ZrvRectangle::Rect& r = rectangle->getRect();
  const Ogre::ColourValue inside =
      shot.getColourAt(static_cast<int>(r.left + r.width / 2), static_cast<int>(r.top + r.height / 2), 0);
  EXPECT_NEAR(inside.r * 255, 127, 3);
  EXPECT_NEAR(inside.g * 255, 0, 3);
  EXPECT_NEAR(inside.b * 255, 0, 3);
  // This point lies 20 pixels right of the box, so it must still show the black background.
  const Ogre::ColourValue outside = shot.getColourAt(static_cast<int>(r.left + r.width + 20), static_cast<int>(r.top), 0);
  EXPECT_LT(outside.r * 255, 20);
}
