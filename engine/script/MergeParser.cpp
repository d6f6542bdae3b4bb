#include "engine/script/MergeParser.h"

#include <utility>

namespace Zorvane3D {

ScriptResult MergeParser::getScript(std::string elementName, pugi::xml_node& element) {
  ScriptResult result = ClassBaseParser::getScript(std::move(elementName), element);
  // The last closing of an `init` and its class table is the merge object's
  // own: its members' classes close earlier, and after it come only the
  // template line and the init call.
  if (result.script.size() > 5) {
    const std::size_t closing = result.script.rfind("end\n}\n");
    if (closing != std::string::npos) {
      result.script.insert(closing, "safeCall(function() model:mergeChildren() end)\n");
    }
  }
  return result;
}

}  // namespace Zorvane3D
