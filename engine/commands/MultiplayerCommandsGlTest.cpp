// A played game's Connect as the window shows it, under Xvfb: the join
// window over the game.
#include "engine/core/WindowedEngineFixture.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "testing/GlTestWindow.h"

#include <OgreRenderWindow.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The session and the tracker are single instances that outlive a test, so both ends of the
// fixture put them back. Otherwise a join window or an address left by one test would show up in
// the next.
class MultiplayerCommandsGlTest : public WindowedEngineTest {
 protected:
  void SetUp() override {
    WindowedEngineTest::SetUp();
    // A fatal failure in the base set-up only returns from that function, so it has to be asked
    // for here before going on.
    if (HasFatalFailure()) return;
    session.reset();
    tracker.arm();
  }
  void TearDown() override {
    tracker.armed = false;
    // The engine may be missing after a failed set-up. When it is there, the game is stopped and a
    // few frames are drawn before the session and the stored sources are cleared under it.
    if (engine) {
      engine->stop(nullptr);
      for (int frame = 0; frame < 5; ++frame) renderFrame();
    }
    session.reset();
    session.setProjectGuid("");
    store->clear();
    WindowedEngineTest::TearDown();
  }
  // The colours of the join window's area, one per pixel, every fourth
  // pixel across and down.
  std::vector<Ogre::ColourValue> windowArea(const ZrvMultiplayer::LoginRect& area) {
    std::vector<Ogre::ColourValue> colours;
    // The samples keep two pixels away from each edge. An area 100 pixels wide gives the columns
    // 2, 6, up to 94, which is 24 samples a row.
    for (float y = area.top + 2; y < area.top + area.height - 2; y += 4) {
      for (float x = area.left + 2; x < area.left + area.width - 2; x += 4) {
        colours.push_back(GlTestWindow::pixelOf(*engine->getWindow(), static_cast<unsigned>(x),
                                                static_cast<unsigned>(y)));
      }
    }
    return colours;
  }

  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
};

}  // namespace

TEST_F(MultiplayerCommandsGlTest, aPlayedConnectDrawsTheMultiplayerWindowOverTheGame) {
  store->clear();
  ASSERT_TRUE(store->addSourceFile(R"(<Quillmoor3D><Connect url="127.0.0.1"/></Quillmoor3D>)"));
  engine->play();
  ASSERT_TRUE(framesUntilPlaying());
  // A new window that sizes itself is drawn from its second frame on.
  renderFramesUntil([this] { return session.getLoginLayout().window.width != 0.0f; });
  // The layout can be known before the window's pixels are on the screen, so a few more frames
  // pass before they are read.
  for (int frame = 0; frame < 3; ++frame) renderFrame();

  EXPECT_EQ(session.getPrivateServerUrl(), "ws://127.0.0.1:49200");
  // This is a copy on purpose: cancelling sets the layout's width to 0, and the same area has to
  // be sampled again afterwards.
  const ZrvMultiplayer::LoginRect window = session.getLoginLayout().window;
  ASSERT_GT(window.width, 0.0f) << "the window was not drawn";
  ASSERT_GT(window.height, 0.0f);
  EXPECT_TRUE(tracker.findTarget("Join", 0, false, false).found);
  EXPECT_TRUE(tracker.findTarget("Cancel", 0, false, false).found);
  const std::vector<Ogre::ColourValue> shown = windowArea(window);

  // Cancelled, the game shows through where the window was.
  session.cancelLogin();
  for (int frame = 0; frame < 2; ++frame) renderFrame();
  EXPECT_EQ(session.getLoginLayout().window.width, 0.0f);
  const std::vector<Ogre::ColourValue> gone = windowArea(window);
  // The loop below indexes both lists together, so unequal sizes must end the test here.
  ASSERT_EQ(shown.size(), gone.size());
  std::size_t changed = 0;
  for (std::size_t index = 0; index < shown.size(); ++index) {
    const Ogre::ColourValue difference = shown[index] - gone[index];
    // The comparison adds 1 or 0. A difference of 0.02 in each channel sums to 0.06 and counts as
    // changed, while 0.01 in each sums to 0.03 and does not.
    changed += std::fabs(difference.r) + std::fabs(difference.g) + std::fabs(difference.b) > 0.05f;
  }
  EXPECT_GT(changed, shown.size() / 2) << "the window's pixels were the game's";
}
