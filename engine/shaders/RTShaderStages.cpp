/*
 * Keeps the set-up of shader stages repeatable: a factory is added once per generator and a stage
 * type once to the default scheme, however often they are asked for, and the material tables are
 * emptied together.
 */
#include "engine/shaders/RTShaderStages.h"

#include "engine/shaders/RTShaderMaterialFade.h"
#include "engine/shaders/ZrvMaterialShaderSubRenderState.h"

#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreShaderGenerator.h>
#include <OgreShaderRenderState.h>
#include <OgreTechnique.h>

#include <algorithm>

namespace Zorvane3D {

void registerStageFactory(Ogre::RTShader::ShaderGenerator& generator, Ogre::RTShader::SubRenderStateFactory& factory) {
  for (std::size_t i = 0; i < generator.getNumSubRenderStateFactories(); ++i) {
    // The factory is recognised by its address, not by its type.
    if (generator.getSubRenderStateFactory(i) == &factory) return;
  }
  generator.addSubRenderStateFactory(&factory);
}

// False covers both a stage of this type already being there and one that could not be created.
bool addStageTemplateToDefaultScheme(Ogre::RTShader::ShaderGenerator& generator, const Ogre::String& type) {
  Ogre::RTShader::RenderState* state = generator.getRenderState(Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME);
  const auto& stages = state->getSubRenderStates();
  if (std::any_of(stages.begin(), stages.end(), [&type](const auto* stage) { return stage->getType() == type; })) {
    return false;
  }
  Ogre::RTShader::SubRenderState* stage = generator.createSubRenderState(type);
  if (!stage) return false;
  state->addTemplateSubRenderState(stage);
  return true;
}

const Ogre::Material* materialOfPass(const Ogre::Pass* pass) {
  const Ogre::Technique* technique = pass ? pass->getParent() : nullptr;
  return technique ? technique->getParent() : nullptr;
}

void clearMaterialShaderTables() {
  ZrvMaterialShaderSubRenderState::clearAllMaterialShaders();
  RTShaderMaterialFade::clearAllFadeAlphas();
}

}  // namespace Zorvane3D
