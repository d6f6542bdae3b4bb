/*
 * Draws a video object in a real engine window and checks it from the outside, by pixels copied
 * back from the window and by a script counter that the skip hook raises. The fixture sets a white
 * background and ties the video to that counter; the helpers render frames around pixel reads and
 * mouse events. Those frames drive both the drawing and the button, so a check made without them
 * would see an older state.
 */
#include "engine/ui2d/ZrvVideo.h"

#include "engine/core/WindowedEngineFixture.h"
#include "engine/input/InputEvents.h"
#include "engine/script/binding/LuaBinding.h"
#include "testing/FramesUntil.h"

#include <OgreImage.h>
#include <OgreRenderWindow.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The video with the player this build has, which never opens anything.
class VideoGlTest : public WindowedEngineTestOf<PlayableEngine> {
 protected:
  void SetUp() override {
    WindowedEngineTestOf::SetUp();
    // A fatal assertion in the base set-up returns from that function only, so without this check
    // the code below could use an engine that failed to start.
    if (HasFatalFailure()) return;
    engine->setBackgroundColor(Ogre::ColourValue::White);
    ASSERT_TRUE(LuaState::run(engine->getLua(), R"(
      skips = 0
      main = {globalVars = {functions = {skipped = {{event = function() skips = skips + 1 end}}}}}
    )"));
    video = std::make_shared<ZrvVideo>();
    video->setOnVideoSkipped("skipped");
    video->setShowSkipButton(1);
  }
  void TearDown() override {
    video.reset();
    WindowedEngineTestOf::TearDown();
  }
  // ImGui shows a frame's 2D pass one frame later.
  Ogre::ColourValue pixelAt(int x, int y) {
    renderFrame();
    renderFrame();
    Ogre::RenderWindow& window = *engine->getWindow();
    Ogre::Image shot(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
    window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), shot.getPixelBox());
    return shot.getColourAt(x, y, 0);
  }
  void click(int x, int y) {
    engine->mouseMoved(motion(x, y));
    // A frame passes between move, press and release, so the button meets them as separate steps
    // of one click.
    renderFrame();
    engine->mousePressed(button(x, y, true));
    renderFrame();
    engine->mouseReleased(button(x, y, false));
    renderFrame();
  }
  std::string eval(const std::string& code) {
    auto result = LuaState::run(engine->getLua(), "return tostring(" + code + ")");
    return result && !result.values.empty() ? result.values.front().as<std::string>() : "error";
  }

  std::shared_ptr<ZrvVideo> video;
};

}  // namespace

TEST_F(VideoGlTest, aRunningGameShowsABlackViewAtTheVideosAlpha) {
  engine->add2DObject(video.get(), nullptr);
  EXPECT_GT(pixelAt(100, 100).r, 0.9f);  // edit mode: nothing drawn
  engine->setRunning(true);
  EXPECT_LT(pixelAt(100, 100).r, 0.05f);
  EXPECT_LT(pixelAt(1000, 900).g, 0.05f);
  video->setAlpha(0.5f);
  // Black at alpha 0.5 over white leaves 1 x (1 - 0.5) = 0.5 in a channel.
  const Ogre::ColourValue half = pixelAt(100, 100);
  EXPECT_NEAR(half.r, 0.5f, 0.05f);
  EXPECT_NEAR(half.b, 0.5f, 0.05f);
}

TEST_F(VideoGlTest, aClickOnTheSkipButtonCallsTheHookAndClearsPlay) {
  engine->setRunning(true);
  ::testing::internal::CaptureStderr();
  video->setVideoURL("intro.mp4");
  ::testing::internal::GetCapturedStderr();
  video->setPlay(1);
  ASSERT_TRUE(video->isInScene());
  // Top right of 1920 x 1080: (1828, 12) to (1908, 44); the button's own
  // colour shows there.
  const Ogre::ColourValue face = pixelAt(1868, 16);
  EXPECT_NEAR(face.r, 58 / 255.0f, 0.03f);
  EXPECT_NEAR(face.g, 90 / 255.0f, 0.03f);
  // x = 1800 lies 28 pixels left of the button's edge at 1828 and must not count; (1868, 28) is
  // the button's centre.
  click(1800, 28);
  EXPECT_EQ(eval("skips"), "0");
  click(1868, 28);
  EXPECT_TRUE(Testing::framesUntil([this] { renderFrame(); }, [this] { return eval("skips") == "1"; },
                                   std::chrono::seconds(10)))
      << "the skip button's click";
  EXPECT_EQ(video->getPlay(), 0);
  // Playback is the hook's business: the video stays.
  EXPECT_EQ(video->getVisible(), 1);
}
