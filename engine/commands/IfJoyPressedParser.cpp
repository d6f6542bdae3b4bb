/*
 * Hands the joystick's name and direction to screenControlBlock; if either is empty, it returns
 * before any child is generated.
 */
#include "engine/commands/IfJoyPressedParser.h"

namespace Zorvane3D {

ScriptResult IfJoyPressedParser::getScript(std::string, pugi::xml_node& element) {
  const std::string joystick = element.attribute("joyName").value();
  const std::string direction = element.attribute("joyKey").value();
  if (joystick.empty() || direction.empty()) return {};
  return screenControlBlock(element, "joy", "getJoystickByName", joystick, direction);
}

}  // namespace Zorvane3D
