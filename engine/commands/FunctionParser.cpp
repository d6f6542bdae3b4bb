#include "engine/commands/FunctionParser.h"

#include "engine/commands/OwnLines.h"
#include "engine/script/ScriptUtils.h"
#include "utils/storage/Zorvane3DUtils.h"

namespace Zorvane3D {

ScriptResult FunctionParser::getScript(std::string, pugi::xml_node& element) {
  ScriptResult result;
  // The name as written is the key calls look up; only the table's name
  // must be a Lua name.
  const std::string functionName = element.attribute("name").value();
  if (functionName.empty()) {
    result.errors.emplace_back(element, "Function name is required");
    return result;
  }
  const std::string table = ScriptUtils::luaGlobalName("func_" + functionName + "_" + Zorvane3DUtils::getNextIdStr());
  const std::string key = escapeQuotes(functionName);
  appendOwnLines(result, element,
                 table + " = {\n"
                         "  name = \"" + key + "\",\n"
                         "  init = function(self)\n"
                         "    local fns = main.globalVars.functions[\"" + key + "\"]\n"
                         "    if not fns then fns = {}; main.globalVars.functions[\"" + key + "\"] = fns end\n"
                         "    fns[#fns + 1] = self\n"
                         "  end,\n"
                         "  event = function(self, args)\n"
                         "    self.args = args or {}\n"
                         "    safeCall(function()\n");
  result += parseXmlChilds(element, 1);
  appendOwnLines(result, element,
                 "    end)\n"
                 "  end\n"
                 "}\n"
                 "safeCall(" + table + ".init, " + table + ")\n");
  return result;
}

}  // namespace Zorvane3D
