#include "engine/commands/RestartParser.h"

namespace Zorvane3D {

ScriptResult RestartParser::getScript(std::string, pugi::xml_node&) {
  ScriptResult result;
  // Protected: a failing restart must not stop the code after it.
  result.script = "pcall(function() engine.restart() end)\n";
  return result;
}

}  // namespace Zorvane3D
