#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// The script errors among log lines, from the line numbered `from` on: a
// played game's errors go to the engine's log.
inline std::vector<std::string> loggedLuaErrors(const std::vector<std::string>& lines, std::size_t from = 0) {
  std::vector<std::string> errors;
  for (std::size_t at = from; at < lines.size(); ++at) {
    if (lines[at].find("Lua Error") != std::string::npos) errors.push_back(lines[at]);
  }
  return errors;
}

}  // namespace Zorvane3D::Testing
