#include "engine/commands/PushParser.h"

#include <array>

namespace Zorvane3D {

ScriptResult PushParser::getScript(std::string name, pugi::xml_node& element) {
  std::array<std::string, 6> components;
  const char* const attributes[] = {"x", "y", "z", "localX", "localY", "localZ"};
  for (std::size_t index = 0; index < components.size(); ++index) {
    components[index] = getValue(element, name, attributes[index], Value, "");
  }
  std::string power = getValue(element, name, "power", Value, "");
  const std::string target = getAttValue(element, "targetObject", "string", "");
  // No world component given: the push goes along the object's own axes.
  const char* local = components[0].empty() && components[1].empty() && components[2].empty() ? "1" : "0";
  if (power.empty()) power = "1";

  std::string arguments;
  for (std::string& component : components) arguments += (component.empty() ? "0" : component) + ",";
  ScriptResult result;
  result.script = "if model then model:" + method + "(" + arguments + power + "," + local + ", " + target + ") end\n";
  return result;
}

}  // namespace Zorvane3D
