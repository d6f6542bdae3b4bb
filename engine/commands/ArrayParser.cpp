/*
 * Generates the Lua of an Array element: a guarded creation of the global, its metatable, then the
 * children's script.
 */
#include "engine/commands/ArrayParser.h"

#include "engine/commands/OwnLines.h"
#include "engine/script/ScriptParser.h"

namespace Zorvane3D {

std::string ArrayParser::globalIsMissing(const std::string& escapedName) {
  return "rawget(main.globalVars, \"" + escapedName + "\") == nil";
}

ScriptResult ArrayParser::getScript(std::string, pugi::xml_node& element) {
  const std::string name = getStringAttribute(element, "name", "");
  ScriptResult result;
  // Without a name the children are dropped as well.
  if (name.empty()) return result;
  parser->addMainVarible(name);
  const std::string reference = globalReference(name);
  // The metatable is set outside the test, so a table that already existed gets it too.
  appendOwnLines(result, element,
                 "if " + globalIsMissing(escapeQuotes(name)) + " then " + reference + " = {} end\n" +
                     "setmetatable(" + reference + ", _arrayMT)\n");
  result += parseXmlChilds(element, 1);
  return result;
}

}  // namespace Zorvane3D
