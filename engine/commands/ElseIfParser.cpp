/*
 * Writes a branch header and the children's Lua, leaving the closing end to the enclosing
 * condition.
 */
#include "engine/commands/ElseIfParser.h"

#include "engine/commands/OwnLines.h"

namespace Zorvane3D {

ScriptResult ElseIfParser::getScript(std::string, pugi::xml_node& element) {
  ScriptResult result;
  const std::string condition = GetIfAtts(element);
  // No comparison gives a plain else.
  appendOwnLines(result, element, condition.empty() ? "else\n" : "elseif (" + condition + ") then\n");
  result += parseXmlChilds(element, 1);
  return result;
}

}  // namespace Zorvane3D
