// The cube shader pair every sky box shares, compiled once per process.
#include "engine/environment/ZrvSkyBox.h"

#include "engine/shaders/SamplerUnits.h"
#include "engine/shaders/ZrvShader.h"

#include <OgreHighLevelGpuProgram.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreLogManager.h>
#include <OgrePass.h>

namespace Zorvane3D {

namespace {

// OGRE 1.12 offers no version directive of its own: each language gets the
// one the project's header is written for.
std::string versionLine(const std::string& language) {
  // GLSL wants the version directive ahead of all other code, so ensurePrograms puts this line in
  // front of each body. Only "glsles" gets ES 3.00; any other language, such as "glsl", gets 1.50.
  return language == "glsles" ? "#version 300 es\n" : "#version 150\n";
}

// The cube's texture coordinates have three components and are passed on unchanged: interpolated
// across a face, they give the direction the fragment program looks up.
const char* const kVertexBody =
    "#include <ZrvUnifiedShader.glsl>\n"
    "#ifdef GL_ES\n"
    "precision highp float;\n"
    "#endif\n"
    "OGRE_UNIFORMS(\n"
    "uniform mat4 worldViewProj;\n"
    ")\n"
    "MAIN_PARAMETERS\n"
    "IN(vec4 vertex, POSITION)\n"
    "IN(vec3 uv0, TEXCOORD0)\n"
    "OUT(vec3 oUVW, TEXCOORD0)\n"
    "MAIN_DECLARATION\n"
    "{\n"
    "    gl_Position = mul(worldViewProj, vertex);\n"
    "    oUVW = uv0;\n"
    "}\n";

// The name skyCube must stay the same as the one attachPrograms gives to setSamplerUnits.
const char* const kFragmentBody =
    "#include <ZrvUnifiedShader.glsl>\n"
    "#ifdef GL_ES\n"
    "precision highp float;\n"
    "#endif\n"
    "SAMPLERCUBE(skyCube, 0);\n"
    "MAIN_PARAMETERS\n"
    "IN(vec3 oUVW, TEXCOORD0)\n"
    "MAIN_DECLARATION\n"
    "{\n"
    "    gl_FragColor = textureCube(skyCube, oUVW);\n"
    "}\n";

// GLSL programs are filed with the high-level manager that made them; the
// low-level manager finds them by name but cannot remove them.
Ogre::HighLevelGpuProgramManager& programManager() { return Ogre::HighLevelGpuProgramManager::getSingleton(); }

// Checking first lets callers clean up without knowing how many of the two programs were made.
void removeProgram(const char* name) {
  if (programManager().resourceExists(name, Ogre::RGN_DEFAULT)) programManager().remove(name, Ogre::RGN_DEFAULT);
}

// OGRE refuses a name that is already taken, so a leftover must be removed before this is called.
// A source that does not compile can come back as a program with its error flag set instead of an
// exception, which is why ensurePrograms checks both ways.
Ogre::GpuProgramPtr makeProgram(const char* name, Ogre::GpuProgramType type, const std::string& language,
                                const std::string& source) {
  Ogre::HighLevelGpuProgramPtr program = programManager().createProgram(name, Ogre::RGN_DEFAULT, language, type);
  program->setSource(source);
  program->load();
  return program;
}

// Both programs, compiled on first use; false leaves the pass without programs.
bool ensurePrograms() {
  // Only a complete pair counts as ready. If one program is left over, both are removed below and
  // made again.
  if (programManager().resourceExists(ZrvSkyBox::SKYBOX_VP_NAME, Ogre::RGN_DEFAULT) &&
      programManager().resourceExists(ZrvSkyBox::SKYBOX_FP_NAME, Ogre::RGN_DEFAULT)) {
    return true;
  }
  removeProgram(ZrvSkyBox::SKYBOX_VP_NAME);
  removeProgram(ZrvSkyBox::SKYBOX_FP_NAME);
  const std::string language = ZrvShader::resolveShaderLanguage();
  // Nothing has been created at this point, and the failure is not remembered, so the next call
  // tries again.
  if (language.empty()) return false;
  try {
    const auto vertex =
        makeProgram(ZrvSkyBox::SKYBOX_VP_NAME, Ogre::GPT_VERTEX_PROGRAM, language, versionLine(language) + kVertexBody);
    const auto fragment = makeProgram(ZrvSkyBox::SKYBOX_FP_NAME, Ogre::GPT_FRAGMENT_PROGRAM, language,
                                      versionLine(language) + kFragmentBody);
    // Programs that failed to compile are still registered by name. Left there, they would satisfy
    // the check at the top of the next call, which would return true for a broken pair.
    if (vertex->hasCompileError() || fragment->hasCompileError()) {
      Ogre::LogManager::getSingleton().logMessage("[ZrvSkyBox] skybox program compile FAILED", Ogre::LML_CRITICAL);
      removeProgram(ZrvSkyBox::SKYBOX_VP_NAME);
      removeProgram(ZrvSkyBox::SKYBOX_FP_NAME);
      return false;
    }
  } catch (const Ogre::Exception& e) {
    Ogre::LogManager::getSingleton().logMessage(
        "[ZrvSkyBox] skybox program creation failed: " + e.getDescription(), Ogre::LML_CRITICAL);
    // The exception may have come before or after the first program was registered, so both names
    // are cleared.
    removeProgram(ZrvSkyBox::SKYBOX_VP_NAME);
    removeProgram(ZrvSkyBox::SKYBOX_FP_NAME);
    return false;
  }
  return true;
}

}  // namespace

void ZrvSkyBox::attachPrograms(Ogre::Pass& pass) {
  if (!ensurePrograms()) return;
  // The programs have to be set first, because the pass has parameters to fill in only once it has
  // a program.
  pass.setVertexProgram(SKYBOX_VP_NAME, true);
  pass.setFragmentProgram(SKYBOX_FP_NAME, true);
  pass.getVertexProgramParameters()->setNamedAutoConstant("worldViewProj",
                                                          Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX, 0);
  const Ogre::GpuProgramParametersSharedPtr fragment = pass.getFragmentProgramParameters();
  // With this set, OGRE skips a constant the compiled program does not have instead of throwing,
  // so it comes before the sampler is named.
  fragment->setIgnoreMissingParams(true);
  setSamplerUnits(*fragment, {"skyCube"});
}

}  // namespace Zorvane3D
