#pragma once

#include <filesystem>
#include <optional>

namespace Zorvane3D {

// The folder for the user's sockets and lock files: $XDG_RUNTIME_DIR when it
// is an absolute folder of this user that nobody else may enter, else the
// folder "run" under the cache root, created (or narrowed) to mode 0700.
class UserRuntimeFolder {
 public:
  UserRuntimeFolder() = delete;

  // nullopt when neither folder is usable.
  static std::optional<std::filesystem::path> path();
};

}  // namespace Zorvane3D
