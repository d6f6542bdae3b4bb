#include "engine/shaders/RTShaderMaterialFade.h"

#include <unordered_map>

namespace Zorvane3D {

namespace {

std::unordered_map<std::string, float>& fadeAlphaByMaterial() {
  static std::unordered_map<std::string, float> table;
  return table;
}

}  // namespace

void RTShaderMaterialFade::setFadeAlpha(const std::string& materialName, float alpha) {
  fadeAlphaByMaterial()[materialName] = alpha;
}

float RTShaderMaterialFade::getFadeAlpha(const std::string& materialName) {
  const auto found = fadeAlphaByMaterial().find(materialName);
  return found == fadeAlphaByMaterial().end() ? 1.0f : found->second;
}

bool RTShaderMaterialFade::hasFadeAlpha(const std::string& materialName) {
  return fadeAlphaByMaterial().count(materialName) != 0;
}

void RTShaderMaterialFade::clearFadeAlpha(const std::string& materialName) { fadeAlphaByMaterial().erase(materialName); }

}  // namespace Zorvane3D
