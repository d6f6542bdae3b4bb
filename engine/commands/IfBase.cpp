#include "engine/commands/IfBase.h"

#include "engine/commands/OwnLines.h"
#include "engine/script/ScriptParser.h"

#include <utility>

namespace Zorvane3D {

std::string IfBase::GetIfAtts(pugi::xml_node& element) {
  const std::string condition = getConditionScript(element, "var");
  // Comparisons whose variable is not picked yet (a block just placed)
  // never hold: the condition is unfinished, not broken, and its Lua
  // compiles like any other's.
  if (!condition.empty() && *element.attribute("var").value() == '\0') return "false";
  return condition;
}

bool IfBase::handleValidationFailure(ScriptResult& result, int firstLine, int, const std::string& message) {
  // Named from the text that failed, before it goes.
  ScriptError error = parser->compileError(lastElement, result.script, message);
  result.rollback(firstLine);
  appendOwnLines(result, lastElement, "if false then\nend\n");
  result.errors.push_back(std::move(error));
  return true;
}

}  // namespace Zorvane3D
