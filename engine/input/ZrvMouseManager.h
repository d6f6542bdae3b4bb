#pragma once

#include "engine/app/ZrvEventEnum.h"
#include "engine/input/ZrvInputClock.h"

#include <OgreInput.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace Zorvane3D {

class ZrvEventManager;

// The process-wide record of the mouse: pointer position and movement in the
// scaled pixels games see, the last wheel step, the buttons held, the lock
// to the window (relative mode) and the finger that steers the view on a
// touch screen. Turns mouse input into the bus events 1 to 7. Main thread.
class ZrvMouseManager : public std::enable_shared_from_this<ZrvMouseManager> {
 public:
  struct Position {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Position&) const = default;
  };

  ZrvMouseManager();

  // The one manager of the process, created on first use.
  static std::shared_ptr<ZrvMouseManager> getInstance();

  void setMousePosition(int x, int y) { position = {x, y}; }
  void setOldMousePosition(int x, int y) { previousPosition = {x, y}; }
  void setMouseMovement(int x, int y) { movement = {x, y}; }
  Position getMousePosition() const { return position; }
  Position getOldMousePosition() const { return previousPosition; }
  Position getMouseMovement() const { return movement; }
  std::int32_t getMouseX() const { return position.x; }
  std::int32_t getMouseY() const { return position.y; }
  std::int32_t getOldMouseX() const { return previousPosition.x; }
  std::int32_t getOldMouseY() const { return previousPosition.y; }
  std::int32_t getMouseMovementX() const { return movement.x; }
  std::int32_t getMouseMovementY() const { return movement.y; }

  // Consumers reset these after using them.
  float getMouseWheelDelta() const { return wheelDelta; }
  void resetMouseWheelDelta() { wheelDelta = 0.0f; }
  void resetMouseMovement() { movement = {}; }

  // Locking grabs the window's input and switches SDL's relative mode on.
  // With a context but no window OGRE's grab throws after the flag changed.
  void setMouseLocked(bool locked);
  bool isMouseLocked() const { return locked; }
  bool isRelativeMode() const { return relativeMode; }
  // The look flag alone, as a game's mouse-lock setting asks for it.
  void setRelativeMode(bool value) { relativeMode = value; }

  void setMouseButtonDown(OgreBites::ButtonType button, bool down);
  bool isMouseButtonDown(OgreBites::ButtonType button) const;

  // Each returns what the bus answered for the first event it fired.
  bool HandleMousePressEvent(const OgreBites::MouseButtonEvent& event, ZrvEventEnum type, bool down);
  bool HandleMouseMoveEvent(const OgreBites::MouseMotionEvent& event);
  bool HandleMouseWheelEvent(const OgreBites::MouseWheelEvent& event);

  // Touch-look, in window pixels: a finger that lands on the right half of
  // the screen turns its motion into mouse movement.
  void touchLookPressed(int fingerId, int x, int y, int screenWidth);
  void touchLookMoved(int fingerId, int x, int y);
  void touchLookReleased(int fingerId);

  void setClock(ZrvInputClock newClock) { clock = std::move(newClock); }

 private:
  bool fire(ZrvEventEnum type, int x, int y, int oldX, int oldY, int mx, int my, OgreBites::ButtonType button);

  Position position;
  Position previousPosition;
  Position movement;
  std::unordered_map<OgreBites::ButtonType, bool> buttonStates;
  std::shared_ptr<ZrvEventManager> eventManager;
  float wheelDelta = 0.0f;
  std::int64_t lastClickTime = 0;
  Position lastClickPosition;
  bool locked = false;
  bool relativeMode = false;
  std::int32_t touchLookFinger = -1;
  Position touchLookPosition;
  ZrvInputClock clock;
};

}  // namespace Zorvane3D
