/*
 * Writes one connect call on the session from the element's address and two whole numbers; with no
 * attributes it passes an empty address, 1 and 16.
 */
#include "engine/commands/ConnectParser.h"

namespace Zorvane3D {

ScriptResult ConnectParser::getScript(std::string, pugi::xml_node& element) {
  std::string address = getStringAttribute(element, "url", "");
  if (address.empty()) address = getStringAttribute(element, "ip", "");
  ScriptResult result;
  // Quotes in the address are escaped because it stands inside a Lua string literal.
  result.script = "engine.multiplayer:connect(\"" + escapeQuotes(address) + "\", " +
                  getIntAttributeAsString(element, "autoRooms", 1) + ", " +
                  getIntAttributeAsString(element, "maxConnections", 16) + ")\n";
  return result;
}

}  // namespace Zorvane3D
