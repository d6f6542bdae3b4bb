/*
 * Builds the text that names a block and writes error lines to the critical log.
 */
#include "engine/script/ScriptErrorLine.h"

#include "utils/core/ZrvLog.h"

namespace Zorvane3D::ScriptErrorLine {

std::string blockName(const pugi::xml_node& element) {
  // pugixml gives an empty string for a missing attribute, so a missing and an empty name read
  // alike.
  const std::string name = element.attribute("name").value();
  return std::string(element.name()) + (name.empty() ? "" : " '" + name + "'");
}

std::string blockOf(const pugi::xml_node& element) {
  if (!element) return {};
  const std::string id = element.attribute("id").value();
  return blockName(element) + (id.empty() ? "" : " #" + id);
}

void say(std::string_view kind, std::string_view where, std::string_view message) {
  std::string line = "\xE2\x9A\xA0\xEF\xB8\x8F ";
  line += kind;
  // `where` and `message` are escaped; `kind` goes in as given.
  if (!where.empty()) line += " (" + ZrvLog::printable(where) + ")";
  line += ": " + ZrvLog::printable(message);
  ZrvLog::critical(line);
}

}  // namespace Zorvane3D::ScriptErrorLine
