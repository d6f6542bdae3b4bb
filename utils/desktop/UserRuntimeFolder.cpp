#include "utils/desktop/UserRuntimeFolder.h"

#include "utils/core/ZrvLog.h"
#include "utils/storage/FileManager.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

bool isOwnPrivateFolder(const struct stat& info) {
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

std::optional<fs::path> fromEnvironment() {
  const char* value = std::getenv("XDG_RUNTIME_DIR");
  if (value == nullptr || value[0] != '/') {
    return std::nullopt;
  }
  struct stat info {};
  if (::stat(value, &info) != 0 || !isOwnPrivateFolder(info)) {
    return std::nullopt;
  }
  return fs::path(value);
}

std::optional<fs::path> underCacheRoot() {
  // Without a cache root there is no folder of ours for the sockets: "run"
  // alone would be one in the working folder.
  const std::string root = FileManager::getCachePath("Zorvane3D");
  if (root.empty()) return std::nullopt;
  const fs::path folder = fs::path(root) / "run";
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    ZrvLog::error("UserRuntimeFolder::path", folder.string() + ": " + std::strerror(errno));
    return std::nullopt;
  }
  // lstat: a symbolic link planted in place of the folder is refused.
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
    ZrvLog::error("UserRuntimeFolder::path", folder.string() + " is not a folder of this user");
    return std::nullopt;
  }
  if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    ZrvLog::error("UserRuntimeFolder::path", folder.string() + ": " + std::strerror(errno));
    return std::nullopt;
  }
  return folder;
}

}  // namespace

std::optional<fs::path> UserRuntimeFolder::path() {
  if (auto folder = fromEnvironment()) {
    return folder;
  }
  return underCacheRoot();
}

}  // namespace Zorvane3D
