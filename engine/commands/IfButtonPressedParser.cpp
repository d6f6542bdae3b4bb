/*
 * Reads the button's name and has screenControlBlock build the block around the children for the
 * "pressed" state.
 */
#include "engine/commands/IfButtonPressedParser.h"

namespace Zorvane3D {

ScriptResult IfButtonPressedParser::getScript(std::string, pugi::xml_node& element) {
  const std::string button = element.attribute("buttonName").value();
  if (button.empty()) return {};
  return screenControlBlock(element, "btn", "getButtonByName", button, "pressed");
}

}  // namespace Zorvane3D
