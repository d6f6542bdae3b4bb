#include "engine/commands/SaveParser.h"

namespace Zorvane3D {

ScriptResult SaveParser::getScript(std::string name, pugi::xml_node& element) {
  const std::string file = getValue(element, name, "file", Value, "");
  const std::string key = getValue(element, name, "fileKey", Value, "");
  const std::string value = getValue(element, name, "value", Value, "");
  // A Lua boolean: the save object refuses 1 and 0 for its flag.
  const bool crossProject = getBoolValue(element, name, "crossProject", "false") == "1";
  ScriptResult result;
  if (file.empty() || key.empty() || value.empty()) return result;
  result.script = "engine.saveLoad:saveValue(" + file + ", " + key + ", " + value + ", " +
                  (crossProject ? "true" : "false") + ")\n";
  return result;
}

}  // namespace Zorvane3D
