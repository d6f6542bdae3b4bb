#include "engine/engineui/Loader.h"

#include <algorithm>
#include <cmath>

namespace Zorvane3D {

void Loader::showLoader(bool show) {
  visible = show;
  if (show) progress = 0.0f;
}

void Loader::setProgress(float value) {
  if (std::isnan(value)) return;
  progress = std::clamp(value, 0.0f, 1.0f);
}

}  // namespace Zorvane3D
