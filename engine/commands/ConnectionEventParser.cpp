/*
 * Wraps the children's Lua in a numbered global function and registers it with the session.
 */
#include "engine/commands/ConnectionEventParser.h"

#include "engine/commands/OwnLines.h"
#include "utils/storage/Zorvane3DUtils.h"

namespace Zorvane3D {

ScriptResult ConnectionEventParser::getScript(std::string, pugi::xml_node& element) {
  // Kept in a variable because the registration after the children must name the same function.
  const std::string handler = prefix + Zorvane3DUtils::getNextIdStr();
  ScriptResult result;
  appendOwnLines(result, element, handler + " = function()\nsafeCall(function()\n");
  result += parseXmlChilds(element, 1);
  appendOwnLines(result, element, "end)\nend\nengine.multiplayer:" + method + "(" + handler + ")\n");
  return result;
}

}  // namespace Zorvane3D
