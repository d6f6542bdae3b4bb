#include "engine/script/ShaderParser.h"

#include "engine/shaders/ShaderDefinitionHandler.h"
#include "engine/shaders/ShaderStatementWalker.h"

namespace Zorvane3D {

namespace {

// A Lua double-quoted literal that stays on one line: line feeds are
// escaped and carriage returns dropped; tabs and other bytes pass raw.
std::string luaQuoted(const std::string& text) {
  std::string quoted = "\"";
  quoted.reserve(text.size() + 2);
  for (char c : text) {
    switch (c) {
      case '\n': quoted += "\\n"; break;
      case '\r': break;
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      default: quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

// Writes each reported call as one Lua line calling the builder method of
// the same name on the shader object `model`. Texts pass through as the
// walker made them.
class LuaBuilderEmitter final : public ShaderDefinitionHandler {
 public:
  LuaBuilderEmitter(pugi::xml_node& shader, ScriptResult& result) : shader(shader), result(result) {}

  void addParam(const std::string& name, const std::string& type, const std::string& value) override {
    line("model:addParam(" + luaQuoted(name) + ", " + luaQuoted(type) + ", " + luaQuoted(value) + ")");
  }
  void addChannel(const std::string& name, const std::string& source, const std::string& picture,
                  const std::string& shader) override {
    line("model:addChannel(" + luaQuoted(name) + ", " + luaQuoted(source) + ", " + luaQuoted(picture) + ", " +
         luaQuoted(shader) + ")");
  }
  void beginVertex() override { line("model:beginVertex()"); }
  void beginPixel() override { line("model:beginPixel()"); }
  void beginFunction(const std::string& signature) override {
    line("model:beginFunction(" + luaQuoted(signature) + ")");
  }
  void endFunction() override { line("model:endFunction()"); }
  void addStatement(const std::string& code) override { line("model:addStatement(" + luaQuoted(code) + ")"); }
  void beginBlock(const std::string& header) override { line("model:beginBlock(" + luaQuoted(header) + ")"); }
  void endBlock() override { line("model:endBlock()"); }
  // The author hears of it now; the played game refuses the shader as the
  // shader object itself does.
  void reportError(const std::string& message) override {
    result.errors.emplace_back(shader, "Shader '" + std::string(shader.attribute("name").value()) + "': " + message);
    line("model:reportError(" + luaQuoted(message) + ")");
  }

 private:
  void line(const std::string& text) {
    result.script += text;
    result.script += '\n';
  }

  pugi::xml_node& shader;
  ScriptResult& result;
};

}  // namespace

void ShaderParser::emitInitAndAddToScene(ScriptResult&) {
  // Initialised after its definition (emitChildren); never attached.
}

void ShaderParser::emitChildren(pugi::xml_node& shader, ScriptResult& result) {
  {
    LuaBuilderEmitter emitter(shader, result);
    ShaderStatementWalker::walkDefinition(shader, emitter);
  }
  result.script += "model:init()\n";
  // Commands stand only in parameters; they run once the shader is built.
  for (pugi::xml_node parameter : shader.children("ShaderParam")) {
    result += parseXmlChilds(parameter, 1);
  }
}

}  // namespace Zorvane3D
