#pragma once

// How agents name an editor component or a game element: by name, or by an
// id text ("0x1A2B3C4D" as get_editor_ui writes it, or decimal).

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

}  // namespace Zorvane3D::McpIdentifier
