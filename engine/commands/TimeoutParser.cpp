/*
 * Writes a table whose init registers the table itself with engine.setTimeOut and whose event
 * holds the children's code. The text is appended in source order, and the closing part calls init
 * straight away.
 */
#include "engine/commands/TimeoutParser.h"

#include "engine/commands/OwnLines.h"

namespace Zorvane3D {

ScriptResult TimeoutParser::getScript(std::string name, pugi::xml_node& element) {
  const std::string seconds = getValue(element, name, "seconds", Value, "");
  const std::string table = getClassName(element, "");
  ScriptResult result;
  appendOwnLines(result, element,
                 table + " = {}\n" +
                     table + ".init = function(self)\n"
                             "  engine.setTimeOut(self, " + seconds + ")\n"
                             "end\n" +
                     table + ".event = function(self)\n");
  // The event function is still open here: the children's lines become its body, and the end
  // appended next closes it.
  appendChildLines(result, parseXmlChilds(element, 1));
  appendOwnLines(result, element, "end\nsafeCall(" + table + ".init, " + table + ")\n");
  return result;
}

}  // namespace Zorvane3D
