#include "engine/commands/VarParser.h"

#include "engine/commands/LocalVariableCheck.h"
#include "engine/script/ProtectedBlock.h"
#include "engine/script/ScriptParser.h"

namespace Zorvane3D {

ScriptResult VarParser::getScript(std::string name, pugi::xml_node& element) {
  const std::string variable = getValue(element, name, "var", Code, "");
  const std::string value = getValue(element, name, "value", Value, "");
  ScriptResult result;
  if (variable.empty()) return result;
  if (!LocalVariableCheck::admitVariable(result, element, variable, parser->localBudget())) return result;
  std::string text = "local " + variable + "\n";
  if (!value.empty()) {
    const std::string key = escapeQuotes(variable);
    text += ProtectedBlock::opening(element) + "if self and self.args and self.args[\"" + key + "\"] ~= nil then\n  " +
            variable + " = self.args[\"" + key + "\"]\nelse\n  " + variable + " = " + value + "\nend\n" +
            ProtectedBlock::kClosing;
  }
  result.script = text;
  return result;
}

}  // namespace Zorvane3D
