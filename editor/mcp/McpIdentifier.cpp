#include "editor/mcp/McpIdentifier.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace Zorvane3D::McpIdentifier {

namespace {

int digitValue(char c, int base) {
  int value = base;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

}  // namespace

bool parseId(const std::string& text, std::uint32_t& id) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const int base = hex ? 16 : 10;
  std::uint64_t value = 0;
  bool anyDigit = false;
  for (std::size_t i = hex ? 2 : 0; i < text.size(); ++i) {
    const int digit = digitValue(text[i], base);
    if (digit < 0) break;
    anyDigit = true;
    value = std::min<std::uint64_t>(value * base + digit, std::numeric_limits<std::uint32_t>::max());
  }
  if (anyDigit) id = static_cast<std::uint32_t>(value);
  return anyDigit;
}

std::string describeIdentifier(const std::string& name, const std::string& idText) {
  return name.empty() ? "id " + idText : "'" + name + "'";
}

Identifier readIdentifier(const nlohmann::json& arguments) {
  Identifier identifier;
  identifier.name = arguments.value("name", std::string());
  identifier.idText = arguments.value("id", std::string());
  identifier.byId = parseId(identifier.idText, identifier.id);
  return identifier;
}

}  // namespace Zorvane3D::McpIdentifier
