#pragma once

#include "engine/shaders/RTShaderStageFactory.h"

#include <OgreShaderParameter.h>
#include <OgreShaderSubRenderState.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace Zorvane3D {

class ZrvPointLight;

// Per-pixel point lights with cube-map shadows, as a stage of OGRE's
// run-time shader generator. OGRE never lights a point light itself: every
// active point light (at most 8, in the order they joined) is added to the
// colour of each lit pass whose material one of them may light, with a
// linear falloff from the light's radius to its falloff distance and, for a
// light with a ready cube map, a five-sample shadow test. A light's place in
// the list is its index in the generated code, so the list changes only
// with the default scheme invalidated. Main thread only.
class RTShaderPointLightShadow : public Ogre::RTShader::SubRenderState {
 public:
  static const Ogre::String Type;
  static constexpr std::size_t kMaxLights = 8;
  // After the library's texturing stage and before its fog.
  static constexpr int kExecutionOrder = 410;

  // False for null, a light already listed, or a ninth light (logged).
  // Callers invalidate the default scheme when this or
  // ensureTemplateInScheme returned true.
  static bool addActivePointLight(ZrvPointLight* light);
  // Invalidates the default scheme when the light was listed.
  static void removeActivePointLight(ZrvPointLight* light);
  static const std::vector<ZrvPointLight*>& getActivePointLights();
  // Adds this stage to the default scheme once; true when it did.
  static bool ensureTemplateInScheme();

  const Ogre::String& getType() const override { return Type; }
  int getExecutionOrder() const override { return kExecutionOrder; }
  // Every instance takes its lights in preAddToRenderState.
  void copyFrom(const Ogre::RTShader::SubRenderState&) override {}
  bool preAddToRenderState(const Ogre::RTShader::RenderState* renderState, Ogre::Pass* sourcePass,
                           Ogre::Pass* targetPass) override;
  void updateGpuProgramsParams(Ogre::Renderable* renderable, const Ogre::Pass* pass,
                               const Ogre::AutoParamDataSource* source, const Ogre::LightList* lights) override;

  int getLightCount() const { return lightCount; }
  // Per light index: the target pass's unit holding its cube map, or -1.
  const std::vector<int>& getTextureUnits() const { return textureUnits; }

 protected:
  bool resolveParameters(Ogre::RTShader::ProgramSet* programSet) override;
  // The generated code uses built-in functions only.
  bool resolveDependencies(Ogre::RTShader::ProgramSet*) override { return true; }
  bool addFunctionInvocations(Ogre::RTShader::ProgramSet* programSet) override;

 private:
  using UniformList = std::vector<Ogre::RTShader::UniformParameterPtr>;

  bool addPSInvocationForLight(Ogre::RTShader::Function* function, int groupOrder, int index);
  void addShadowedLight(Ogre::RTShader::Function* function, int groupOrder, int index,
                        const Ogre::RTShader::ParameterPtr& lightToFrag, const Ogre::RTShader::ParameterPtr& lightDist);
  void addUnshadowedLight(Ogre::RTShader::Function* function, int groupOrder, int index,
                          const Ogre::RTShader::ParameterPtr& lightToFrag,
                          const Ogre::RTShader::ParameterPtr& lightDist);
  // The unit surface normal, the unit vector to the light and their
  // cosine, not below 0.
  struct LightFacing {
    Ogre::RTShader::ParameterPtr normal;
    Ogre::RTShader::ParameterPtr toLight;
    Ogre::RTShader::ParameterPtr nDotL;
  };
  LightFacing addFacing(Ogre::RTShader::Function* function, int groupOrder, int index,
                        const Ogre::RTShader::ParameterPtr& lightToFrag, const char* toLightName);
  // attenuation = clamp((falloff - d) / (falloff - radius), 0, 1), guarded
  // for a radius that reaches the falloff distance.
  Ogre::RTShader::ParameterPtr addAttenuation(Ogre::RTShader::Function* function, int groupOrder, int index,
                                              const Ogre::RTShader::ParameterPtr& lightDist);

  int lightCount = 0;
  std::vector<int> textureUnits;
  Ogre::RTShader::ParameterPtr vertexPosition;
  Ogre::RTShader::ParameterPtr vertexNormal;
  Ogre::RTShader::UniformParameterPtr worldMatrix;
  Ogre::RTShader::UniformParameterPtr normalMatrix;
  Ogre::RTShader::ParameterPtr worldPositionOut;
  Ogre::RTShader::ParameterPtr worldNormalOut;
  Ogre::RTShader::ParameterPtr worldPositionIn;
  Ogre::RTShader::ParameterPtr worldNormalIn;
  Ogre::RTShader::UniformParameterPtr cameraPosition;
  Ogre::RTShader::UniformParameterPtr shininess;
  Ogre::RTShader::ParameterPtr outputColour;
  UniformList lightPositions;
  UniformList shadowDistances;
  UniformList diffuseColours;
  UniformList specularColours;
  UniformList radii;
  UniformList falloffDistances;
  UniformList cubeSamplers;
};

using RTShaderPointLightShadowFactory = RTShaderStageFactory<RTShaderPointLightShadow>;

}  // namespace Zorvane3D
