#pragma once

#include "engine/primitives/ZrvCylinderPrimitive.h"

namespace Zorvane3D {

// A cylinder with a top radius of 0, no top cap and a convex-hull collider.
class ZrvConePrimitive : public ZrvCylinderPrimitive {
 public:
  // The defaults are the game's cone; `closed` builds the base disc.
  explicit ZrvConePrimitive(float radius = 50, float height = 100, int segmentsW = 16, int segmentsH = 1,
                            bool closed = true, bool yUp = true);
};

}  // namespace Zorvane3D
