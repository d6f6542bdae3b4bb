#include "engine/app/ZrvWindowFit.h"

#include <algorithm>

namespace Zorvane3D::ZrvWindowFit {

namespace {

// A window asked for 90 % of the area is as large as it may be made.
constexpr double kShare = 0.9;

bool inside(const Rect& window, const Rect& area) {
  return window.x >= area.x && window.y >= area.y && window.x + window.width <= area.x + area.width &&
         window.y + window.height <= area.y + area.height;
}

}  // namespace

Rect fit(const Rect& asked, const Rect& area) {
  if (area.width <= 0 || area.height <= 0) return asked;
  Rect result = asked;
  const bool resized = asked.width <= 0 || asked.height <= 0 || asked.width > area.width || asked.height > area.height;
  if (resized) {
    // The largest 16:9 size inside 90 % of the area.
    const double width = std::min(area.width * kShare, area.height * kShare * 16.0 / 9.0);
    result.width = std::max(1, static_cast<int>(width));
    result.height = std::max(1, static_cast<int>(width * 9.0 / 16.0));
  }
  if (resized || !inside(result, area)) {
    // Centred when made smaller or when it stood (even partly) off the area.
    result.x = area.x + (area.width - result.width) / 2;
    result.y = area.y + (area.height - result.height) / 2;
  }
  return result;
}

}  // namespace Zorvane3D::ZrvWindowFit
