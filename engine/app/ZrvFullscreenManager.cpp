/*
 * Tracks a game's wish for full screen in flags and passes it on to the SDL window when there is
 * one. A request sets the wish, Escape or a withdrawal ends it, and a lock fixes it. Mouse presses
 * consult the flags to re-enter a window that has dropped out, and the matching release is then
 * swallowed too. The flags change even without a window.
 */
#include "engine/app/ZrvFullscreenManager.h"

#include "engine/app/ZrvAppContext.h"
#include "engine/app/ZrvEventManager.h"
#include "engine/app/ZrvKeyboardEvent.h"
#include "utils/core/ZrvLog.h"

#include <OgreLogManager.h>
#include <SDL.h>

namespace Zorvane3D {

namespace {

// The ASCII code of Escape, compared with the key code of the keyboard event.
constexpr int kEscape = 27;

// Read at each use: the context is the process's one window owner, and a
// pointer kept from an earlier context would outlive it.
SDL_Window* primaryWindow() {
  const ZrvAppContext* context = ZrvAppContext::getInstance();
  return context ? context->getPrimaryNativeWindow() : nullptr;
}

// Without a context this is false, so the flags work as on a desktop.
bool isMobile() {
  const ZrvAppContext* context = ZrvAppContext::getInstance();
  return context && context->isMobile();
}

}  // namespace

ZrvFullscreenManager::ZrvFullscreenManager() : eventManager(ZrvEventManager::getInstance()) {}

ZrvFullscreenManager::~ZrvFullscreenManager() {
  // The listener holds a bare pointer to this manager, so it must go first; -1 means none was
  // registered.
  if (escapeListenerId != -1) eventManager->removeEventListener(ZrvEventEnum::KeyPressed, escapeListenerId);
}

ZrvFullscreenManager* ZrvFullscreenManager::getInstance() {
  static ZrvFullscreenManager instance;
  return &instance;
}

void ZrvFullscreenManager::setWindowFullscreen(bool on) {
  if (isMobile()) return;
  SDL_Window* window = primaryWindow();
  if (!window) return;
  // SDL returns 0 on success. A failure is only logged, and the flags keep the request.
  if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0 &&
      Ogre::LogManager::getSingletonPtr()) {
    ZrvLog::message(std::string("ZrvFullscreenManager: SDL_SetWindowFullscreen failed: ") + SDL_GetError());
  }
}

bool ZrvFullscreenManager::isWindowFullscreen() const {
  SDL_Window* window = primaryWindow();
  return window && (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void ZrvFullscreenManager::requestFullscreen(bool on) {
  if (locked || isMobile()) return;
  if (!on) {
    requested = false;
    enteredByClick = false;
    releasePending = false;
    setWindowFullscreen(false);
    return;
  }
  // Cleared before the early return. A repeated request changes nothing else, so it does not allow
  // another click entry.
  exitedWithEscape = false;
  if (requested) return;
  requested = true;
  enteredByClick = false;
  registerEscapeListener();
  setWindowFullscreen(true);
}

void ZrvFullscreenManager::registerEscapeListener() {
  if (escapeListenerId != -1) return;
  escapeListenerId = eventManager->addEventListener(
      ZrvEventEnum::KeyPressed,
      [this](std::shared_ptr<ZrvEvent> event) {
        auto key = std::dynamic_pointer_cast<ZrvKeyboardEvent>(event);
        if (key && key->getKey() == kEscape) exitFullscreenOnEscape();
      },
      ZrvListenerMode::Always);
}

void ZrvFullscreenManager::exitFullscreenOnEscape() {
  if (locked || !requested) return;
  enteredByClick = false;
  releasePending = false;
  requested = false;
  exitedWithEscape = true;
  setWindowFullscreen(false);
}

void ZrvFullscreenManager::lockFullscreenIgnoringEscape() {
  if (isMobile()) return;
  requested = true;
  exitedWithEscape = false;
  // Nothing in this class clears the lock.
  locked = true;
  enteredByClick = false;
  setWindowFullscreen(true);
}

bool ZrvFullscreenManager::consumePendingFullscreenClick() {
  // enteredByClick limits a request to one re-entry. Without a window isWindowFullscreen stays
  // false, and every press would otherwise be swallowed.
  if (!requested || exitedWithEscape || enteredByClick) return false;
  if (isWindowFullscreen()) return false;
  setWindowFullscreen(true);
  enteredByClick = true;
  releasePending = true;
  return true;
}

bool ZrvFullscreenManager::consumeMatchingRelease() {
  if (!releasePending) return false;
  // Cleared on use, so one press swallows one release.
  releasePending = false;
  return true;
}

}  // namespace Zorvane3D
