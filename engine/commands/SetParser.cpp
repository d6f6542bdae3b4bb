#include "engine/commands/SetParser.h"

#include "engine/script/ScriptParser.h"

namespace Zorvane3D {

ScriptResult SetParser::getScript(std::string name, pugi::xml_node& element) {
  const std::string target = getValue(element, name, "var", Code, "");
  const std::string value = getValue(element, name, "value", Value, "");
  lastTarget = target;
  lastRawValue = element.attribute("value").value();
  lastSourceOffset = sourceOffsetOf(element);
  ScriptResult result;
  if (target.empty() || value.empty()) return result;
  result.script = "safeCall(function() " + target + " = " + value + " end)\n";
  return result;
}

bool SetParser::handleValidationFailure(ScriptResult& result, int firstLine, int, const std::string&) {
  if (lastTarget.empty() || lastRawValue.empty()) return false;
  ScriptResult fallback;
  fallback.script = "safeCall(function() " + lastTarget + " = \"" + escapeQuotes(lastRawValue) + "\" end)";
  // A broken target breaks the fallback too: then only the Set is
  // commented out, never the block around it.
  if (!parser->validateAndRecover(fallback, "Set", lastSourceOffset)) return false;
  const std::string line = fallback.script;
  result.rollback(firstLine);
  result.lines.push_back({line, false, "Set-fallback", lastSourceOffset, ""});
  result.script += line + "\n";
  return true;
}

}  // namespace Zorvane3D
