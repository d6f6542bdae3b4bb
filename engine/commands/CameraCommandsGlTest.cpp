// What a played game's camera commands show, in the engine's window under
// Xvfb.
#include "engine/core/WindowedEngineFixture.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/script/binding/LuaBinding.h"
#include "testing/GlTestWindow.h"

#include <OgreRenderWindow.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Plays small XML games in a real window and judges the camera by single pixels of the drawn view.
// The background is pure blue, so a sampled pixel that differs from it counts as an object. A test
// adds its document through playGame, draws a few frames so that the camera can act, then samples
// the view. The source store is a shared instance, so it is emptied before and after each test.
const Ogre::ColourValue kBackground(0.0f, 0.0f, 1.0f);

class CameraCommandsGlTest : public WindowedEngineTest {
 protected:
  void SetUp() override {
    WindowedEngineTest::SetUp();
    if (HasFatalFailure()) return;
    store->clear();
  }
  // Runs even when SetUp failed fatally, hence the check that an engine exists before stopping it.
  void TearDown() override {
    if (engine) {
      engine->stop(nullptr);
      renderFrames(5);
    }
    store->clear();
    WindowedEngineTest::TearDown();
  }
  void renderFrames(int count) {
    for (int frame = 0; frame < count; ++frame) renderFrame();
  }
  // A failed ASSERT leaves only this helper, not the calling test, and then the background colour
  // is never set.
  void playGame(const std::string& body) {
    ASSERT_TRUE(store->addSourceFile("<Quillmoor3D>" + body + "</Quillmoor3D>"));
    engine->play();
    ASSERT_TRUE(framesUntilPlaying());
    engine->setBackgroundColor(kBackground);
  }
  void run(const std::string& code) {
    auto result = LuaState::run(engine->getLua(), code);
    ASSERT_TRUE(result) << result.error;
  }
  bool showsBackground(unsigned x, unsigned y) {
    const Ogre::ColourValue colour = GlTestWindow::pixelOf(*engine->getWindow(), x, y);
    return std::abs(colour.r - kBackground.r) < 0.05f && std::abs(colour.g - kBackground.g) < 0.05f &&
           std::abs(colour.b - kBackground.b) < 0.05f;
  }
  bool showsObjectInTheMiddle() { return !showsBackground(960, 540); }

  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
};

}  // namespace

TEST_F(CameraCommandsGlTest, aLookAtControllerKeepsThePlayerInTheMiddleOfTheView) {
  playGame(R"(<Cube name="Player" x="500" y="80" z="-300" width="40" height="40" depth="40"/>
    <SetCamera x="0" y="100" z="200"/>
    <CameraController controllerType="lookAt" lookAtObject="Player"/>)");
  renderFrames(3);
  EXPECT_TRUE(showsObjectInTheMiddle());
  // Blue corners show that the middle pixel is a small object and not a view filled with some
  // other colour.
  EXPECT_TRUE(showsBackground(20, 20));
  EXPECT_TRUE(showsBackground(1900, 1060));

  // The player moves across; the camera turns after it.
  run("main.globalVars.Player.x = -600 main.globalVars.Player.z = 400");
  renderFrames(3);
  EXPECT_TRUE(showsObjectInTheMiddle());
}

TEST_F(CameraCommandsGlTest, aCameraMovedUpSeesTheObjectLowerInTheView) {
  // A wide, flat plate ahead of the unturned camera (scripts see the
  // mirrored frame, which looks along +z) fills the middle of the view;
  // from 150 units higher it lies below the middle.
  playGame(R"(<Cube name="Plate" y="0" z="600" width="400" height="40" depth="10"/>
    <SetCamera x="0" y="0" z="0" rotationX="0" rotationY="0" rotationZ="0"/>)");
  renderFrames(2);
  const bool seenAhead = showsObjectInTheMiddle();
  engine->stop(nullptr);
  renderFrames(5);
  // playGame adds to the store, so the first game's document must go before the second is added.
  store->clear();
  playGame(R"(<Cube name="Plate" y="0" z="600" width="400" height="40" depth="10"/>
    <SetCamera x="0" y="0" z="0" rotationX="0" rotationY="0" rotationZ="0"/><MoveCamera moveUp="150"/>)");
  renderFrames(2);
  EXPECT_TRUE(seenAhead);
  // The plate spans y -20 to 20. Seen from y 150, its top edge is 130 units below the eye line at
  // a distance of about 600, so the middle pixel looks over it.
  EXPECT_FALSE(showsObjectInTheMiddle());
}
