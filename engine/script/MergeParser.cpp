#include "engine/script/MergeParser.h"

#include <utility>

namespace Zorvane3D {

ScriptResult MergeParser::getScript(std::string elementName, pugi::xml_node& element) {
  ScriptResult result = ClassBaseParser::getScript(std::move(elementName), element);
  // The last closing of an `init` and its class table is the merge object's
  // own: its members' classes close earlier, inside its children, and after
  // it come only the template line and the init call.
  result.script.insertBeforeLastOwn("end\n}\n", "safeCall(function() model:mergeChildren() end)\n");
  return result;
}

}  // namespace Zorvane3D
