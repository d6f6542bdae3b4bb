/*
 * Renders the joystick in a real window and reads back pixels, then checks how a missing circle
 * picture is reported. The pixel test needs the black background, since its expected greys are
 * blends over black. The picture test takes white_circle.png away from the resource system and
 * puts it back, so it must leave the folder registered again for whatever runs later.
 */
#include "engine/ui2d/ZrvJoystick.h"

#include "engine/core/WindowedEngineFixture.h"
#include "engine/script/binding/LuaBinding.h"
#include "engine/ui2d/WhiteCircleTexture.h"

#include <OgreArchive.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <algorithm>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using JoystickGlTest = WindowedEngineTestOf<PlayableEngine>;

}  // namespace

TEST_F(JoystickGlTest, baseAndKnobAreHalfTransparentWhiteDiscs) {
  auto joystick = std::make_shared<ZrvJoystick>();
  joystick->setX(100);
  joystick->setY(300);
  joystick->addToScene(nullptr);
  Ogre::RenderWindow& window = *engine->getWindow();
  clearToBlack();
  engine->setRunning(true);
  renderFrame();
  renderFrame();
  // On 1920 x 1080 the base is 300 pixels wide at (150, 450); the knob,
  // 120 wide, sits at its centre (300, 600).
  ASSERT_FLOAT_EQ(joystick->getBasePos().x, 150);
  ASSERT_FLOAT_EQ(joystick->getBasePos().y, 450);
  struct Probe {
    unsigned x;
    unsigned y;
    float grey;
    const char* where;
  };
  // White at half opacity over black gives 127, and a second layer on top gives 127 + (255 - 127)
  // / 2 = 191. The point (155, 455) is about 205 pixels from the centre, outside the radius of
  // 150, though inside the square.
  for (const Probe& p : {Probe{180, 600, 127, "base only"}, Probe{300, 600, 191, "knob over base"},
                         Probe{155, 455, 0, "a corner of the base square, off the disc"}}) {
    const Ogre::ColourValue colour = GlTestWindow::pixelOf(window, p.x, p.y);
    EXPECT_NEAR(colour.r * 255, p.grey, 6) << p.where;
    EXPECT_NEAR(colour.b * 255, p.grey, 6) << p.where;
  }
}

TEST_F(JoystickGlTest, aMissingImageIsLoggedOnceAndScriptsStillMakeJoysticks) {
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  const Ogre::FileInfoListPtr found = groups.findResourceFileInfo("General", "white_circle.png");
  ASSERT_EQ(found->size(), 1u);
  const std::string folder = found->front().archive->getName();
  const auto logged = [this] {
    const auto lines = log.recorder().lines();
    return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find("On-screen controls: cannot load white_circle.png") != std::string::npos;
    });
  };
  // Twice: the picture gone, back, and gone again.
  for (int round = 1; round <= 2; ++round) {
    // Both the loaded texture and its folder have to go, or the picture could still be found.
    Ogre::TextureManager::getSingleton().remove("white_circle.png", "General");
    groups.removeResourceLocation(folder, "General");
    const auto result =
        LuaState::run(engine->getLua(), "a = ZrvJoystick.new(); b = ZrvJoystick.new(); a:addToScene(nil)");
    // Restored before the assertion, which would otherwise leave the test with the folder still
    // missing.
    groups.addResourceLocation(folder, "FileSystem", "General");
    ASSERT_TRUE(result) << result.error;
    engine->setRunning(true);
    renderFrame();
    EXPECT_EQ(logged(), round) << "once for the two joysticks of round " << round;
    // The successful load between the rounds matters: the second round expects a new log line, so
    // a failure after a success is reported again.
    EXPECT_NE(loadWhiteCircleTexture(), nullptr) << "the picture is back";
    EXPECT_EQ(logged(), round);
  }
}
