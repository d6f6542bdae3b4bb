/*
 * Builds mouse events, turning the float positions and movements into ints that are defined for
 * every input.
 */
#include "engine/app/ZrvMouseEvent.h"

#include <cmath>
#include <limits>

namespace Zorvane3D {

namespace {

// A plain cast of NaN or of a value beyond the int range is undefined.
int truncateToInt(float value) {
  if (std::isnan(value)) {
    return 0;
  }
  // Doubles hold both int limits exactly, while a float would round the upper one up to
  // 2147483648.
  constexpr double lowest = std::numeric_limits<int>::lowest();
  constexpr double highest = std::numeric_limits<int>::max();
  const double truncated = std::trunc(static_cast<double>(value));
  // Clamped before the cast: 3e9 gives 2147483647, and -2.7 gives -2.
  if (truncated <= lowest) {
    return std::numeric_limits<int>::lowest();
  }
  if (truncated >= highest) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<int>(truncated);
}

}  // namespace

ZrvMouseEvent::ZrvMouseEvent(ZrvEventEnum type, int x, int y, float oldX, float oldY, float mx, float my,
                             OgreBites::ButtonType button)
    : ZrvEvent(type),
      x(x),
      y(y),
      oldX(truncateToInt(oldX)),
      oldY(truncateToInt(oldY)),
      mx(truncateToInt(mx)),
      my(truncateToInt(my)),
      button(button) {}

}  // namespace Zorvane3D
