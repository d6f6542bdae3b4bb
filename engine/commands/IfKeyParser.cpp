#include "engine/commands/IfKeyParser.h"

namespace Zorvane3D {

ScriptResult IfKeyParser::getScript(std::string, pugi::xml_node& element) {
  // The keyboard's name table decides what the name means; an unknown name
  // is never held.
  return conditionBlock(element, "if isKeyDown(\"" + escapeQuotes(element.attribute("key").value()) + "\") then\n",
                        "end\n");
}

}  // namespace Zorvane3D
