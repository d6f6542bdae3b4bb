#include "engine/ui2d/ZrvScreenArea.h"

#include <algorithm>

namespace Zorvane3D {

namespace {

// Panels dragged over the whole view leave the screen this small, never
// inside out: a drag over it must still give finite coordinates.
constexpr float kSmallestSide = 1.0f;

}  // namespace

ZrvScreenArea ZrvScreenArea::within(const ZrvScreenArea& view, const ZrvViewInsets& insets, bool running,
                                    bool mobile) {
  ZrvScreenArea area = view;
  if (!running && mobile && view.width <= view.height) {
    // The portrait mobile panel lies below the screen, across the window.
    area.top += insets.top;
    area.height -= insets.playTop;
    return area;
  }
  const ZrvFreeEdges free = insets.covered(running).within(view.width, view.height);
  area.left = view.left + free.left;
  area.top = view.top + free.top;
  area.width = std::max(kSmallestSide, free.right - free.left);
  area.height = std::max(kSmallestSide, free.bottom - free.top);
  return area;
}

}  // namespace Zorvane3D
