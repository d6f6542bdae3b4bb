#pragma once

#include "engine/scene/ZrvPointLine3D.h"

namespace Zorvane3D {

// The editor's yellow arrow of a directional or spot light: a stand-in the
// gizmo moves and turns, never scales, and whose element the light writes
// itself (from the arrow's new place, read every frame).
class ZrvLightArrow : public ZrvPointLine3D {
 public:
  ZrvLightArrow();

  bool isScaleSupported() const override { return false; }
  bool ownerWritesElement() const override { return true; }
};

}  // namespace Zorvane3D
