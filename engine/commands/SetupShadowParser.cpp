#include "engine/commands/SetupShadowParser.h"

#include "engine/script/ScriptUtils.h"

namespace Zorvane3D {

ScriptResult SetupShadowParser::getScript(std::string name, pugi::xml_node& element) {
  ScriptResult result;
  const std::string id = ScriptUtils::luaIdText(element.attribute("id").value());
  if (!id.empty()) result.script += "objects[" + id + "] = engine.shadowManager\n";
  for (const char* property : {"shadowQuality", "shadowDistance"}) {
    if (!hasAttribute(element, property)) continue;
    // An empty value without a schema default renders as nothing; an
    // assignment without a value would not compile and cost the other line.
    const std::string value = getValue(element, name, property, Value, "");
    if (!value.empty()) result.script += "engine.shadowManager." + std::string(property) + " = " + value + "\n";
  }
  return result;
}

}  // namespace Zorvane3D
