#pragma once

// Keyboard, mouse and touch events as the application shell hands them to the
// engine, for tests that drive the engine's input handling.

#include <OgreInput.h>

namespace Zorvane3D::Testing {

inline OgreBites::KeyboardEvent key(int code, bool down) {
  OgreBites::KeyboardEvent event{};
  event.type = down ? OgreBites::KEYDOWN : OgreBites::KEYUP;
  event.keysym.sym = code;
  return event;
}

inline OgreBites::MouseButtonEvent button(int x, int y, bool down, int which = OgreBites::BUTTON_LEFT) {
  OgreBites::MouseButtonEvent event{};
  event.type = down ? OgreBites::MOUSEBUTTONDOWN : OgreBites::MOUSEBUTTONUP;
  event.x = x;
  event.y = y;
  event.button = static_cast<unsigned char>(which);
  event.clicks = 1;
  return event;
}

inline OgreBites::MouseMotionEvent motion(int x, int y) {
  OgreBites::MouseMotionEvent event{};
  event.type = OgreBites::MOUSEMOTION;
  event.x = x;
  event.y = y;
  return event;
}

// A finger at a fraction of the display on each axis.
inline OgreBites::TouchFingerEvent finger(int id, float fractionX, float fractionY) {
  OgreBites::TouchFingerEvent event{};
  event.fingerId = id;
  event.x = fractionX;
  event.y = fractionY;
  return event;
}

}  // namespace Zorvane3D::Testing
