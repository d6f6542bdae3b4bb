#include "engine/commands/SetArrayParser.h"

#include "engine/commands/ArrayParser.h"
#include "engine/script/ScriptParser.h"

namespace Zorvane3D {

namespace {

std::string createTable(const std::string& test, const std::string& reference) {
  return "if " + test + " then " + reference + " = {}; setmetatable(" + reference + ", _arrayMT) end\n";
}

}  // namespace

ScriptResult SetArrayParser::getScript(std::string name, pugi::xml_node& element) {
  const std::string rawName = getStringAttribute(element, "name", "");
  if (!rawName.empty()) parser->addMainVarible(rawName);
  const std::string array = getValue(element, name, "name", Code, "");
  const std::string x = getValue(element, name, "posX", Value, "");
  const std::string value = getValue(element, name, "value", Value, "");
  const std::string y = getValue(element, name, "posY", Value, "");
  ScriptResult result;
  if (array.empty() || x.empty() || value.empty()) return result;

  // The global entry is asked for directly; a variable in scope, or a row,
  // reads nil when unset.
  const bool global = !rawName.empty() && array == globalReference(rawName);
  std::string text =
      createTable(global ? ArrayParser::globalIsMissing(escapeQuotes(rawName)) : array + " == nil", array);
  if (y.empty()) {
    text += array + "[" + x + "] = " + value + "\n";
  } else {
    const std::string row = array + "[" + x + "]";
    text += createTable(row + " == nil", row) + row + "[" + y + "] = " + value + "\n";
  }
  result.script = text;
  return result;
}

}  // namespace Zorvane3D
