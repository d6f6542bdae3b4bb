#include "engine/commands/LoadAnimationParser.h"

namespace Zorvane3D {

ScriptResult LoadAnimationParser::getScript(std::string name, pugi::xml_node& element) {
  const std::string file = getStringAttribute(element, "fileName", "");
  ScriptResult result;
  if (file.empty() || getStringAttribute(element, "name", "").empty()) return result;
  // The file's name in the asset cache; a reference that climbs out of it
  // becomes the empty name, which loads nothing. The clip's name is the
  // schema's literal text.
  result.script = "safeCall(function() model:loadAnimation(" + getValueByType(file, "string", true) + ", " +
                  getValue(element, name, "name", Value, "") + ") end)\n";
  return result;
}

}  // namespace Zorvane3D
