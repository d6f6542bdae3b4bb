// The layer registry, how the layer stage joins a pass, its parameters and
// their per-draw values.
#include "engine/shaders/ZrvMaterialShaderSubRenderState.h"

#include "engine/shaders/RTShaderStages.h"
#include "engine/shaders/ZrvShader.h"
#include "engine/shaders/ZrvShaderManager.h"

#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreShaderFunction.h>
#include <OgreShaderGenerator.h>
#include <OgreShaderProgram.h>
#include <OgreShaderProgramSet.h>
#include <OgreTechnique.h>


namespace Zorvane3D {

const Ogre::String ZrvMaterialShaderSubRenderState::Type = "ZrvMaterialShader";
std::unordered_map<std::string, std::vector<ZrvMaterialShaderLayer>> ZrvMaterialShaderSubRenderState::sLayersByMaterial;

void ZrvMaterialShaderSubRenderState::setMaterialShaders(const std::string& materialName,
                                                         const std::vector<ZrvMaterialShaderLayer>& layers) {
  // Replaces any earlier list. An empty list stays as an entry, so materialShadersCount() counts
  // it while hasMaterialShaders() says no.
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
  // A static empty list lets the method return a reference even when nothing is found. A reference
  // to a found entry lasts only until that entry is erased.
  static const std::vector<ZrvMaterialShaderLayer> none;
  const auto found = sLayersByMaterial.find(materialName);
  return found == sLayersByMaterial.end() ? none : found->second;
}

void ZrvMaterialShaderSubRenderState::clearAllMaterialShaders() { sLayersByMaterial.clear(); }

void ZrvMaterialShaderSubRenderState::ensureTemplateInScheme() {
  // Without a running shader generator there is no scheme to extend, and the call does nothing.
  if (auto* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr()) {
    addStageTemplateToDefaultScheme(*generator, Type);
  }
}

// Decides whether the stage joins a pass: returning false leaves it out, so materials without
// layers get no extra code. It also fixes the material name by which the later steps find their
// layers.
bool ZrvMaterialShaderSubRenderState::preAddToRenderState(const Ogre::RTShader::RenderState*, Ogre::Pass* sourcePass,
                                                          Ogre::Pass*) {
  const Ogre::Material* material = materialOfPass(sourcePass);
  if (!material) return false;
  materialName = material->getName();
  const auto found = sLayersByMaterial.find(materialName);
  if (found == sLayersByMaterial.end() || found->second.empty()) return false;
  // The flags are the union over all layers. If one layer uses uv and another time, both are set
  // up once for the pass, and each block then declares only what its own layer uses.
  needsUv = needsTime = needsResolution = needsPixelSize = false;
  for (const ZrvMaterialShaderLayer& layer : found->second) {
    needsUv = needsUv || layer.usesUv;
    needsTime = needsTime || layer.usesTime;
    needsResolution = needsResolution || layer.usesResolution;
    needsPixelSize = needsPixelSize || layer.usesPixelSize;
  }
  return true;
}

namespace {

// A type that is not listed counts as a float. updateGpuProgramsParams branches on the same names
// and has to stay in step, since the value sent must fit the constant declared here.
Ogre::GpuConstantType constantType(const std::string& type) {
  if (type == "int") return Ogre::GCT_INT1;
  if (type == "vec2") return Ogre::GCT_FLOAT2;
  if (type == "vec3") return Ogre::GCT_FLOAT3;
  if (type == "vec4" || type == "color") return Ogre::GCT_FLOAT4;
  return Ogre::GCT_FLOAT1;
}

}  // namespace

bool ZrvMaterialShaderSubRenderState::resolveParameters(Ogre::RTShader::ProgramSet* programSet) {
  using Ogre::RTShader::Parameter;
  Ogre::RTShader::Program* psProgram = programSet->getCpuProgram(Ogre::GPT_FRAGMENT_PROGRAM);
  Ogre::RTShader::Function* psMain = psProgram->getMain();
  psOutColor = psMain->resolveOutputParameter(Parameter::SPC_COLOR_DIFFUSE);
  if (!psOutColor) return false;
  // The coordinates travel from the vertex input through a vertex output to the pixel input. If a
  // link is missing, the stage reports failure, because a layer's body would name a variable that
  // does not exist.
  if (needsUv) {
    Ogre::RTShader::Function* vsMain = programSet->getCpuProgram(Ogre::GPT_VERTEX_PROGRAM)->getMain();
    vsInUv = vsMain->resolveInputParameter(Parameter::SPC_TEXTURE_COORDINATE0, Ogre::GCT_FLOAT2);
    vsOutUv = vsMain->resolveOutputParameter(Parameter::SPC_TEXTURE_COORDINATE0, Ogre::GCT_FLOAT2);
    psInUv = vsOutUv ? psMain->resolveInputParameter(vsOutUv) : nullptr;
    if (!vsInUv || !psInUv) return false;
  }
  shaderManager = ZrvShaderManager::getInstance();
  // Starts afresh, so that resolving again does not append a second set and shift the positions
  // that addFunctionInvocations relies on.
  bindings.clear();
  const auto found = sLayersByMaterial.find(materialName);
  if (found == sLayersByMaterial.end()) return true;
  for (const ZrvMaterialShaderLayer& layer : found->second) {
    for (const ZrvMaterialShaderParam& param : layer.params) {
      // The prefix separates the global uniform from the block's local variable: a parameter k is
      // the uniform zrvp_k, and the block declares k from it.
      Ogre::RTShader::UniformParameterPtr uniform =
          psProgram->resolveParameter(constantType(param.type), -1, Ogre::GPV_GLOBAL, "zrvp_" + param.name);
      // Only the layer's text reads it, so no operand marks it used, and
      // OGRE binds used parameters only.
      if (uniform) uniform->setUsed(true);
      // The binding is stored even when the uniform is null, which keeps one entry per parameter
      // and the order intact.
      bindings.push_back({uniform, layer.shaderName, param.name, param.type});
    }
  }
  return true;
}

bool ZrvMaterialShaderSubRenderState::resolveDependencies(Ogre::RTShader::ProgramSet* programSet) {
  // Brings the helper functions, such as hsv2rgb, into the pixel program, so that a layer's body
  // can call them.
  programSet->getCpuProgram(Ogre::GPT_FRAGMENT_PROGRAM)->addDependency("ZrvShaderHelpers");
  return true;
}

void ZrvMaterialShaderSubRenderState::updateGpuProgramsParams(Ogre::Renderable*, const Ogre::Pass*,
                                                              const Ogre::AutoParamDataSource*,
                                                              const Ogre::LightList*) {
  // Stays null until resolveParameters has run.
  if (!shaderManager) return;
  for (const ParamBinding& binding : bindings) {
    if (!binding.uniform) continue;
    // The shader is looked up by name at each draw and no pointer to it is kept. If the shader or
    // its parameter cannot be found, nothing is sent for that binding.
    const ZrvShader* shader = shaderManager->getShaderByName(binding.shaderName);
    const std::vector<float>* components = shader ? shader->getParamComponents(binding.paramName) : nullptr;
    if (!components) continue;
    // Components that are missing read as zero, so a vec3 given only 1 and 2 is sent as (1, 2, 0),
    // and a color given three components gets alpha 0.
    const auto at = [components](std::size_t i) { return i < components->size() ? (*components)[i] : 0.0f; };
    const std::string& type = binding.paramType;
    if (type == "int") {
      // The cast cuts off the fraction: 2.9 is sent as 2.
      binding.uniform->setGpuParameter(static_cast<int>(at(0)));
    } else if (type == "vec2") {
      binding.uniform->setGpuParameter(Ogre::Vector2(at(0), at(1)));
    } else if (type == "vec3") {
      binding.uniform->setGpuParameter(Ogre::Vector3(at(0), at(1), at(2)));
    } else if (type == "vec4" || type == "color") {
      binding.uniform->setGpuParameter(Ogre::Vector4(at(0), at(1), at(2), at(3)));
    } else {
      binding.uniform->setGpuParameter(at(0));
    }
  }
}

}  // namespace Zorvane3D
