#include "engine/shaders/ZrvMaterialShaderSubRenderState.h"

namespace Zorvane3D {

const std::string ZrvMaterialShaderSubRenderState::Type = "ZrvMaterialShader";
std::unordered_map<std::string, std::vector<ZrvMaterialShaderLayer>> ZrvMaterialShaderSubRenderState::sLayersByMaterial;

void ZrvMaterialShaderSubRenderState::setMaterialShaders(const std::string& materialName,
                                                         const std::vector<ZrvMaterialShaderLayer>& layers) {
  sLayersByMaterial[materialName] = layers;
}

void ZrvMaterialShaderSubRenderState::clearMaterialShaders(const std::string& materialName) {
  sLayersByMaterial.erase(materialName);
}

bool ZrvMaterialShaderSubRenderState::hasMaterialShaders(const std::string& materialName) {
  const auto found = sLayersByMaterial.find(materialName);
  return found != sLayersByMaterial.end() && !found->second.empty();
}

const std::vector<ZrvMaterialShaderLayer>& ZrvMaterialShaderSubRenderState::getMaterialShaders(
    const std::string& materialName) {
  static const std::vector<ZrvMaterialShaderLayer> none;
  const auto found = sLayersByMaterial.find(materialName);
  return found == sLayersByMaterial.end() ? none : found->second;
}

}  // namespace Zorvane3D
