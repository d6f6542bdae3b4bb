#include "engine/commands/PollingConditionParser.h"

#include "engine/commands/OwnLines.h"
#include "engine/script/ScriptUtils.h"

namespace Zorvane3D {

ScriptResult PollingConditionParser::conditionBlock(pugi::xml_node& element, const std::string& opening,
                                                    const std::string& closing) {
  ScriptResult result;
  appendOwnLines(result, element, opening);
  result += parseXmlChilds(element, 2);
  appendOwnLines(result, element, closing);
  return result;
}

ScriptResult PollingConditionParser::screenControlBlock(pugi::xml_node& element, const std::string& variable,
                                                        const std::string& finder, const std::string& controlName,
                                                        const std::string& property) {
  return conditionBlock(element,
                        "do\n"
                        "local " + variable + " = engine." + finder + "(\"" + escapeQuotes(controlName) + "\")\n"
                        "if " + variable + " ~= nil and " + variable + ScriptUtils::luaMemberAccess(property) +
                            " then\n",
                        "end\nend\n");
}

}  // namespace Zorvane3D
