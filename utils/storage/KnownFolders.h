#pragma once

#include <filesystem>
#include <optional>

namespace Zorvane3D {

// The user's folders as the XDG conventions place them. Each call reads the
// environment afresh; nothing is cached.
class KnownFolders {
 public:
  KnownFolders() = delete;

  // $HOME, or the home folder of the user database; nullopt when neither is known.
  static std::optional<std::filesystem::path> home();
  // Local application data: $XDG_DATA_HOME when absolute, else ~/.local/share.
  static std::optional<std::filesystem::path> localAppData();
  // What `xdg-user-dir DOCUMENTS` names in user-dirs.dirs (or
  // $XDG_DOCUMENTS_DIR), else ~/Documents.
  static std::optional<std::filesystem::path> documents();
  // The running program, from /proc/self/exe.
  static std::optional<std::filesystem::path> executable();
};

}  // namespace Zorvane3D
