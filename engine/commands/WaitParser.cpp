#include "engine/commands/WaitParser.h"

#include "engine/commands/OwnLines.h"

namespace Zorvane3D {

ScriptResult WaitParser::getScript(std::string name, pugi::xml_node& element) {
  std::string seconds = getValue(element, name, "seconds", Value, "");
  // Only a whole number gets its decimal point: a variable or an
  // expression must stay as it is.
  if (isNumeric(seconds) && seconds.find('.') == std::string::npos) seconds += ".0";
  // Drawn before the children, so a Wait nested inside gets a higher id.
  const std::string id = std::to_string(getCounter());
  ScriptResult result;
  appendOwnLines(result, element, "if isRunning() and engine.everySeconds(" + seconds + ", " + id + ") then\n");
  appendChildLines(result, parseXmlChilds(element, 1));
  appendOwnLines(result, element, "end\n");
  return result;
}

}  // namespace Zorvane3D
