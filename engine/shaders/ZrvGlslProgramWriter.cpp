/*
 * Writes the generated GLSL through OGRE's own writer into a buffer and then adds a binding to
 * each sampler declaration it recognises. The units come from the program's parameters and are
 * matched to the text by the declared name. The factory hands this writer to OGRE under the same
 * language name as the stock GLSL writer.
 */
#include "engine/shaders/ZrvGlslProgramWriter.h"

#include <OgreShaderParameter.h>
#include <OgreShaderProgram.h>
#include <OgreShaderProgramWriterManager.h>

#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>

namespace Zorvane3D {

namespace {

// The first GLSL version with `layout(binding = ...)` on samplers.
constexpr int kBindingVersion = 420;

class WriterFactory : public Ogre::RTShader::ProgramWriterFactory {
 public:
  const Ogre::String& getTargetLanguage() const override { return Ogre::RTShader::GLSLProgramWriter::TargetLanguage; }
  Ogre::RTShader::ProgramWriter* create() override { return new ZrvGlslProgramWriter(); }
};

// The declared name of a line OGRE writes as "uniform\t<type>\t<name>;"
// (or "<name>[<size>];"); empty for any other line.
std::string uniformName(const std::string& line) {
  // Matches the tabs OGRE writes, not general GLSL. "uniform\tsampler2D\tmaps[4];" gives "maps",
  // since the name ends at the first '[' or ';'.
  static const std::string prefix = "uniform\t";
  if (line.compare(0, prefix.size(), prefix) != 0) return {};
  const std::size_t typeEnd = line.find('\t', prefix.size());
  if (typeEnd == std::string::npos) return {};
  const std::size_t nameEnd = line.find_first_of(";[", typeEnd + 1);
  if (nameEnd == std::string::npos) return {};
  return line.substr(typeEnd + 1, nameEnd - typeEnd - 1);
}

}  // namespace

void ZrvGlslProgramWriter::writeSourceCode(std::ostream& os, Ogre::RTShader::Program* program) {
  std::ostringstream generated;
  GLSLProgramWriter::writeSourceCode(generated, program);
  std::unordered_map<std::string, int> units;
  // For older versions the map stays empty, which also selects the unchanged output below.
  if (mGLSLVersion >= kBindingVersion) {
    for (const Ogre::RTShader::UniformParameterPtr& parameter : program->getParameters()) {
      if (parameter->isSampler() && parameter->getIndex() >= 0) units[parameter->getName()] = parameter->getIndex();
    }
  }
  if (units.empty()) {
    os << generated.str();
    return;
  }
  std::istringstream lines(generated.str());
  for (std::string line; std::getline(lines, line);) {
    const auto unit = units.find(uniformName(line));
    if (unit != units.end()) os << "layout(binding = " << unit->second << ") ";
    // std::getline() removed the line break, so it is put back.
    os << line << '\n';
  }
}

void ZrvGlslProgramWriter::registerWith(Ogre::RTShader::ShaderGenerator&) {
  // The manager gets a bare pointer, so the factory is static and outlives the call.
  static const auto factory = std::make_unique<WriterFactory>();
  Ogre::RTShader::ProgramWriterManager::getSingleton().addFactory(factory.get());
}

}  // namespace Zorvane3D
