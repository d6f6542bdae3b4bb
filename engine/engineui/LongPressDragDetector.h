#pragma once

#include "engine/input/ZrvInputClock.h"

#include <imgui.h>

#include <cstdint>
#include <utility>

namespace Zorvane3D {

// Decides when a press held on a draggable item (an asset cell, a block
// template) becomes a drag on a touch screen: held still more than 0.5 s,
// within 10 px of where it landed. Vertical movement of more than 5 px
// before then is a scrolling finger and ends the watch. One detector per
// group of sibling items; main thread, inside the ImGui frame.
class LongPressDragDetector {
 public:
  // Called every frame for every draggable item right after it is drawn.
  // `alreadyDragging`: the owner's own drag is running, so blocked taps do
  // not end the watch. True once, on the frame the drag starts.
  bool dragStarted(int itemIndex, bool itemHovered, bool alreadyDragging);

  // Tests move time by hand.
  void setClock(ZrvInputClock newClock) { clock = std::move(newClock); }

  // The watched item; -1 while no press is watched.
  int pressedIndex = -1;
  // Nanoseconds of the detector's clock.
  std::int64_t pressTime = 0;
  ImVec2 pressPos{0.0f, 0.0f};

 private:
  ZrvInputClock clock;
};

}  // namespace Zorvane3D
