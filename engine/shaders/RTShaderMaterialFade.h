#pragma once

#include <string>

namespace Zorvane3D {

// The process-wide fade table: the alpha each faded material's generated
// pixel shader multiplies its output by. The material service is its only
// writer. Main thread only.
class RTShaderMaterialFade {
 public:
  static void setFadeAlpha(const std::string& materialName, float alpha);
  // 1 when the material has no entry.
  static float getFadeAlpha(const std::string& materialName);
  static bool hasFadeAlpha(const std::string& materialName);
  static void clearFadeAlpha(const std::string& materialName);
};

}  // namespace Zorvane3D
