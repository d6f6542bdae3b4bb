/*
 * Wraps the children in a Lua collision test; checking `model` first keeps a nil one from raising
 * an error.
 */
#include "engine/commands/IfCollisionParser.h"

namespace Zorvane3D {

ScriptResult IfCollisionParser::getScript(std::string, pugi::xml_node& element) {
  return conditionBlock(element,
                        "if model and model:isCollidingWith(\"" + escapeQuotes(element.attribute("name").value()) +
                            "\") then\n",
                        "end\n");
}

}  // namespace Zorvane3D
