#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace Zorvane3D {

// One parameter of a layered user shader, as declared.
struct ZrvMaterialShaderParam {
  std::string name;
  std::string type;
};

// A user shader of blend mode "Alpha", layered into the pixel shader that
// the run-time shader system generates for a material, after the
// material's own colour.
struct ZrvMaterialShaderLayer {
  std::string shaderName;
  std::string pixelBody;
  std::vector<ZrvMaterialShaderParam> params;
  bool alphaTest = false;
  bool usesUv = false;
  bool usesTime = false;
  bool usesResolution = false;
  bool usesPixelSize = false;
};

// The layers of each material, by material name (exact, case-sensitive),
// for the stage of the run-time shader system that weaves them in. Storing
// regenerates nothing: the caller invalidates the material.
class ZrvMaterialShaderSubRenderState {
 public:
  static void setMaterialShaders(const std::string& materialName, const std::vector<ZrvMaterialShaderLayer>& layers);
  static void clearMaterialShaders(const std::string& materialName);
  static bool hasMaterialShaders(const std::string& materialName);
  // The layers of the material; empty when it has none.
  static const std::vector<ZrvMaterialShaderLayer>& getMaterialShaders(const std::string& materialName);

  static const std::string Type;

 private:
  static std::unordered_map<std::string, std::vector<ZrvMaterialShaderLayer>> sLayersByMaterial;
};

}  // namespace Zorvane3D
