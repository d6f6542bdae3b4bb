// The GLSL that the layer stage weaves into a generated pixel shader.
#include "engine/shaders/ZrvMaterialShaderSubRenderState.h"

#include <OgreShaderFunction.h>
#include <OgreShaderFunctionAtom.h>
#include <OgreShaderProgram.h>
#include <OgreShaderProgramSet.h>

#include <cstdio>
#include <ostream>

namespace Zorvane3D {

namespace {

// A block of GLSL written into the function as it is. Its operands only
// tell the generator which parameter the block reads and writes.
class RawCodeAtom : public Ogre::RTShader::FunctionAtom {
 public:
  // The text is written out unchanged, so it has to be complete GLSL statements with their own
  // line ends.
  explicit RawCodeAtom(std::string text) : code(std::move(text)) {}
  // The generator sorts a function's atoms by this order, so it alone decides where the block
  // lands among the other stages.
  void setGroupExecutionOrder(int order) { mGroupExecutionOrder = order; }
  void writeSourceCode(std::ostream& os, const Ogre::String&) const override { os << code; }

 private:
  std::string code;
};

// Alpha below this is discarded and alpha equal to it is kept.
constexpr float kAlphaThreshold = 0.5f;

}  // namespace

std::string buildLayerCode(const ZrvMaterialShaderLayer& layer, const std::string& colorName,
                           const std::string& uvName, const std::string& timeName, const std::string& viewportName,
                           const std::string& paramDecls) {
  // The braces give each layer a scope of its own, so several layers in one main function can all
  // declare `outColor`, `uv` or a parameter of the same name.
  std::string code = "{\n";
  if (layer.usesUv) code += "vec2 uv = " + uvName + ";\n";
  if (layer.usesTime && !timeName.empty()) code += "float time = " + timeName + ";\n";
  if (layer.usesResolution && !viewportName.empty()) code += "vec2 resolution = " + viewportName + ".xy;\n";
  if (layer.usesPixelSize && !viewportName.empty()) code += "vec2 pixelSize = " + viewportName + ".zw;\n";
  code += paramDecls;
  // The body works on a copy that comes after the declarations, and the copy is written back at
  // the end, so the next layer starts from this one's result.
  code += "vec4 outColor = " + colorName + ";\n";
  code += layer.pixelBody;
  if (layer.alphaTest) {
    char threshold[32];
    // The format writes 0.500000, with a decimal point, so GLSL reads a float literal.
    std::snprintf(threshold, sizeof threshold, "%f", kAlphaThreshold);
    code += std::string("if (outColor.a < ") + threshold + ") discard;\n";
  }
  code += colorName + " = outColor;\n}\n";
  return code;
}

bool ZrvMaterialShaderSubRenderState::addFunctionInvocations(Ogre::RTShader::ProgramSet* programSet) {
  using Ogre::RTShader::In;
  using Ogre::RTShader::Operand;
  using Ogre::RTShader::Out;
  Ogre::RTShader::Program* psProgram = programSet->getCpuProgram(Ogre::GPT_FRAGMENT_PROGRAM);
  Ogre::RTShader::Function* psMain = psProgram->getMain();
  const auto found = sLayersByMaterial.find(materialName);
  // A material without an entry is not a failure: the stage adds nothing and generation goes on.
  if (found == sLayersByMaterial.end()) return true;

  if (needsUv && vsInUv && vsOutUv) {
    programSet->getCpuProgram(Ogre::GPT_VERTEX_PROGRAM)->getMain()->getStage(400).assign(In(vsInUv), Out(vsOutUv));
  }
  Ogre::RTShader::ParameterPtr color = psMain->resolveLocalParameter(Ogre::GCT_FLOAT4, "zrvMaterialShaderColor");
  // The layers work on a local copy of the output colour, taken once the earlier stages have
  // written it.
  psMain->getStage(kCaptureStage).assign(In(psOutColor), Out(color));
  std::string uvName;
  if (needsUv && psInUv) {
    Ogre::RTShader::ParameterPtr uv = psMain->resolveLocalParameter(Ogre::GCT_FLOAT2, "zrvMaterialShaderUv");
    psMain->getStage(kCaptureStage).assign(In(psInUv), Out(uv));
    uvName = uv->getName();
  }
  std::string timeName;
  if (needsTime) {
    if (auto time = psProgram->resolveAutoParameterReal(Ogre::GpuProgramParameters::ACT_TIME, 1.0f, 0)) {
      // Only the raw text of the blocks names this parameter, so it has to be marked as used by
      // hand, like the viewport size below.
      time->setUsed(true);
      timeName = time->getName();
    }
  }
  std::string viewportName;
  if (needsResolution || needsPixelSize) {
    if (auto viewport = psProgram->resolveAutoParameterReal(Ogre::GpuProgramParameters::ACT_VIEWPORT_SIZE, 0.0f, 0)) {
      viewport->setUsed(true);
      viewportName = viewport->getName();
    }
  }

  int stage = kCaptureStage + 1;
  // Counts parameters across all layers, because `bindings` is one flat list in the same order.
  // With layers {a, b} and {c}, c is at index 2. It must advance even when a uniform is missing,
  // or every later parameter would read its neighbour's value.
  std::size_t k = 0;
  for (const ZrvMaterialShaderLayer& layer : found->second) {
    std::string decls;
    for (const ZrvMaterialShaderParam& param : layer.params) {
      if (k < bindings.size() && bindings[k].uniform) {
        decls += (param.type == "color" ? std::string("vec4") : param.type) + " " + param.name + " = " +
                 bindings[k].uniform->getName() + ";\n";
      }
      ++k;
    }
    // The function owns the atom once it has been added and deletes it with its other atoms.
    auto* atom = new RawCodeAtom(buildLayerCode(layer, color->getName(), uvName, timeName, viewportName, decls));
    atom->setGroupExecutionOrder(stage);
    atom->pushOperand(color, Operand::OPS_INOUT, Operand::OPM_ALL);
    psMain->addAtomInstance(atom);
    ++stage;
  }
  // Runs one stage after the last block. Two layers occupy 501 and 502, so the colour returns to
  // the output at 503.
  psMain->getStage(stage).assign(In(color), Out(psOutColor));
  return true;
}

}  // namespace Zorvane3D
