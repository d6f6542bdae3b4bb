#include "engine/lighting/ZrvLightManager.h"

namespace Zorvane3D {

bool ZrvLightManager::shadowTypeNeedsShadows(const std::string& shadowType) {
  return !shadowType.empty() && shadowType != "None";
}

}  // namespace Zorvane3D
