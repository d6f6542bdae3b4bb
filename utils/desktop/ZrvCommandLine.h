#pragma once

#include <string>
#include <unordered_map>

namespace Zorvane3D {

// The program's options as name/value pairs. "--name value", "-name value"
// and "--name=value" all give name = value; a flag without a value has the
// empty value; positional arguments and argv[0] are not kept; a repeated
// option keeps its last value.
class ZrvCommandLine {
 public:
  ZrvCommandLine(int argc, const char* const* argv);

  bool has(const std::string& name) const;
  // The value when the option was given with a non-empty one, else the fallback.
  std::string get(const std::string& name, const std::string& fallback) const;

 private:
  std::unordered_map<std::string, std::string> options;
};

}  // namespace Zorvane3D
