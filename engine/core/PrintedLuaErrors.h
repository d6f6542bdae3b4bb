#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// The Lua errors among what a played game printed.
inline std::vector<std::string> printedLuaErrors(const std::string& printed) {
  std::vector<std::string> errors;
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("Lua Error") != std::string::npos) errors.push_back(line);
  }
  return errors;
}

}  // namespace Zorvane3D::Testing
