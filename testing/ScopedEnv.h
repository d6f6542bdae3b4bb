#pragma once

#include <optional>
#include <string>

namespace Zorvane3D::Testing {

// Sets (or, given nullopt, unsets) an environment variable for the lifetime
// of the object and restores the previous value afterwards. Tests point HOME
// and the XDG folders at temporary folders with it.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace Zorvane3D::Testing
