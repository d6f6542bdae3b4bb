#include "engine/app/ZrvFullscreenManager.h"

#include "engine/app/ZrvEventManager.h"
#include "engine/app/ZrvKeyboardEvent.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

// Without a window the manager keeps its flags only; the window itself is
// switched in the GL tests. The manager is one per process: each test
// leaves it without a request.
namespace {

void pressKey(int key) {
  ZrvEventManager::getInstance()->fireEvents(ZrvEventEnum::KeyPressed,
                                             std::make_shared<ZrvKeyboardEvent>(ZrvEventEnum::KeyPressed, key), true);
}

}  // namespace

TEST(FullscreenManager, aStandingRequestTakesOnePressAndItsReleaseToReenter) {
  ZrvFullscreenManager* manager = ZrvFullscreenManager::getInstance();
  EXPECT_FALSE(manager->consumePendingFullscreenClick()) << "no request";
  manager->requestFullscreen(true);
  manager->requestFullscreen(true);
  EXPECT_TRUE(manager->consumePendingFullscreenClick());
  EXPECT_FALSE(manager->consumePendingFullscreenClick()) << "entered by that click already";
  EXPECT_TRUE(manager->consumeMatchingRelease());
  EXPECT_FALSE(manager->consumeMatchingRelease()) << "exactly one release";
  manager->requestFullscreen(false);
  EXPECT_FALSE(manager->isRequested());
}

TEST(FullscreenManager, escapeEndsTheRequestUntilTheGameAsksAgain) {
  ZrvFullscreenManager* manager = ZrvFullscreenManager::getInstance();
  manager->requestFullscreen(true);
  pressKey(13);
  EXPECT_TRUE(manager->isRequested()) << "only Escape leaves";
  pressKey(27);
  EXPECT_FALSE(manager->isRequested());
  EXPECT_TRUE(manager->wasExitedWithEscape());
  EXPECT_FALSE(manager->consumePendingFullscreenClick());

  manager->requestFullscreen(true);
  EXPECT_FALSE(manager->wasExitedWithEscape());
  EXPECT_TRUE(manager->consumePendingFullscreenClick());
  manager->requestFullscreen(false);
  EXPECT_FALSE(manager->consumeMatchingRelease()) << "a withdrawn request forgets the pending release";
}

// Locking is for good, so this runs last.
TEST(FullscreenManager, zLockedFullScreenIgnoresRequestsAndEscape) {
  ZrvFullscreenManager* manager = ZrvFullscreenManager::getInstance();
  manager->lockFullscreenIgnoringEscape();
  manager->requestFullscreen(false);
  EXPECT_TRUE(manager->isRequested());
  pressKey(27);
  EXPECT_TRUE(manager->isRequested());
  EXPECT_FALSE(manager->wasExitedWithEscape());
}
