#include "engine/commands/IfBase.h"

#include "engine/commands/OwnLines.h"

namespace Zorvane3D {

std::string IfBase::GetIfAtts(pugi::xml_node& element) { return getConditionScript(element, "var"); }

bool IfBase::handleValidationFailure(ScriptResult& result, int firstLine, int, const std::string& message) {
  result.rollback(firstLine);
  appendOwnLines(result, lastElement, "if false then\nend\n");
  result.errors.emplace_back(lastElement, message);
  return true;
}

}  // namespace Zorvane3D
