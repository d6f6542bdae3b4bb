/*
 * Generates a global table with the loop's rate, an init that registers it and an event that runs
 * the children on each pass. The table is assigned before init is called, because init reads event
 * and maxFps from it.
 */
#include "engine/commands/LoopParser.h"

#include "engine/commands/OwnLines.h"
#include "utils/storage/Zorvane3DUtils.h"

namespace Zorvane3D {

ScriptResult LoopParser::getScript(std::string, pugi::xml_node& element) {
  // Drawn first, so loops nested inside get higher numbers.
  const std::string table = "loop" + Zorvane3DUtils::getNextIdStr();
  // A loop that moves the camera runs every frame unless told otherwise.
  const int fallbackFps = !hasAttribute(element, "maxFps") && hasCameraManipulation(element) ? 0 : 60;
  const std::string fps = getIntAttributeAsString(element, "maxFps", fallbackFps);
  const std::string condition = hasAttribute(element, "until") ? getConditionScript(element, "until") : "";

  ScriptResult result;
  appendOwnLines(result, element,
                 table + " = {\n"
                         "maxFps = " + fps + ",\n"
                         "init = function(self)\n"
                         "addScriptLoop(self.event, \"" + table + "\", self.maxFps, (model and model.xmlId or 0))\n"
                         "end,\n"
                         "event = function(self)\n"
                         "    safeCall(function()\n");
  // The condition is tested at the start of a pass: once it holds, the loop removes itself and the
  // children are skipped. An until that yields no condition leaves the loop unguarded.
  if (!condition.empty()) {
    appendOwnLines(result, element,
                   "if (" + condition + ") then\n"
                   "removeScriptLoop(\"" + table + "\")\n"
                   "else\n");
  }
  result += parseXmlChilds(element, 1);
  // The extra end closes the until branch, so it must depend on the same test that opened it.
  appendOwnLines(result, element,
                 std::string(condition.empty() ? "" : "end\n") +
                     "    end)\n"
                     "end\n"
                     "}\n"
                     "safeCall(" + table + ".init, " + table + ")\n");
  return result;
}

}  // namespace Zorvane3D
