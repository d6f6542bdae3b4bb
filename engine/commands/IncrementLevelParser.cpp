/*
 * Generates the same single Lua call for each element, without reading its attributes.
 */
#include "engine/commands/IncrementLevelParser.h"

namespace Zorvane3D {

ScriptResult IncrementLevelParser::getScript(std::string, pugi::xml_node&) {
  ScriptResult result;
  result.script = "incrementLevel()\n";
  return result;
}

}  // namespace Zorvane3D
