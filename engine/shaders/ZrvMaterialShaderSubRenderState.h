#pragma once

#include "engine/shaders/RTShaderStageFactory.h"

#include <OgreShaderParameter.h>
#include <OgreShaderSubRenderState.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace Zorvane3D {

class ZrvShaderManager;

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

// The GLSL block of one layer: the built-ins it uses, the parameter
// declarations, its body on `outColor`, the alpha test and the write-back
// into `colorName`. Empty names leave their built-ins out.
std::string buildLayerCode(const ZrvMaterialShaderLayer& layer, const std::string& colorName,
                           const std::string& uvName, const std::string& timeName, const std::string& viewportName,
                           const std::string& paramDecls);

// The stage of the run-time shader generator that runs the layers of a
// material (in the registry below, by material name, exact and
// case-sensitive) inside its generated pixel shader, after its own colour,
// and sends the user shaders' current parameter values at every draw.
// Storing layers regenerates nothing: the caller invalidates the material.
// Main thread only.
class ZrvMaterialShaderSubRenderState : public Ogre::RTShader::SubRenderState {
 public:
  static const Ogre::String Type;
  static constexpr int kExecutionOrder = 500;
  // The layers' colour is captured at this pixel stage; the blocks follow.
  static constexpr int kCaptureStage = 500;

  static void setMaterialShaders(const std::string& materialName, const std::vector<ZrvMaterialShaderLayer>& layers);
  static void clearMaterialShaders(const std::string& materialName);
  static bool hasMaterialShaders(const std::string& materialName);
  // The layers of the material; empty when it has none.
  static const std::vector<ZrvMaterialShaderLayer>& getMaterialShaders(const std::string& materialName);
  // Every material's layers go: names of one engine's materials mean
  // nothing to the next.
  static void clearAllMaterialShaders();
  static std::size_t materialShadersCount() { return sLayersByMaterial.size(); }
  // Adds this stage to the default scheme's render state once.
  static void ensureTemplateInScheme();

  const Ogre::String& getType() const override { return Type; }
  int getExecutionOrder() const override { return kExecutionOrder; }
  // Every instance takes its material in preAddToRenderState.
  void copyFrom(const Ogre::RTShader::SubRenderState&) override {}
  void updateGpuProgramsParams(Ogre::Renderable* renderable, const Ogre::Pass* pass,
                               const Ogre::AutoParamDataSource* source, const Ogre::LightList* lights) override;
  bool preAddToRenderState(const Ogre::RTShader::RenderState* renderState, Ogre::Pass* sourcePass,
                           Ogre::Pass* targetPass) override;

 protected:
  bool resolveParameters(Ogre::RTShader::ProgramSet* programSet) override;
  bool resolveDependencies(Ogre::RTShader::ProgramSet* programSet) override;
  bool addFunctionInvocations(Ogre::RTShader::ProgramSet* programSet) override;

 private:
  // Drives the code generation without a shader generator.
  friend class MaterialShaderStageProbe;

  struct ParamBinding {
    Ogre::RTShader::UniformParameterPtr uniform;
    std::string shaderName;
    std::string paramName;
    std::string paramType;
  };

  static std::unordered_map<std::string, std::vector<ZrvMaterialShaderLayer>> sLayersByMaterial;

  ZrvShaderManager* shaderManager = nullptr;
  std::string materialName;
  bool needsUv = false;
  bool needsTime = false;
  bool needsResolution = false;
  bool needsPixelSize = false;
  std::vector<ParamBinding> bindings;
  Ogre::RTShader::ParameterPtr psOutColor;
  Ogre::RTShader::ParameterPtr vsInUv;
  Ogre::RTShader::ParameterPtr vsOutUv;
  Ogre::RTShader::ParameterPtr psInUv;
};

using ZrvMaterialShaderSubRenderStateFactory = RTShaderStageFactory<ZrvMaterialShaderSubRenderState>;

}  // namespace Zorvane3D
