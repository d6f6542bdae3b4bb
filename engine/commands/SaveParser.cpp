#include "engine/commands/SaveParser.h"

#include "engine/commands/SaveFileArguments.h"

namespace Zorvane3D {

ScriptResult SaveParser::getScript(std::string name, pugi::xml_node& element) {
  const SaveFileArguments save = SaveFileArguments::read(*this, element, name);
  const std::string value = getValue(element, name, "value", Value, "");
  ScriptResult result;
  if (save.file.empty() || save.key.empty() || value.empty()) return result;
  result.script = "engine.saveLoad:saveValue(" + save.file + ", " + save.key + ", " + value + ", " +
                  save.crossProject + ")\n";
  return result;
}

}  // namespace Zorvane3D
