#include "engine/commands/VarParser.h"

#include "engine/commands/LocalVariableCheck.h"
#include "engine/script/LuaLocalBudget.h"
#include "engine/script/LuaReservedGlobals.h"
#include "engine/script/ProtectedBlock.h"
#include "engine/script/ScriptParser.h"
#include "engine/script/ScriptUtils.h"

namespace Zorvane3D {

ScriptResult VarParser::getScript(std::string name, pugi::xml_node& element) {
  const std::string variable = getValue(element, name, "var", Code, "");
  const std::string value = getValue(element, name, "value", Value, "");
  ScriptResult result;
  if (variable.empty()) return result;
  std::string text;
  if (!parser->localBudget().declaredAtBlockStart(element, variable)) {
    if (!LocalVariableCheck::admitVariable(result, element, variable, parser->localBudget())) return result;
    text = "local " + variable + "\n";
  } else if (value.empty()) {
    // The local was declared at the block's start; here it starts anew.
    text = variable + " = nil\n";
  }
  if (!value.empty()) {
    const std::string key = escapeQuotes(variable);
    text += ProtectedBlock::opening(element) + "if self and self.args and self.args[\"" + key + "\"] ~= nil then\n  " +
            variable + " = self.args[\"" + key + "\"]\nelse\n  " + variable + " = " + value + "\nend\n" +
            ProtectedBlock::kClosing;
  }
  result.script = text;
  return result;
}

std::string VarParser::blockLocal(pugi::xml_node& element) {
  const std::string variable = getValue(element, element.name(), "var", Code, "");
  // A name the game relies on keeps its local where the Var stands: the
  // blocks above it still reach the game's own.
  if (!ScriptUtils::isLuaName(variable) || LuaReservedGlobals::contains(variable)) return "";
  return variable;
}

}  // namespace Zorvane3D
