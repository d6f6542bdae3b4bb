#include "engine/core/WindowedEngineFixture.h"

#include <SDL.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using FrameNetworkWaitTest = WindowedEngineTestOf<DefaultWindowEngine>;

}  // namespace

// An X server without a window manager never minimises a window; hiding
// stands for both.
TEST_F(FrameNetworkWaitTest, theFrameStepWaitsOnTheNetworkOnlyWhileTheWindowIsHidden) {
  SDL_Window* window = engine->getPrimaryNativeWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(engine->isWindowShown());
  EXPECT_EQ(engine->networkWaitMs(), 0) << "drawing: an open transfer must not hold a frame back";

  SDL_HideWindow(window);
  EXPECT_FALSE(engine->isWindowShown());
  EXPECT_GT(engine->networkWaitMs(), 0) << "hidden: the wait paces the loop";

  SDL_ShowWindow(window);
  EXPECT_TRUE(engine->isWindowShown());
  EXPECT_EQ(engine->networkWaitMs(), 0);
}
