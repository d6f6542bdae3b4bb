/*
 * Turns the element into a numeric Lua for loop around its children, inside an isRunning check.
 */
#include "engine/commands/ForParser.h"

#include "engine/commands/LocalVariableCheck.h"
#include "engine/commands/OwnLines.h"
#include "engine/script/ScriptParser.h"

namespace Zorvane3D {

namespace {

// Lua's numeric for: three control values and the loop variable.
constexpr int kForLocals = 4;

}  // namespace

ScriptResult ForParser::getScript(std::string name, pugi::xml_node& element) {
  const std::string variable = getValue(element, name, "var", Code, "");
  const std::string from = getValue(element, name, "from", Value, "");
  const std::string to = getValue(element, name, "to", Value, "");
  const std::string step = getValue(element, name, "step", Value, "");
  ScriptResult result;
  // Lua's for needs a variable, a start and a limit; if one is missing, the result is empty and
  // the children are dropped too.
  if (variable.empty() || from.empty() || to.empty()) return result;
  if (!LocalVariableCheck::admitLoopVariables(result, element, variable, parser->localBudget(), kForLocals)) {
    return result;
  }
  // i from 1 to 3 gives "for i = 1, 3 do"; without a step Lua counts by 1.
  appendOwnLines(result, element,
                 "if isRunning() then\n"
                 "for " + variable + " = " + from + ", " + to + (step.empty() ? "" : ", " + step) + " do\n");
  result += parseXmlChilds(element, 1);
  // Closes the loop, then the isRunning check.
  appendOwnLines(result, element, "end\nend\n");
  return result;
}

}  // namespace Zorvane3D
