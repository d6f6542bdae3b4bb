#pragma once

#include <filesystem>
#include <optional>
#include <string>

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
  // `name` in the running program's folder, where the programs' own files
  // are installed, whatever the working folder; `name` as it is when the
  // program's path is unknown.
  static std::filesystem::path besideProgram(const std::string& name);
};

}  // namespace Zorvane3D
