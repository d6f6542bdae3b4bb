#include "engine/ui2d/ZrvBase2D.h"

#include "engine/core/Zorvane3DEngine.h"

#include <cmath>
#include <limits>

namespace Zorvane3D {

ZrvBase2D::ZrvBase2D() : engine(Zorvane3DEngine::getEngine()) {}

void ZrvBase2D::setVisible(float value) {
  // Truncated toward zero as a 32-bit integer: 0.5 hides, -1 shows. NaN and
  // values outside the integer range count as shown.
  if (std::isnan(value) || std::fabs(value) >= static_cast<float>(std::numeric_limits<std::int32_t>::max())) {
    visible = true;
    return;
  }
  visible = static_cast<std::int32_t>(value) != 0;
}

}  // namespace Zorvane3D
