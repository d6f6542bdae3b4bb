/*
 * Returns the stored line as the script, ignoring name and element.
 */
#include "engine/commands/FixedLineParser.h"

namespace Zorvane3D {

ScriptResult FixedLineParser::getScript(std::string, pugi::xml_node&) {
  ScriptResult result;
  result.script = text;
  return result;
}

}  // namespace Zorvane3D
