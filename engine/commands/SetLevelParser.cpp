#include "engine/commands/SetLevelParser.h"

namespace Zorvane3D {

ScriptResult SetLevelParser::getScript(std::string name, pugi::xml_node& element) {
  ScriptResult result;
  result.script = "setLevel(" + getValue(element, name, "name", Value, "") + ")\n";
  return result;
}

}  // namespace Zorvane3D
