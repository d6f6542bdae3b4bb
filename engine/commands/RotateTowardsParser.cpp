#include "engine/commands/RotateTowardsParser.h"

namespace Zorvane3D {

ScriptResult RotateTowardsParser::getScript(std::string name, pugi::xml_node& element) {
  std::string arguments = getAttValue(element, "targetObject", "string", "");
  for (const char* angle : {"rotationX", "rotationY", "rotationZ"}) {
    const std::string value = getValue(element, name, angle, Value, "");
    arguments += "," + (value.empty() ? std::string("0") : value);
  }
  // An absent flag takes the schema's default, as the editor shows it.
  for (const char* flag : {"xAngle", "yAngle", "zAngle"}) arguments += "," + getBoolValue(element, name, flag, "");
  const std::string step = getValue(element, name, "step", Value, "");
  arguments += "," + (step.empty() ? std::string("1") : step);
  ScriptResult result;
  result.script = "if model then model:RotateTowards(" + arguments + ") end\n";
  return result;
}

}  // namespace Zorvane3D
