/*
 * Answers every element with an empty script and one error that names the requested generator.
 */
#include "engine/script/PendingCommandParser.h"

namespace Zorvane3D {

ScriptResult PendingCommandParser::getScript(std::string name, pugi::xml_node& element) {
  ScriptResult result;
  result.errors.emplace_back(element, "The generator of '" + name + "' is not built yet");
  return result;
}

}  // namespace Zorvane3D
