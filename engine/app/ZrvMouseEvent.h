#pragma once

#include "engine/app/ZrvEvent.h"

#include <OgreInput.h>

namespace Zorvane3D {

// Mouse events (types 1 to 7): pointer position, previous position and
// movement in the scaled pixel space of games, and the button concerned.
class ZrvMouseEvent : public ZrvEvent {
 public:
  // The float arguments are truncated toward zero; values outside the int
  // range saturate and NaN gives 0.
  ZrvMouseEvent(ZrvEventEnum type, int x, int y, float oldX, float oldY, float mx, float my,
                OgreBites::ButtonType button);

  int getX() const { return x; }
  int getY() const { return y; }
  int getOldX() const { return oldX; }
  int getOldY() const { return oldY; }
  int getMX() const { return mx; }
  int getMY() const { return my; }
  OgreBites::ButtonType getButton() const { return button; }

 private:
  int x;
  int y;
  int oldX;
  int oldY;
  int mx;
  int my;
  OgreBites::ButtonType button;
};

}  // namespace Zorvane3D
