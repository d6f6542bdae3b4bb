#include "engine/commands/LoadAnimationParser.h"

#include "engine/script/ScriptUtils.h"

namespace Zorvane3D {

ScriptResult LoadAnimationParser::getScript(std::string, pugi::xml_node& element) {
  const std::string file = getStringAttribute(element, "fileName", "");
  const std::string clip = getStringAttribute(element, "name", "");
  ScriptResult result;
  if (file.empty() || clip.empty()) return result;
  // The file's name in the asset cache; a reference that climbs out of it
  // becomes the empty name, which loads nothing.
  result.script = "safeCall(function() model:loadAnimation(" + getValueByType(file, "string", true) + ", \"" +
                  ScriptUtils::formatStringValue(clip) + "\") end)\n";
  return result;
}

}  // namespace Zorvane3D
