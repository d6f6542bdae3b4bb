#pragma once

#include <OgreInput.h>

#include <cstdint>
#include <string>

namespace Zorvane3D {

// One step of a synthetic input sequence, as the editor's sequence tool
// fills it: op 0 move, 1 down, 2 up, 3 keyDown, 4 keyUp, 5 scroll, 6 wait.
struct ZrvInputStep {
  std::int32_t op = 0;
  // Target of a move; point of a scroll, where 0 keeps the cursor's value.
  std::int32_t x = 0;
  std::int32_t y = 0;
  OgreBites::ButtonType button = OgreBites::BUTTON_LEFT;
  // Key name of keyDown and keyUp (the keyboard's name table).
  std::string key;
  // Duration of a move or a wait.
  float seconds = 0.0f;
  // Wheel amount of a scroll.
  float amount = 0.0f;
};

}  // namespace Zorvane3D
