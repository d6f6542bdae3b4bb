#include "engine/commands/SetShaderParamParser.h"

#include "engine/commands/ShaderValueText.h"
#include "engine/document/CodeSchema.h"

namespace Zorvane3D {

ScriptResult SetShaderParamParser::getScript(std::string name, pugi::xml_node& element) {
  ScriptResult result;
  const std::string shader = getValue(element, name, "shader", Value, "");
  const std::string param = getValue(element, name, "param", Value, "");
  // A vector or colour is text the shader decodes; as Lua, "0.5,0.25,1,1"
  // would pass only its first number and "#ff8000" would not run.
  std::string text = element.attribute("value").value();
  if (text.empty()) text = schema->getAttribute(name, "value").attribute("default").value();
  const std::string value =
      isShaderValueText(text) ? "\"" + escapeQuotes(text) + "\"" : getValue(element, name, "value", Value, "");
  if (shader.empty() || param.empty() || value.empty()) return result;
  result.script = "safeCall(function() engine.shaderManager:setParam(" + shader + ", " + param + ", tostring(" +
                  value + ")) end)\n";
  return result;
}

}  // namespace Zorvane3D
