/*
 * Writes else and the children's Lua; the enclosing condition supplies the closing end.
 */
#include "engine/commands/ElseParser.h"

#include "engine/commands/OwnLines.h"

namespace Zorvane3D {

ScriptResult ElseParser::getScript(std::string, pugi::xml_node& element) {
  ScriptResult result;
  appendOwnLines(result, element, "else\n");
  result += parseXmlChilds(element, 1);
  return result;
}

}  // namespace Zorvane3D
