/*
 * Builds the generated programs of a material that has shader layers and drops all its layers when
 * a program fails. The technique is created and validated first, then its vertex and fragment
 * programs are loaded while the compiler's messages are captured. On failure the layers are
 * removed, the material is invalidated, and the error goes to each layer's shader or, for shaders
 * no longer known, to the log.
 */
#include "engine/shaders/ZrvMaterialLayerCheck.h"

#include "engine/shaders/CompileLogCapture.h"
#include "engine/shaders/ZrvMaterialShaderSubRenderState.h"
#include "engine/shaders/ZrvShader.h"
#include "engine/shaders/ZrvShaderManager.h"
#include "utils/core/ZrvLog.h"

#include <OgreGpuProgram.h>
#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreShaderGenerator.h>
#include <OgreTechnique.h>

#include <vector>

namespace Zorvane3D {

namespace {

using Ogre::RTShader::ShaderGenerator;

// No program means nothing to compile, so null is not a failure.
bool programFailed(const Ogre::GpuProgramPtr& program) {
  if (!program) return false;
  // Compiling happens on load; a load that throws counts as a failure.
  try {
    program->load();
  } catch (const Ogre::Exception&) {
    return true;
  }
  return program->hasCompileError();
}

bool generatedProgramsFailed(const Ogre::MaterialPtr& material) {
  for (const Ogre::Technique* technique : material->getTechniques()) {
    // The material's other techniques were not made by the generator and say nothing about the
    // layers.
    if (technique->getSchemeName() != ShaderGenerator::DEFAULT_SCHEME_NAME) continue;
    for (const Ogre::Pass* pass : technique->getPasses()) {
      if (pass->hasVertexProgram() && programFailed(pass->getVertexProgram())) return true;
      if (pass->hasFragmentProgram() && programFailed(pass->getFragmentProgram())) return true;
    }
  }
  return false;
}

}  // namespace

// Returns false only when layers were dropped. Without a generator, a material or any layers there
// is nothing to check, and the answer is true.
bool keepLayersThatCompile(const std::string& materialName) {
  auto* generator = ShaderGenerator::getSingletonPtr();
  const Ogre::MaterialPtr material =
      Ogre::MaterialManager::getSingleton().getByName(materialName, Ogre::RGN_AUTODETECT);
  if (!generator || !material || !ZrvMaterialShaderSubRenderState::hasMaterialShaders(materialName)) return true;
  bool failed = false;
  CompileLogCapture compiler;
  try {
    // A material not drawn yet gets its generated technique now, so that a
    // failure shows here and not in the middle of a frame.
    generator->createShaderBasedTechnique(*material, Ogre::MaterialManager::DEFAULT_SCHEME_NAME,
                                          ShaderGenerator::DEFAULT_SCHEME_NAME);
    generator->validateMaterial(ShaderGenerator::DEFAULT_SCHEME_NAME, materialName, material->getGroup());
    failed = generatedProgramsFailed(material);
  } catch (const Ogre::Exception&) {
    // An exception while generating counts like a failed compile, so the layers are dropped in
    // that case too.
    failed = true;
  }
  // Ends the capture before its errors are read below.
  compiler.finish();
  if (!failed) return true;
  // Fetched before the layers are cleared, because the names are still needed for the reports.
  const std::vector<ZrvMaterialShaderLayer> layers =
      ZrvMaterialShaderSubRenderState::getMaterialShaders(materialName);
  // Cleared before the invalidation, so that the programs generated next are made without the
  // layers.
  ZrvMaterialShaderSubRenderState::clearMaterialShaders(materialName);
  generator->invalidateMaterial(ShaderGenerator::DEFAULT_SCHEME_NAME, materialName, material->getGroup());
  // Each layer's shader says it on its block.
  const std::string where = "inside material '" + ZrvLog::printable(materialName) + "' (its layers are dropped)";
  const std::string reason = ZrvShader::compileFailureReason(compiler.errors, where);
  std::string detail = "does not compile " + where;
  if (!compiler.errors.empty()) detail += "\n" + compiler.errors;
  std::string unknown;
  for (const ZrvMaterialShaderLayer& layer : layers) {
    if (const ZrvShader* shader = ZrvShaderManager::getInstance()->getShaderByName(layer.shaderName)) {
      shader->reportFailure(detail, reason);
    } else {
      // Builds a quoted list such as 'a', 'b', so that unknown shaders share one log message.
      unknown += (unknown.empty() ? "'" : ", '") + ZrvLog::printable(layer.shaderName) + "'";
    }
  }
  if (!unknown.empty()) ZrvLog::critical("Material shader " + unknown + " does not compile " + where);
  return false;
}

}  // namespace Zorvane3D
