/*
 * Generates Lua that registers the children as a mouse or touch handler on `model`, while the game
 * is running. The event caption picks the registration method, and a table with an init function
 * does the registering once it is called through safeCall. The handler's body has a safeCall of
 * its own, since it runs later, when the event arrives.
 */
#include "engine/commands/IfMouseParser.h"

#include "engine/commands/OwnLines.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <string_view>

namespace Zorvane3D {

namespace {

// The object's registration method for an event caption; captions compare
// whole and exactly, and anything else is a press.
const char* registrationMethod(std::string_view caption) {
  if (caption == "Mouse Up" || caption == "Touch End") return "onMouseReleased";
  if (caption == "Mouse Move" || caption == "Touch Move") return "onMouseMoved";
  if (caption == "Mouse Over") return "onMouseOver";
  if (caption == "Mouse Out") return "onMouseOut";
  if (caption == "Mouse Wheel") return "onMouseWheel";
  if (caption == "Double Click") return "onDoubleClick";
  // "Click", an empty caption and an unknown one all end here.
  return "onMousePressed";
}

}  // namespace

ScriptResult IfMouseParser::getScript(std::string, pugi::xml_node& element) {
  const std::string method = registrationMethod(element.attribute("eventType").value());
  const std::string number = Zorvane3DUtils::getNextIdStr();
  const std::string table = "ifMouse" + number;
  std::string key = element.attribute("id").value();
  if (key.empty()) key = number;
  // This flag decides both the extra opening text and the extra "end" below; the two must agree or
  // the Lua blocks do not balance.
  const bool guarded = isInsideLoop(element);

  ScriptResult result;
  appendOwnLines(result, element,
                 "if isRunning() then\n" + (guarded ? getLoopSafeEventStart(key) : std::string()) + table +
                     " = {\n"
                     "init = function(self)\n"
                     "if model then\n"
                     "model:" + method + "(function(event)\n"
                     "safeCall(function()\n");
  result += parseXmlChilds(element, 1);
  appendOwnLines(result, element,
                 "end)\n"
                 "end)\n"
                 "end\n"
                 "end\n"
                 "}\n"
                 "safeCall(" + table + ".init, " + table + ")\n" + (guarded ? "end\n" : "") + "end\n");
  return result;
}

}  // namespace Zorvane3D
