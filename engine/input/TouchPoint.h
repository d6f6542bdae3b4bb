#pragma once

#include <imgui.h>

#include <cstdint>

namespace Zorvane3D {

// One finger on a touch screen, in scaled display coordinates.
struct TouchPoint {
  std::int32_t id = 0;
  ImVec2 position;
  // Where the finger went down; (0, 0) when it was first seen moving.
  ImVec2 startPosition;
  bool active = true;
};

}  // namespace Zorvane3D
