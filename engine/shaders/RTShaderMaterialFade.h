#pragma once

#include "engine/shaders/RTShaderStageFactory.h"

#include <OgreShaderParameter.h>
#include <OgreShaderSubRenderState.h>

#include <string>

namespace Zorvane3D {

// The process-wide fade table, and the stage of OGRE's run-time shader
// generator that draws it: every pass of a material with an entry gets a
// float uniform "materialFadeAlpha" that its pixel shader multiplies the
// output alpha by, after lighting and before fog and material shader
// layers. A new value reaches the next draw; adding or removing an entry
// needs the material invalidated. The material service is the table's only
// writer. Main thread only.
class RTShaderMaterialFade : public Ogre::RTShader::SubRenderState {
 public:
  static const Ogre::String Type;
  // After the library's colour end (300), before its fog (400).
  static constexpr int kGroupOrder = 350;

  // Any value is stored: 2 doubles the drawn alpha.
  static void setFadeAlpha(const std::string& materialName, float alpha);
  // 1 when the material has no entry.
  static float getFadeAlpha(const std::string& materialName);
  static bool hasFadeAlpha(const std::string& materialName);
  static void clearFadeAlpha(const std::string& materialName);
  // Empties the table: names of one engine's materials mean nothing to the
  // next.
  static void clearAllFadeAlphas();
  // Adds this stage to the default scheme's render state once.
  static void ensureTemplateInScheme();

  const Ogre::String& getType() const override { return Type; }
  int getExecutionOrder() const override { return 450; }
  // Every instance takes its material in preAddToRenderState.
  void copyFrom(const Ogre::RTShader::SubRenderState&) override {}
  bool preAddToRenderState(const Ogre::RTShader::RenderState* renderState, Ogre::Pass* sourcePass,
                           Ogre::Pass* targetPass) override;
  void updateGpuProgramsParams(Ogre::Renderable* renderable, const Ogre::Pass* pass,
                               const Ogre::AutoParamDataSource* source, const Ogre::LightList* lights) override;

 protected:
  bool resolveParameters(Ogre::RTShader::ProgramSet* programSet) override;
  bool addFunctionInvocations(Ogre::RTShader::ProgramSet* programSet) override;

 private:
  std::string materialName;
  Ogre::RTShader::UniformParameterPtr fadeUniform;
  Ogre::RTShader::ParameterPtr outputColour;
};

using RTShaderMaterialFadeFactory = RTShaderStageFactory<RTShaderMaterialFade>;

}  // namespace Zorvane3D
