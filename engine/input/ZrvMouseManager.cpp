/*
 * Turns raw mouse input into stored state and bus events. Each handler scales window pixels to
 * game pixels, updates the position, movement, button or wheel fields, and only then fires, so a
 * listener that asks the manager already sees the new values. Presses also feed the double-click
 * check, which keeps the time and place of the last unpaired left press. Touch-look writes the
 * same movement field as the mouse but fires nothing.
 */
#include "engine/input/ZrvMouseManager.h"

#include "engine/app/ZrvAppContext.h"
#include "engine/app/ZrvEventManager.h"
#include "engine/app/ZrvMouseEvent.h"
#include "engine/input/TouchTracker.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>

namespace Zorvane3D {

namespace {

// Strictly under 10 pixels each way and under 500 ms apart.
constexpr int kDoubleClickDistance = 9;
constexpr std::int64_t kDoubleClickNanoseconds = 499'999'999;

// Without an app context pixels pass through unchanged.
float inputScale() {
  const ZrvAppContext* context = ZrvAppContext::getInstance();
  return context ? context->getCurrentInputScale() : 1.0f;
}

// The cast drops the fraction towards zero: 3 at scale 0.5 gives 1, and -3 gives -1.
int scaled(int value, float scale) { return static_cast<int>(static_cast<float>(value) * scale); }

}  // namespace

ZrvMouseManager::ZrvMouseManager() : eventManager(ZrvEventManager::getInstance()) {}

std::shared_ptr<ZrvMouseManager> ZrvMouseManager::getInstance() {
  static const std::shared_ptr<ZrvMouseManager> instance = std::make_shared<ZrvMouseManager>();
  return instance;
}

void ZrvMouseManager::setMouseButtonDown(OgreBites::ButtonType button, bool down) { buttonStates[button] = down; }

// Looks up with find, since operator[] would insert an entry and cannot be used in a const method.
bool ZrvMouseManager::isMouseButtonDown(OgreBites::ButtonType button) const {
  const auto found = buttonStates.find(button);
  return found != buttonStates.end() && found->second;
}

void ZrvMouseManager::setMouseLocked(bool lock) {
  if (lock == locked) return;
  locked = lock;
  // Set before relative mode is switched on, because SDL chooses how to run that mode at the
  // switch.
  if (lock) SDL_SetHint("SDL_MOUSE_RELATIVE_MODE_WARP", "1");
  if (ZrvAppContext* context = ZrvAppContext::getInstance()) context->setWindowGrab(lock);
  SDL_SetRelativeMouseMode(lock ? SDL_TRUE : SDL_FALSE);
  // Motion gathered before the lock must not count as the first turn of the view.
  if (lock) movement = {};
  relativeMode = lock;
}

bool ZrvMouseManager::fire(ZrvEventEnum type, int x, int y, int oldX, int oldY, int mx, int my,
                           OgreBites::ButtonType button) {
  auto event = std::make_shared<ZrvMouseEvent>(type, x, y, static_cast<float>(oldX), static_cast<float>(oldY),
                                               static_cast<float>(mx), static_cast<float>(my), button);
  return eventManager->fireEvents(type, std::move(event), true);
}

bool ZrvMouseManager::HandleMousePressEvent(const OgreBites::MouseButtonEvent& event, ZrvEventEnum type, bool down) {
  const float scale = inputScale();
  const auto button = static_cast<OgreBites::ButtonType>(event.button);
  previousPosition = {};
  movement = {};
  position = {scaled(event.x, scale), scaled(event.y, scale)};

  // On a mobile build the on-screen mouse-button controls own the left
  // button while the mouse is locked.
  const ZrvAppContext* context = ZrvAppContext::getInstance();
  // The button state is left alone in this case, but the event below still goes out.
  const bool controlsOwnLeft = context && context->isMobile() && relativeMode && button == OgreBites::BUTTON_LEFT;
  if (!controlsOwnLeft) buttonStates[button] = down;

  const bool result = fire(type, position.x, position.y, 0, 0, 0, 0, button);

  if (type == ZrvEventEnum::MousePressed && button == OgreBites::BUTTON_LEFT) {
    const std::int64_t now = clock.nowNanoseconds();
    if (std::abs(position.x - lastClickPosition.x) <= kDoubleClickDistance &&
        std::abs(position.y - lastClickPosition.y) <= kDoubleClickDistance &&
        now - lastClickTime <= kDoubleClickNanoseconds) {
      // The bus's answer to this second event is dropped; the caller gets the one for the press.
      fire(ZrvEventEnum::DoubleClick, position.x, position.y, 0, 0, 0, 0, OgreBites::BUTTON_LEFT);
      // The next press starts a new pair.
      lastClickTime = 0;
    } else {
      // A press that completes no pair becomes the first of the next: left presses on one spot at
      // 1000, 1600 and 1900 ms give one double click, at the third.
      lastClickTime = now;
      lastClickPosition = position;
    }
  }
  return result;
}

bool ZrvMouseManager::HandleMouseMoveEvent(const OgreBites::MouseMotionEvent& event) {
  const float scale = inputScale();
  const Position old = position;
  position = {scaled(event.x, scale), scaled(event.y, scale)};
  previousPosition = old;
  // A finger held by an on-screen control must not turn the view.
  movement = TouchTracker::getInstance()->isPrimaryTouchReserved()
                 ? Position{}
                 : Position{scaled(event.xrel, scale), scaled(event.yrel, scale)};

  const bool result =
      fire(ZrvEventEnum::MouseMoved, position.x, position.y, old.x, old.y, movement.x, movement.y, OgreBites::BUTTON_LEFT);
  // No hit testing here: each listener decides whether the pointer entered
  // or left its own object.
  for (ZrvEventEnum type : {ZrvEventEnum::MouseOut, ZrvEventEnum::MouseOver}) {
    // Spares building an event on each motion when nobody listens for it.
    if (eventManager->hasListeners(type)) {
      fire(type, position.x, position.y, old.x, old.y, movement.x, movement.y, OgreBites::BUTTON_LEFT);
    }
  }
  return result;
}

bool ZrvMouseManager::HandleMouseWheelEvent(const OgreBites::MouseWheelEvent& event) {
  // The newest step replaces the one before; steps are not added up.
  wheelDelta = static_cast<float>(event.y);
  return fire(ZrvEventEnum::MouseWheel, position.x, position.y, 0, 0, 0, event.y, OgreBites::BUTTON_LEFT);
}

void ZrvMouseManager::touchLookPressed(int fingerId, int x, int y, int screenWidth) {
  // One finger steers at a time. With a width of 1280, x = 640 is accepted and 639 is not.
  if (touchLookFinger != -1 || TouchTracker::getInstance()->isTouchReserved(fingerId) || x < screenWidth / 2) return;
  touchLookFinger = fingerId;
  touchLookPosition = {x, y};
}

void ZrvMouseManager::touchLookMoved(int fingerId, int x, int y) {
  if (fingerId != touchLookFinger) return;
  // Asked again on each move, because a control may reserve the finger after it has landed.
  if (TouchTracker::getInstance()->isTouchReserved(fingerId)) {
    touchLookFinger = -1;
    return;
  }
  const float scale = inputScale();
  const int dx = x - touchLookPosition.x;
  const int dy = y - touchLookPosition.y;
  touchLookPosition = {x, y};
  // Rounds where the mouse path truncates: a step of 3 at scale 0.5 gives 2 rather than 1. The
  // stored touch position stays unscaled, so rounding errors do not build up in it.
  movement = {static_cast<int>(std::lround(static_cast<float>(dx) * scale)),
              static_cast<int>(std::lround(static_cast<float>(dy) * scale))};
}

void ZrvMouseManager::touchLookReleased(int fingerId) {
  if (fingerId == touchLookFinger) touchLookFinger = -1;
}

}  // namespace Zorvane3D
