#pragma once

#include <string>

namespace Zorvane3D {

// Receiver of a walked shader definition (see ShaderStatementWalker). The
// walker reports the definition in document order as finished GLSL texts:
// statements carry their ";", block headers are complete ("if (...)",
// "else if (...)", "else", "for (int ...)"), and no text holds a brace,
// a line break or indentation; the receiver supplies those.
//
// Stages have no end call: statements belong to the last begun stage until
// the next beginVertex, beginPixel or beginFunction. beginFunction and
// endFunction always pair and never nest; beginBlock and endBlock balance
// within a stage or function.
class ShaderDefinitionHandler {
public:
  virtual ~ShaderDefinitionHandler() = default;

  // "type" arrives as written ("color" stays "color"), "float" when absent.
  virtual void addParam(const std::string& name, const std::string& type, const std::string& value) = 0;
  // "source" is "Picture" when absent.
  virtual void addChannel(const std::string& name, const std::string& source, const std::string& picture,
                          const std::string& shader) = 0;
  virtual void beginVertex() = 0;
  virtual void beginPixel() = 0;
  // The complete header, e.g. "vec3 tint(vec2 p, float t)".
  virtual void beginFunction(const std::string& signature) = 0;
  virtual void endFunction() = 0;
  virtual void addStatement(const std::string& text) = 0;
  virtual void beginBlock(const std::string& header) = 0;
  virtual void endBlock() = 0;
  // A part of the definition the walker refuses (a loop bound that is no
  // finite number). The walk goes on, with texts that still compile; the
  // receiver tells the author and does not show the shader.
  virtual void reportError(const std::string& message) = 0;
};

}  // namespace Zorvane3D
