#include "utils/export/PrivateFolder.h"

#include "utils/core/ZrvLog.h"
#include "utils/desktop/UserRuntimeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Zorvane3D {

PrivateFolder::PrivateFolder() {
  const auto runtime = UserRuntimeFolder::path();
  if (!runtime) return;  // UserRuntimeFolder has logged why
  // mkdtemp makes the folder with mode 0700 under a name nobody can guess.
  std::string folder = (*runtime / "zrv-secret-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    ZrvLog::error("PrivateFolder", folder + ": " + std::strerror(errno));
    return;
  }
  path_ = folder;
}

PrivateFolder::~PrivateFolder() {
  if (path_.empty()) return;
  // remove_all never follows a link found inside.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace Zorvane3D
