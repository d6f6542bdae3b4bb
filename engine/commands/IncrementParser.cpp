/*
 * Generates one assignment: var "score" with value 5 gives "score = (score or 0) + 5".
 */
#include "engine/commands/IncrementParser.h"

namespace Zorvane3D {

ScriptResult IncrementParser::getScript(std::string name, pugi::xml_node& element) {
  const std::string target = getValue(element, name, "var", Code, "");
  const std::string amount = getValue(element, name, "value", Value, "");
  ScriptResult result;
  // Without a target or an amount the line would not compile, so none is written.
  if (target.empty() || amount.empty()) return result;
  result.script = target + " = (" + target + " or 0) + " + amount + "\n";
  return result;
}

}  // namespace Zorvane3D
