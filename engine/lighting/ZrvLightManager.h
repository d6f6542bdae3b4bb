#pragma once

#include <string>

namespace Zorvane3D {

// The scene's lights, their masks, pickers and shadow needs.
class ZrvLightManager {
 public:
  // A material's or object's shadow setting: "" and "None" mean none.
  static bool shadowTypeNeedsShadows(const std::string& shadowType);
};

}  // namespace Zorvane3D
