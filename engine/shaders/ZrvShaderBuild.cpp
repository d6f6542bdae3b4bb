// A shader's life: compiling its sources under versioned program names,
// setting up its own material's pass (and the passes the manager adds to game
// materials), rebuilding from the document, and removal.
#include "engine/shaders/ZrvShader.h"

#include "engine/app/ZrvEvent.h"
#include "engine/app/ZrvEventManager.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/shaders/CompileLogCapture.h"
#include "engine/shaders/SamplerUnits.h"
#include "engine/shaders/ShaderStatementWalker.h"
#include "engine/shaders/ZrvShaderManager.h"
#include "utils/core/ZrvLog.h"

#include <OgreHighLevelGpuProgram.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRTShaderSystem.h>
#include <OgreTechnique.h>

#include <pugixml.hpp>

#include <algorithm>
#include <stdexcept>

namespace Zorvane3D {

namespace {

// Loading compiles the source at once, so the caller can ask hasCompileError as soon as this
// returns. Creation itself may throw an Ogre::Exception, for example when the name is taken.
Ogre::HighLevelGpuProgramPtr createProgram(const std::string& programName, Ogre::GpuProgramType type,
                                           const std::string& language, const std::string& source) {
  Ogre::HighLevelGpuProgramPtr program = Ogre::HighLevelGpuProgramManager::getSingleton().createProgram(
      programName, Ogre::RGN_DEFAULT, language, type);
  program->setSource(source);
  program->load();
  return program;
}

// Binds every built-in name whether or not the program uses it, so the caller must first set the
// parameters to ignore missing names; otherwise OGRE throws on the first absent one.
void bindAutoConstants(Ogre::GpuProgramParameters& parameters, bool materialTarget) {
  using P = Ogre::GpuProgramParameters;
  // Screen shaders do not get these two from OGRE's automatic constants; updateBuiltins takes a
  // camera position and an inverse view-projection matrix as arguments.
  if (materialTarget) {
    parameters.setNamedAutoConstant("cameraPosition", P::ACT_CAMERA_POSITION, 0);
    parameters.setNamedAutoConstant("invViewProj", P::ACT_INVERSE_VIEWPROJ_MATRIX, 0);
  }
  parameters.setNamedAutoConstant("zrvLightPosition", P::ACT_LIGHT_POSITION, 0);
  parameters.setNamedAutoConstant("zrvLightColor", P::ACT_LIGHT_DIFFUSE_COLOUR, 0);
  parameters.setNamedAutoConstant("zrvAmbientColor", P::ACT_AMBIENT_LIGHT_COLOUR, 0);
  parameters.setNamedAutoConstant("zrvNearClip", P::ACT_NEAR_CLIP_DISTANCE, 0);
  parameters.setNamedAutoConstant("zrvFarClip", P::ACT_FAR_CLIP_DISTANCE, 0);
  parameters.setNamedAutoConstantReal("zrvTime", P::ACT_TIME, 1.0f);
  parameters.setNamedAutoConstant("zrvResolution", P::ACT_VIEWPORT_SIZE, 0);
}

}  // namespace

// Shader Tint at generation 2 gets zrvshader/Tint/v2, and its programs end in /VP and /FP. The
// number lets a new pair be compiled while the old pair is still in use.
std::string ZrvShader::versionedName(int generation) const {
  return "zrvshader/" + name + "/v" + std::to_string(generation);
}

std::string ZrvShader::programName(int generation, bool isVertex) const {
  return versionedName(generation) + (isVertex ? "/VP" : "/FP");
}

void ZrvShader::destroyPrograms(int generation) const {
  // OGRE 1.12 files GLSL programs with the high-level program manager.
  auto* programs = Ogre::HighLevelGpuProgramManager::getSingletonPtr();
  if (!programs) return;
  // Each program has its own try, so a failure to drop the vertex program does not keep the pixel
  // program from being removed.
  for (const bool vertex : {true, false}) {
    try {
      const std::string programNameText = programName(generation, vertex);
      if (programs->resourceExists(programNameText, Ogre::RGN_DEFAULT)) {
        programs->remove(programNameText, Ogre::RGN_DEFAULT);
      }
    } catch (const Ogre::Exception&) {
      // A program OGRE cannot drop now goes with OGRE's own shutdown.
    }
  }
}

// Either both programs of the generation exist afterwards or neither is kept. The failure paths
// destroy the pair, as a leftover name would make a later attempt at the same generation throw.
bool ZrvShader::compilePrograms(const std::string& language, int generation) {
  const bool screen = !isMaterialTarget();
  const std::string vertexSource = screen ? assembleScreenVertexSource() : assembleVertexSource();
  const std::string pixelSource = screen ? assembleScreenPixelSource() : assemblePixelSource();
  CompileLogCapture compiler;
  bool failed = false;
  try {
    const auto vertex = createProgram(programName(generation, true), Ogre::GPT_VERTEX_PROGRAM, language, vertexSource);
    const auto pixel = createProgram(programName(generation, false), Ogre::GPT_FRAGMENT_PROGRAM, language, pixelSource);
    // Both programs are created before either is judged, so one failed build can report the errors
    // of both stages.
    failed = vertex->hasCompileError() || pixel->hasCompileError();
  } catch (const Ogre::Exception& error) {
    compiler.finish();
    reportFailure("program creation failed: " + error.getDescription(),
                  "the shader's programs could not be made: " + error.getDescription());
    destroyPrograms(generation);
    return false;
  }
  compiler.finish();
  if (!failed) return true;
  std::string detail = "GLSL compile FAILED. Vertex source:\n" + vertexSource + "\nPixel source:\n" + pixelSource;
  if (!compiler.errors.empty()) detail += "\n" + compiler.errors;
  reportFailure(detail, compileFailureReason(compiler.errors));
  destroyPrograms(generation);
  return false;
}

// Builds the program names from programGeneration, so that must already hold the compiled
// generation. The caller keeps track of the parameter sets; this method does not add them to
// liveParams.
bool ZrvShader::configurePassPrograms(Ogre::Pass* pass) {
  if (!pass) return false;
  try {
    // The true asks OGRE for fresh parameters, which is why constants, values and sampler units
    // are all set again below.
    pass->setVertexProgram(programName(programGeneration, true), true);
    pass->setFragmentProgram(programName(programGeneration, false), true);
  } catch (const Ogre::Exception& error) {
    reportFailure("pass program assignment failed: " + error.getDescription(),
                  "the shader's programs could not be set up: " + error.getDescription());
    return false;
  }
  const bool materialTarget = isMaterialTarget();
  const Ogre::GpuProgramParametersSharedPtr vertex = pass->getVertexProgramParameters();
  const Ogre::GpuProgramParametersSharedPtr fragment = pass->getFragmentProgramParameters();
  // A parameter may be used in either stage, so each value is offered to both; a stage without the
  // name ignores it.
  for (const auto& parameters : {vertex, fragment}) {
    parameters->setIgnoreMissingParams(true);
    bindAutoConstants(*parameters, materialTarget);
    for (const ParamDef& param : params) applyParamValue(param, *parameters);
  }
  vertex->setNamedAutoConstant("worldViewProj", Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX, 0);
  vertex->setNamedAutoConstant("world", Ogre::GpuProgramParameters::ACT_WORLD_MATRIX, 0);
  if (!materialTarget) fragment->setNamedConstant("zrvDepthRange", depthRange);
  // Sampler numbers and texture units must agree. A screen shader with two bound channels has the
  // scene on unit 0, the channels on 1 and 2, and the depth on 3.
  setSamplerUnits(*fragment, samplerNames());
  applyChannelTextures(pass);
  return true;
}

void ZrvShader::warnUnboundChannels() const {
  std::string left;
  // The first channels get the units, so those left out are the tail: a material shader with 18
  // channels and 16 units loses indexes 16 and 17.
  for (std::size_t index = boundChannelCount(); index < channels.size(); ++index) {
    left += (left.empty() ? "'" : ", '") + ZrvLog::printable(channels[index].name) + "'";
  }
  ZrvLog::warning("ZrvShader [" + name + "] has " + std::to_string(channels.size()) + " channels, but only " +
                  std::to_string(boundChannelCount()) + " fit the " + std::to_string(maxTextureUnits()) +
                  " texture units of a pass: left out " + left);
}

// No material under the name means it is free to take. Without an engine or its material manager
// nobody can tell who owns an existing one, so the answer is no; built-in names are refused even
// if they are also registered.
bool ZrvShader::mayUseMaterial(const Ogre::MaterialPtr& existing) const {
  if (!existing) return true;
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  const auto materials = engine ? engine->getMaterialManager() : nullptr;
  return materials && !MaterialManager::isBuiltInMaterial(name) &&
         (materials->isEngineCreatedMaterial(name) || materials->isGameMaterial(name));
}

// The checks that can refuse a shader come before anything is replaced, so a refusal or a compile
// error leaves the programs, material and digest of an earlier successful build in place.
bool ZrvShader::build() {
  judgeBuildAfresh();
  const std::string language = resolveShaderLanguage();
  if (language.empty()) {
    ZrvLog::warning("ZrvShader [" + name + "] unsupported render system for dynamic GLSL - shader disabled");
    return false;
  }
  // One definition error is enough to refuse the build, and it keeps doing so until
  // clearDefinition empties the list.
  if (!definitionErrors.empty()) {
    std::string message = "ZrvShader [" + name + "] not built:";
    for (const std::string& error : definitionErrors) message += " " + ZrvLog::printable(error) + ".";
    ZrvLog::critical(message);
    return false;
  }
  auto& materials = Ogre::MaterialManager::getSingleton();
  Ogre::MaterialPtr material = materials.getByName(name, Ogre::RGN_AUTODETECT);
  // A model's material file is parsed once per engine, and the engine's
  // own materials are shared: a shader of the same name must not take
  // them over, as its removal would delete them.
  if (!mayUseMaterial(material)) {
    const std::string reason =
        "the material '" + name + "' belongs to the engine or a model, not to a shader - rename the shader";
    reportFailure(reason, reason);
    return false;
  }
  // Taken before compiling and stored only after success, so codeDigest names code that was really
  // built. The block applies to material shaders only; screen shaders are held back by their caps.
  const std::string digest = sourceDigest();
  if (isMaterialTarget() && manager->materialShaderBlocked(name, digest)) {
    const std::string reason = "crashed the program in an earlier run: not built until its code changes";
    reportFailure(reason, reason);
    return false;
  }
  if (boundChannelCount() < channels.size()) warnUnboundChannels();
  // Generations are handed out per name: another shader of the same name
  // keeps its programs.
  const int generation = std::max(programGeneration, manager->highestGeneration(name)) + 1;
  // If this shader is at generation 2 and the highest under its name is 5, it compiles as 6, clear
  // of both.
  if (!compilePrograms(language, generation)) return false;
  const int old = programGeneration;
  // configurePassPrograms reads this member to find the new programs, so it changes first and goes
  // back to the old number if that call fails.
  programGeneration = generation;

  // Created only once the programs compile, so a shader with broken code leaves no empty material
  // behind. Registering the name matters because mayUseMaterial asks the engine's material manager
  // about it at the next build.
  if (!material) {
    material = materials.create(name, Ogre::RGN_DEFAULT);
    if (Zorvane3DEngine* engine = Zorvane3DEngine::getEngine()) {
      if (const auto service = engine->getMaterialManager()) service->registerMaterialFromPtr(name, true);
    }
  }
  try {
    if (auto* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr()) {
      generator->removeAllShaderBasedTechniques(name, Ogre::RGN_DEFAULT);
    }
  } catch (...) {
    // Without generated techniques is what is wanted either way.
  }
  if (material->getNumTechniques() == 0 || material->getTechnique(0)->getNumPasses() == 0) {
    throw std::out_of_range("ZrvShader [" + name + "] material has no first pass");
  }
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  pass->setLightingEnabled(false);
  const bool materialTarget = isMaterialTarget();
  // A screen shader covers the whole picture, so depth and facing must not reject its pixels, nor
  // may it write depth.
  if (!materialTarget) {
    pass->setDepthCheckEnabled(false);
    pass->setDepthWriteEnabled(false);
    pass->setCullingMode(Ogre::CULL_NONE);
  }
  if (!configurePassPrograms(pass)) {
    programGeneration = old;
    destroyPrograms(generation);
    return false;
  }
  // Assigned, not appended: the sets of the previous generation drop out, and later parameter
  // changes reach the new programs.
  liveParams = {pass->getVertexProgramParameters(), pass->getFragmentProgramParameters()};
  if (materialTarget) {
    if (alphaBlending != 0) {
      if (Zorvane3DEngine* engine = Zorvane3DEngine::getEngine()) {
        if (const auto service = engine->getMaterialManager()) service->setMaterialAlphaBlending(name, true, false);
      }
    }
    if (bothSides != 0) pass->setCullingMode(Ogre::CULL_NONE);
    // Set after alpha blending so that an explicit 0 or 1 has the last word; -1 leaves the pass as
    // it is.
    if (depthWrite != -1) pass->setDepthWriteEnabled(depthWrite != 0);
  }
  material->compile();
  material->load();
  // The old pair can go only now that the pass uses the new one. Generations start at 1, so 0
  // means there was no earlier build.
  if (old > 0) destroyPrograms(old);
  built = true;
  codeDigest = digest;
  setupRenderTexture(material);
  // A rebuild reuses the material, so the event is fired once in the life of the object.
  if (!materialAnnounced) {
    materialAnnounced = true;
    auto event = std::make_shared<ZrvEvent>(ZrvEventEnum::MaterialCreated);
    event->data = name;
    eventManager->fireEvents(ZrvEventEnum::MaterialCreated, event, true);
  }
  // Comes last because the manager should see the finished state; the canary key, for instance,
  // holds the codeDigest set above.
  manager->shaderBuilt(this);
  return true;
}

// Registration comes before the build and stays even if the build fails, so the shader can still
// be found by name and built again with other code. A shader without a name does nothing.
void ZrvShader::init() {
  if (name.empty()) return;
  manager->registerShader(this);
  build();
}

bool ZrvShader::rebuildFromXml(const pugi::xml_node& shaderElement) {
  // Without this the new texts would be added to the old ones, and errors kept from the earlier
  // definition would block every further build.
  clearDefinition();
  ShaderStatementWalker::walkDefinition(shaderElement, *this);
  return build();
}

// Every step needs the name, so it is cleared last; the empty name then makes a second call do
// nothing.
void ZrvShader::remove() {
  if (name.empty()) return;
  manager->unregisterShader(this);
  teardownRenderTexture();
  // Drops this shader's shared hold on the parameter sets before the programs they belong to are
  // removed.
  liveParams.clear();
  externalParams.clear();
  if (built) {
    // Another shader of the same name draws with the same material.
    if (!manager->nameHeldByOther(name, this)) MaterialManager::releaseMaterialResource(name);
    // Only this shader's own generation goes, so another shader of the same name keeps its
    // programs as well as the shared material.
    destroyPrograms(programGeneration);
    built = false;
  }
  name.clear();
}

}  // namespace Zorvane3D
