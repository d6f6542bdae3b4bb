#pragma once

#include <OgreShaderGLSLProgramWriter.h>

#include <iosfwd>

namespace Ogre::RTShader {
class ShaderGenerator;
}

namespace Zorvane3D {

// OGRE's GLSL writer for the run-time shader generator, with each sampler
// fixed to its texture unit in its declaration (`layout(binding = unit)`),
// the unit the generator gives it and sets in the program's parameters.
// GL forbids samplers of different types on one unit, and every sampler
// starts on unit 0 until the first draw sets the parameters: a generated
// program that samples a 2D texture and a cube map (a point light's shadow)
// or a shadow map would otherwise fail the driver's check when it links.
// Programs below GLSL 4.20 are written as OGRE writes them.
class ZrvGlslProgramWriter : public Ogre::RTShader::GLSLProgramWriter {
 public:
  void writeSourceCode(std::ostream& os, Ogre::RTShader::Program* program) override;

  // Makes the generator write its GLSL with this writer. Call it before the
  // generator writes its first program (it keeps the writer it made first),
  // once per generator.
  static void registerWith(Ogre::RTShader::ShaderGenerator& generator);
};

}  // namespace Zorvane3D
