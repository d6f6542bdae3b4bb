#include "engine/commands/SetRandomParser.h"

namespace Zorvane3D {

ScriptResult SetRandomParser::getScript(std::string, pugi::xml_node& element) {
  // The generator assigns these in this order, so a seed and a range come
  // before the unique numbers are dealt from them.
  std::string text;
  for (const char* property : {"seed", "min", "max"}) {
    const std::string value = element.attribute(property).value();
    if (!value.empty()) text += std::string("random.") + property + " = " + value + "\n";
  }
  for (const char* flag : {"integerNumbers", "uniqueNumbers"}) {
    const pugi::xml_attribute attribute = element.attribute(flag);
    if (!attribute) continue;
    const std::string value = attribute.value();
    text += std::string("random.") + flag + " = " + (value == "1" || value == "true" ? "1" : "0") + "\n";
  }
  ScriptResult result;
  result.script = text;
  return result;
}

}  // namespace Zorvane3D
