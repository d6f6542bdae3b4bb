/*
 * Stores one alpha per material name and splices a single multiplication into the generated pixel
 * shader of each material that has an entry. The table is shared by all instances, while an
 * instance keeps only the name of its own material and its two shader parameters. The stage first
 * decides from the table whether it joins a pass, then resolves its parameters, then emits the
 * multiplication, and at draw time looks the alpha up again by the stored name.
 */
#include "engine/shaders/RTShaderMaterialFade.h"

#include "engine/shaders/RTShaderStages.h"

#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreShaderFunction.h>
#include <OgreShaderGenerator.h>
#include <OgreShaderProgram.h>
#include <OgreShaderProgramSet.h>
#include <OgreTechnique.h>

#include <unordered_map>

namespace Zorvane3D {

const Ogre::String RTShaderMaterialFade::Type = "SGX_MaterialFade";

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
  // Looks up with find because operator[] would insert a 0 for an unknown name, and hasFadeAlpha
  // would then report an entry.
  const auto found = fadeAlphaByMaterial().find(materialName);
  return found == fadeAlphaByMaterial().end() ? 1.0f : found->second;
}

bool RTShaderMaterialFade::hasFadeAlpha(const std::string& materialName) {
  return fadeAlphaByMaterial().count(materialName) != 0;
}

void RTShaderMaterialFade::clearFadeAlpha(const std::string& materialName) { fadeAlphaByMaterial().erase(materialName); }

void RTShaderMaterialFade::clearAllFadeAlphas() { fadeAlphaByMaterial().clear(); }

void RTShaderMaterialFade::ensureTemplateInScheme() {
  if (auto* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr()) {
    addStageTemplateToDefaultScheme(*generator, Type);
  }
}

bool RTShaderMaterialFade::preAddToRenderState(const Ogre::RTShader::RenderState*, Ogre::Pass* sourcePass,
                                               Ogre::Pass*) {
  const Ogre::Material* material = materialOfPass(sourcePass);
  if (!material) return false;
  materialName = material->getName();
  // The presence of an entry decides, not its value: a stored 1.0 still joins, so a later change
  // to 0.5 needs no new shader.
  return hasFadeAlpha(materialName);
}

bool RTShaderMaterialFade::resolveParameters(Ogre::RTShader::ProgramSet* programSet) {
  Ogre::RTShader::Program* psProgram = programSet->getCpuProgram(Ogre::GPT_FRAGMENT_PROGRAM);
  fadeUniform = psProgram->resolveParameter(Ogre::GCT_FLOAT1, -1, Ogre::GPV_GLOBAL, "materialFadeAlpha");
  outputColour = psProgram->getMain()->resolveOutputParameter(Ogre::RTShader::Parameter::SPC_COLOR_DIFFUSE);
  return fadeUniform && outputColour;
}

bool RTShaderMaterialFade::addFunctionInvocations(Ogre::RTShader::ProgramSet* programSet) {
  using Ogre::RTShader::In;
  using Ogre::RTShader::Out;
  Ogre::RTShader::Function* psMain = programSet->getCpuProgram(Ogre::GPT_FRAGMENT_PROGRAM)->getMain();
  // Only w is read and written, so the lit rgb stays as it is: grey 128 at alpha 0.5 blended over
  // white gives about 191.
  psMain->getStage(kGroupOrder).mul(In(outputColour).w(), In(fadeUniform), Out(outputColour).w());
  return true;
}

void RTShaderMaterialFade::updateGpuProgramsParams(Ogre::Renderable*, const Ogre::Pass*,
                                                   const Ogre::AutoParamDataSource*, const Ogre::LightList*) {
  // If the entry is gone but the old program still draws, the lookup yields 1 and the
  // multiplication changes nothing.
  if (fadeUniform) fadeUniform->setGpuParameter(getFadeAlpha(materialName));
}

}  // namespace Zorvane3D
