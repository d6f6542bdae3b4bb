/*
 * Builds one guarded Lua call to the enclosing model's addRayCast.
 */
#include "engine/commands/AddRayCastParser.h"

namespace Zorvane3D {

ScriptResult AddRayCastParser::getScript(std::string name, pugi::xml_node& element) {
  std::string arguments;
  for (const char* attribute : {"fromx", "fromy", "fromz", "tox", "toy", "toz"}) {
    const std::string value = getValue(element, name, attribute, Value, "");
    if (!arguments.empty()) arguments += ",";
    // Missing coordinates become 0, which keeps the six arguments in place: toy of 5 alone gives
    // 0,0,0,0,5,0.
    arguments += value.empty() ? "0" : value;
  }
  ScriptResult result;
  result.script = "if model then model:addRayCast(" + arguments + ") end\n";
  return result;
}

}  // namespace Zorvane3D
