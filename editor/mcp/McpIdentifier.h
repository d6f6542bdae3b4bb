#pragma once

// How agents name an editor component or a game element: by name, or by an
// id text ("0x1A2B3C4D" as get_editor_ui writes it, or decimal).

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace Zorvane3D::McpIdentifier {

// Hexadecimal after a "0x" or "0X" prefix (with a digit after it), else
// decimal; reading stops at the first non-digit and holds at the 32-bit
// maximum. False when not a single digit was read: the id is not given.
bool parseId(const std::string& text, std::uint32_t& id);

// The target as messages word it: 'name' when a name is given, else
// "id " + the id text as the agent sent it.
std::string describeIdentifier(const std::string& name, const std::string& idText);

// The `name` and `id` strings of a tool call's arguments (empty when
// absent); a readable id is searched by, the name otherwise.
struct Identifier {
  std::string name;
  std::string idText;
  std::uint32_t id = 0;
  bool byId = false;

  bool given() const { return byId || !name.empty(); }
  std::string describe() const { return describeIdentifier(name, idText); }
};

Identifier readIdentifier(const nlohmann::json& arguments);

}  // namespace Zorvane3D::McpIdentifier
