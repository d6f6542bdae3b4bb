/*
 * Turns a `Setup` element into Lua: lines that register `engine.setup` under a valid id, then one
 * assignment for each value that `schemaAttributeValues` returns.
 */
#include "engine/commands/SetupParser.h"

#include "engine/commands/SchemaAttributeValues.h"
#include "engine/script/ScriptUtils.h"

namespace Zorvane3D {

ScriptResult SetupParser::getScript(std::string name, pugi::xml_node& element) {
  ScriptResult result;
  const std::string id = ScriptUtils::luaIdText(element.attribute("id").value());
  // An id that `luaIdText` refuses comes back empty, and the settings are still written.
  if (!id.empty()) {
    result.script += "objects[" + id + "] = engine.setup\n";
    result.script += "engine.setup.xmlId = " + id + "\n";
  }
  // Each assignment has its own `safeCall`, so one that fails at run time does not stop those
  // after it.
  for (const SchemaAttributeValue& value : schemaAttributeValues(*this, *schema, name, element)) {
    result.script +=
        "safeCall(function() engine.setup" + ScriptUtils::luaMemberAccess(value.name) + " = " + value.lua + " end)\n";
  }
  return result;
}

}  // namespace Zorvane3D
