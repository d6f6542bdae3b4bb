#include "engine/commands/OnReadyParser.h"

#include "engine/commands/OwnLines.h"

namespace Zorvane3D {

ScriptResult OnReadyParser::getScript(std::string, pugi::xml_node& element) {
  ScriptResult result;
  appendOwnLines(result, element, "engine.registerOnReady(function()\n");
  result += parseXmlChilds(element, 1);
  appendOwnLines(result, element, "end)\n");
  return result;
}

}  // namespace Zorvane3D
