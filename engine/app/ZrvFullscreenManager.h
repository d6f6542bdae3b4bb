#pragma once

#include <memory>

namespace Zorvane3D {

class ZrvEventManager;

// Keeps a game's full-screen request apart from the window's state: the
// request stands until the game stops or the user presses Escape, and when
// the window has dropped out of full screen meanwhile, the next mouse press
// re-enters it and that press and its release are swallowed. The process
// has one (getInstance); tests make their own, since a lock lasts for the
// manager's life. Main thread.
class ZrvFullscreenManager {
 public:
  static ZrvFullscreenManager* getInstance();

  ZrvFullscreenManager();
  // Takes its Escape listener off the event bus.
  ~ZrvFullscreenManager();
  ZrvFullscreenManager(const ZrvFullscreenManager&) = delete;
  ZrvFullscreenManager& operator=(const ZrvFullscreenManager&) = delete;

  // A game's request to enter or leave full screen.
  void requestFullscreen(bool on);
  // Full screen for good: later requests and Escape are ignored.
  void lockFullscreenIgnoringEscape();
  void beginFullscreenEntry() { setWindowFullscreen(true); }
  // The user's Escape.
  void exitFullscreenOnEscape();
  // Called on every mouse press: true when this press re-entered full
  // screen and must not reach the game.
  bool consumePendingFullscreenClick();
  // Called on every mouse release: true for the release of such a press.
  bool consumeMatchingRelease();

  bool isWindowFullscreen() const;
  void setWindowFullscreen(bool on);
  // Leaves full screen on Escape (key event 8); registered once.
  void registerEscapeListener();

  bool isRequested() const { return requested; }
  bool isLocked() const { return locked; }
  bool wasExitedWithEscape() const { return exitedWithEscape; }

 private:
  std::shared_ptr<ZrvEventManager> eventManager;
  bool requested = false;
  bool exitedWithEscape = false;
  bool locked = false;
  bool enteredByClick = false;
  bool releasePending = false;
  int escapeListenerId = -1;
};

}  // namespace Zorvane3D
