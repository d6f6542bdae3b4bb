/*
 * Generates the Lua for a named function: a table whose init adds it to the list kept under its
 * name in main.globalVars.functions, and whose event runs the children. The children's script goes
 * between an opening and a closing piece of text, so the three must be appended in this order.
 * Afterwards the body is walked for plain names that nothing declares, which adds errors but
 * leaves the generated script in place.
 */
#include "engine/commands/FunctionParser.h"

#include "engine/commands/OwnLines.h"
#include "engine/document/CodeSchema.h"
#include "engine/script/LuaReservedGlobals.h"
#include "engine/script/ScriptParser.h"
#include "engine/script/ScriptUtils.h"
#include "utils/storage/XmlTreeWalk.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <string_view>
#include <unordered_set>

namespace Zorvane3D {

ScriptResult FunctionParser::getScript(std::string, pugi::xml_node& element) {
  ScriptResult result;
  // The name as written is the key calls look up; only the table's name
  // must be a Lua name.
  const std::string functionName = element.attribute("name").value();
  // Returns before the children are generated, so a Function without a name yields an error and no
  // script.
  if (functionName.empty()) {
    result.errors.emplace_back(element, "Function name is required");
    return result;
  }
  // The id keeps tables apart when two Functions share a name; both then join the same list under
  // that name.
  const std::string table = ScriptUtils::luaGlobalName("func_" + functionName + "_" + Zorvane3DUtils::getNextIdStr());
  const std::string key = escapeQuotes(functionName);
  // The key is escaped because it is written inside double-quoted Lua strings. A call without
  // arguments gives the body an empty self.args instead of nil.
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
  reportUndeclaredVariables(result, element, functionName);
  return result;
}

void FunctionParser::reportUndeclaredVariables(ScriptResult& result, pugi::xml_node& element,
                                               const std::string& functionName) {
  // The variables a body names are the texts of its pickers that stay one
  // plain name: no object, property or member, nor one of the game's own.
  std::unordered_set<std::string> reported;
  XmlTreeWalk::preOrder(element, [&](pugi::xml_node node) {
    // The walk starts at the Function itself, so it must be let through before the test below,
    // which would otherwise skip the whole body.
    if (node == element) return XmlTreeWalk::Step::Into;
    if (node.type() != pugi::node_element) return XmlTreeWalk::Step::Over;
    // A Function inside says so of its own body.
    if (std::string_view(node.name()) == "Function") return XmlTreeWalk::Step::Over;
    for (const pugi::xml_node attribute : schema->getCommand(node.name()).children("attribute")) {
      if (std::string_view(attribute.attribute("type").value()) != "picker") continue;
      const char* attributeName = attribute.attribute("name").value();
      const std::string text = node.attribute(attributeName).value();
      // Each name is reported once: a body with both an Increment and a Set of `score` gives one
      // error.
      if (!ScriptUtils::isLuaName(text) || reported.count(text) > 0 || LuaReservedGlobals::contains(text)) continue;
      // Scope is asked at the node using the name, so the variable of a For counts as declared for
      // the children of that For.
      if (contextOf(node).hasVariable(text) || parser->isMainVarible(text)) continue;
      // A text that generates as anything but itself stands for something other than a plain
      // variable.
      if (getValue(node, node.name(), attributeName, Code, "") != text) continue;
      reported.insert(text);
      result.errors.emplace_back(element, "Function '" + functionName + "' uses the variable '" + text +
                                              "', which no level declares; add a Var '" + text + "' to its level");
    }
    return XmlTreeWalk::Step::Into;
  });
}

}  // namespace Zorvane3D
