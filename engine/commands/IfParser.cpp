#include "engine/commands/IfParser.h"

#include "engine/commands/OwnLines.h"

namespace Zorvane3D {

ScriptResult IfParser::getScript(std::string, pugi::xml_node& element) {
  ScriptResult result;
  const std::string condition = GetIfAtts(element);
  // No comparison: no Lua at all, not even the branches.
  if (condition.empty()) return result;
  appendOwnLines(result, element, "if (" + condition + ") then\n");
  result += parseXmlChilds(element, 2);
  appendOwnLines(result, element, "end\n");
  remember(element);
  return result;
}

}  // namespace Zorvane3D
