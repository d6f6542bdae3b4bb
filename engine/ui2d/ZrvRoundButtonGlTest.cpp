/*
 * Draws the button in a real window and compares its pixels before and during a press. The press
 * goes through the engine's mouse entry points, so the handlers registered by init are exercised
 * along with the drawing.
 */
#include "engine/ui2d/ZrvRoundButton.h"

#include "engine/core/WindowedEngineFixture.h"
#include "engine/input/InputEvents.h"

#include <OgreRenderWindow.h>
#include <OgreViewport.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using RoundButtonGlTest = WindowedEngineTestOf<PlayableEngine>;

}  // namespace

TEST_F(RoundButtonGlTest, aHalfTransparentWhiteDiscTurnsOpaqueWhilePressed) {
  auto roundButton = std::make_shared<ZrvRoundButton>();
  roundButton->setKey("Space");
  roundButton->setX(640);
  roundButton->setY(360);
  roundButton->init();
  roundButton->addToScene(nullptr);
  Ogre::RenderWindow& window = *engine->getWindow();
  for (unsigned short i = 0; i < window.getNumViewports(); ++i) {
    window.getViewport(i)->setBackgroundColour(Ogre::ColourValue::Black);
  }
  // The game has to run, or press would ignore the click and no pressed disc could appear.
  engine->setRunning(true);
  renderFrame();
  renderFrame();
  // Both canvas factors are 1.5 here, so the radius is 40 * 1.5 = 60.
  ASSERT_FLOAT_EQ(roundButton->getRadius(), 60) << "a 1920 x 1080 window";
  const ImVec2 center = roundButton->getCenter();
  const auto cx = static_cast<unsigned>(center.x);
  const auto cy = static_cast<unsigned>(center.y);
  const Ogre::ColourValue released = GlTestWindow::pixelOf(window, cx, cy);
  // The idle fill is white at half opacity over black, hence about 127 in each channel.
  EXPECT_NEAR(released.r * 255, 127, 4);
  EXPECT_NEAR(released.g * 255, 127, 4);
  EXPECT_NEAR(released.b * 255, 127, 4);
  // 80 pixels from the centre is past the 60 pixel radius and its outline, so the background
  // shows.
  const Ogre::ColourValue outside = GlTestWindow::pixelOf(window, cx + 80, cy);
  EXPECT_LT(outside.r * 255, 10);

  engine->mousePressed(button(static_cast<int>(center.x), static_cast<int>(center.y), true));
  ASSERT_TRUE(roundButton->getPressed());
  // The press only changes state; the opaque fill reaches the window with the next frame.
  renderFrame();
  const Ogre::ColourValue pressed = GlTestWindow::pixelOf(window, cx, cy);
  EXPECT_GT(pressed.r * 255, 250);
  EXPECT_GT(pressed.b * 255, 250);
  engine->mouseReleased(button(static_cast<int>(center.x), static_cast<int>(center.y), false));
  EXPECT_FALSE(roundButton->getPressed());
}
