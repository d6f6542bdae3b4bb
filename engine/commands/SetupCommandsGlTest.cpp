// A played game's set-up as the window shows it, under Xvfb.
#include "engine/app/ZrvSetup.h"
#include "engine/core/WindowedEngineFixture.h"
#include "engine/document/ZrvSourceFiles.h"
#include "testing/GlTestWindow.h"

#include <OgreRenderWindow.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class SetupCommandsGlTest : public WindowedEngineTest {
 protected:
  // Without an engine the stop is skipped, but the shared store and colour are put back either
  // way.
  void TearDown() override {
    if (engine) {
      engine->stop(nullptr);
      for (int frame = 0; frame < 5; ++frame) renderFrame();
    }
    store->clear();
    ZrvSetup::getInstance()->setBackgroundColor(background);
    WindowedEngineTest::TearDown();
  }

  // Read while the fixture is constructed, before any game can change the shared setting.
  const std::string background = ZrvSetup::getInstance()->getBackgroundColor();
  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
};

}  // namespace

TEST_F(SetupCommandsGlTest, theSetupsBackgroundColourFillsTheWindow) {
  store->clear();
  ASSERT_TRUE(store->addSourceFile(R"(<Quillmoor3D><Setup backgroundColor="#336699"/></Quillmoor3D>)"));
  engine->play();
  ASSERT_TRUE(framesUntilPlaying());
  // Until a frame drawn since the set-up ran shows its colour.
  Ogre::ColourValue centre;
  // `centre` keeps the last pixel read, so if the colour never appears the checks below fail with
  // the value actually seen. The target is 51, 102, 153 out of 255, with 2 steps of tolerance for
  // rounding.
  renderFramesUntil([&] {
    centre = GlTestWindow::pixelOf(*engine->getWindow(), 960, 540);
    return std::abs(centre.r * 255 - 0x33) <= 2 && std::abs(centre.g * 255 - 0x66) <= 2 &&
           std::abs(centre.b * 255 - 0x99) <= 2;
  });
  EXPECT_NEAR(centre.r * 255, 0x33, 2);
  EXPECT_NEAR(centre.g * 255, 0x66, 2);
  EXPECT_NEAR(centre.b * 255, 0x99, 2);
}
