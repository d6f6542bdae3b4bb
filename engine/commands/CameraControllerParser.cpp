/*
 * Writes the Lua that sets up the camera controller and runs the element's children for the
 * player. getScript opens a numbered table with an init function, and settingLines fills in the
 * controller's properties in two groups, before and after the lookup of the player's node. The
 * children follow inside init, and the closing lines call it through safeCall.
 */
#include "engine/commands/CameraControllerParser.h"

#include "engine/commands/OwnLines.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <string_view>

namespace Zorvane3D {

namespace {

// Flags arrive as 1 or 0, the controller's flag properties take numbers.
bool isControllerFlag(std::string_view attribute) {
  return attribute == "followMovingObjects" || attribute == "collision" || attribute == "flyMode" ||
         attribute == "enableLook" || attribute == "enableMove" || attribute == "mouseLock" ||
         attribute == "forceFullScreen";
}

}  // namespace

ScriptResult CameraControllerParser::getScript(std::string name, pugi::xml_node& element) {
  // The id is drawn once and kept: the opening and closing lines must name the same table, and
  // children may draw ids in between.
  const std::string table = "CameraController" + Zorvane3DUtils::getNextIdStr();
  ScriptResult result;
  appendOwnLines(result, element,
                 table + " = {\n"
                         "init = function(self, parent)\n"
                         "self.parent = parent\n" +
                     settingLines(element, name,
                                  {"name", "controllerType", "panAngle", "tiltAngle", "lookAtObject", "distance",
                                   "minTiltAngle", "maxTiltAngle", "characterHeight", "characterWidth",
                                   "characterDepth", "collisionShape", "stepHeight", "pushForce",
                                   "followMovingObjects", "keysMode", "collision"}) +
                     "self.model = engine.camera.cameraController.characterMesh\n"
                     "local model = engine.camera.cameraController\n"
                     "if self.model then\n"
                     "self.parentNode = self.model:getNode()\n"
                     "else\n"
                     "self.parentNode = engine.camera.cameraController:getPlayerNode()\n"
                     "end\n" +
                     settingLines(element, name,
                                  {"walkSpeed", "strafeSpeed", "jumpSpeed", "flyMode", "enableLook", "enableMove",
                                   "mouseLock", "forceFullScreen", "relativeX", "relativeY", "relativeZ",
                                   "stiffness", "damping", "mass"}));
  // The children come after the lookup, so self.parentNode is already set when their code runs.
  result += parseXmlChilds(element, 1);
  // init gets the new table as self and the surrounding self as its parent.
  appendOwnLines(result, element, "end\n}\nsafeCall(" + table + ".init, " + table + ", self)\n");
  return result;
}

// Lines come out in the order of the list, whatever the order in the XML.
std::string CameraControllerParser::settingLines(pugi::xml_node& element, const std::string& name,
                                                 std::initializer_list<const char*> attributes) {
  std::string lines;
  for (const char* attribute : attributes) {
    // An absent attribute writes no line, so the controller keeps the value it has.
    if (!hasAttribute(element, attribute)) continue;
    const std::string value = isControllerFlag(attribute) ? getBoolValue(element, name, attribute, "0")
                                                          : getValue(element, name, attribute, Value, "");
    // A value that renders as nothing would leave an assignment without a
    // right-hand side, and the whole command would not compile.
    if (value.empty()) continue;
    // walkSpeed="8" gives "engine.camera.cameraController.walkSpeed = 8".
    lines += "engine.camera.cameraController." + std::string(attribute) + " = " + value + "\n";
  }
  return lines;
}

}  // namespace Zorvane3D
