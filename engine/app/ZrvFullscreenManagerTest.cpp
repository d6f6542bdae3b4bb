/*
 * Drives managers through requests, key events, presses and releases, and checks their flags. Key
 * events travel over the process's shared event bus, so a manager hears Escape only after its
 * first request has registered the listener.
 */
#include "engine/app/ZrvFullscreenManager.h"

#include "engine/app/ZrvEventManager.h"
#include "engine/app/ZrvKeyboardEvent.h"
#include "engine/app/ZrvListenerMode.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

// Without a window the manager keeps its flags only; the window itself is
// switched in the GL tests. Each test has a manager of its own, beside the
// process's one, which it leaves alone.
namespace {

// Reaches every listener for pressed keys on the shared bus, not just the manager under test.
void pressKey(int key) {
  ZrvEventManager::getInstance()->fireEvents(ZrvEventEnum::KeyPressed,
                                             std::make_shared<ZrvKeyboardEvent>(ZrvEventEnum::KeyPressed, key), true);
}

}  // namespace

TEST(FullscreenManager, aStandingRequestTakesOnePressAndItsReleaseToReenter) {
  ZrvFullscreenManager manager;
  EXPECT_FALSE(manager.consumePendingFullscreenClick()) << "no request";
  manager.requestFullscreen(true);
  // A second request while one stands must not disturb the first.
  manager.requestFullscreen(true);
  // With no window, the window never counts as full screen, so the press is taken as a re-entry.
  EXPECT_TRUE(manager.consumePendingFullscreenClick());
  EXPECT_FALSE(manager.consumePendingFullscreenClick()) << "entered by that click already";
  EXPECT_TRUE(manager.consumeMatchingRelease());
  EXPECT_FALSE(manager.consumeMatchingRelease()) << "exactly one release";
  manager.requestFullscreen(false);
  EXPECT_FALSE(manager.isRequested());
}

TEST(FullscreenManager, escapeEndsTheRequestUntilTheGameAsksAgain) {
  ZrvFullscreenManager manager;
  manager.requestFullscreen(true);
  pressKey(13);
  EXPECT_TRUE(manager.isRequested()) << "only Escape leaves";
  pressKey(27);
  EXPECT_FALSE(manager.isRequested());
  EXPECT_TRUE(manager.wasExitedWithEscape());
  EXPECT_FALSE(manager.consumePendingFullscreenClick());

  manager.requestFullscreen(true);
  EXPECT_FALSE(manager.wasExitedWithEscape());
  // This press leaves a release pending, which the withdrawal below has to clear.
  EXPECT_TRUE(manager.consumePendingFullscreenClick());
  manager.requestFullscreen(false);
  EXPECT_FALSE(manager.consumeMatchingRelease()) << "a withdrawn request forgets the pending release";
}

TEST(FullscreenManager, lockedFullScreenIgnoresRequestsAndEscapeForTheManagersLife) {
  ZrvFullscreenManager manager;
  // Requested before locking because the lock itself registers no Escape listener; without this
  // line the key press further down would reach nothing and prove nothing.
  manager.requestFullscreen(true);
  manager.lockFullscreenIgnoringEscape();
  EXPECT_TRUE(manager.isLocked());
  manager.requestFullscreen(false);
  EXPECT_TRUE(manager.isRequested());
  pressKey(27);
  EXPECT_TRUE(manager.isRequested());
  EXPECT_FALSE(manager.wasExitedWithEscape());
  EXPECT_FALSE(ZrvFullscreenManager::getInstance()->isLocked()) << "the process's manager is another";
}

TEST(FullscreenManager, aManagerGoneTakesItsEscapeListenerWithIt) {
  auto events = ZrvEventManager::getInstance();
  // Listener ids grow by one: the manager's is the one after this.
  const int probe = events->addEventListener(ZrvEventEnum::KeyPressed, [](auto) {}, ZrvListenerMode::Always);
  events->removeEventListener(ZrvEventEnum::KeyPressed, probe);
  const int escapeListener = probe + 1;
  {
    ZrvFullscreenManager manager;
    // The constructor registers nothing; the request does, and takes the id predicted above.
    manager.requestFullscreen(true);
    EXPECT_TRUE(events->isCallbackRegistered(ZrvEventEnum::KeyPressed, escapeListener));
  }
  // The block's end has destroyed the manager, and its destructor must have removed the listener.
  EXPECT_FALSE(events->isCallbackRegistered(ZrvEventEnum::KeyPressed, escapeListener));
  // Would reach the manager that is gone.
  pressKey(27);
}
