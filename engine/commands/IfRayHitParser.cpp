/*
 * Builds a condition on the object's last ray hit. Outside an object model is nil, and the leading
 * test stops before indexing it.
 */
#include "engine/commands/IfRayHitParser.h"

namespace Zorvane3D {

ScriptResult IfRayHitParser::getScript(std::string, pugi::xml_node& element) {
  const std::string target = element.attribute("name").value();
  // A quote inside the name is escaped, or it would end the Lua string early.
  const std::string test = target.empty() ? "~= \"\"" : "== \"" + escapeQuotes(target) + "\"";
  return conditionBlock(element, "if model and model.rayHitObject " + test + " then\n", "end\n");
}

}  // namespace Zorvane3D
