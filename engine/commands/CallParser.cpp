/*
 * Writes one Lua block for a Call: it gathers the arguments into params, looks up the functions of
 * that name and runs them through safeCall, or reports that the name was not found. The lookup
 * happens when the Lua runs, so a function may be registered after the Call was generated.
 * argumentValue decides which form an argument takes.
 */
#include "engine/commands/CallParser.h"

#include "engine/document/CodeSchema.h"

#include <string_view>
#include <unordered_set>

namespace Zorvane3D {

ScriptResult CallParser::getScript(std::string, pugi::xml_node& element) {
  ScriptResult result;
  const pugi::xml_attribute functionName = element.attribute("funcName");
  // Tests for the attribute, not its text: funcName="" passes and ends as a lookup of the empty
  // name.
  if (!functionName) {
    result.errors.emplace_back(element, "Function name is required for Call command");
    return result;
  }
  const std::string key = escapeQuotes(functionName.value());
  std::string text = "do\n  local params = {}\n";
  // The arguments are the attributes the schema lists for the element's own
  // command.
  std::unordered_set<std::string_view> arguments;
  for (const pugi::xml_node& attribute : schema->getCommand(element.name()).children("attribute")) {
    arguments.insert(attribute.attribute("name").value());
  }
  for (const pugi::xml_attribute& attribute : element.attributes()) {
    const std::string_view name = attribute.name();
    // Attributes the schema doesn't list are dropped without an error.
    if (name == "funcName" || arguments.count(name) == 0) continue;
    text += "  params[\"" + escapeQuotes(attribute.name()) + "\"] = " + argumentValue(element, attribute.value()) + "\n";
  }
  text += "  local fns = main.globalVars.functions and main.globalVars.functions[\"" + key +
          "\"]\n"
          "  if fns then\n"
          "    for i = 1, #fns do\n"
          "      local func = fns[i]\n"
          "      if func then safeCall(func.event, func, params) end\n"
          "    end\n"
          "  else\n"
          // At critical level in the engine's log, where agents look; a
          // host without it prints.
          "    local say = type(engine) == \"table\" and rawget(engine, \"logCritical\") or print\n"
          "    say(\"\u26A0\uFE0F Function '" +
          key +
          "' not found\")\n"
          "  end\n"
          "end\n";
  result.script = text;
  return result;
}

std::string CallParser::argumentValue(pugi::xml_node& element, const std::string& text) {
  // Variables come first, so a name in scope is passed on untouched. After that, a changed text
  // counts as resolved: Box becomes main.globalVars["Box"], 5 is unchanged but numeric, and hello
  // gets quotes.
  if (contextOf(element).hasVariable(text)) return text;
  const std::string resolved = resolvePropertyReferences(text, element);
  if (resolved != text || isNumeric(text) || isExpression(text)) return resolved;
  return "\"" + escapeQuotes(text) + "\"";
}

}  // namespace Zorvane3D
