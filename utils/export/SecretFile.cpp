#include "utils/export/SecretFile.h"

#include "utils/core/ZrvLog.h"
#include "utils/desktop/UserRuntimeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

constexpr const char* kOperation = "SecretFile";

bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

}  // namespace

SecretFile::SecretFile(const std::string& name, const std::string& content) {
  if (!isPlainName(name)) {
    ZrvLog::error(kOperation, "not a plain file name: '" + ZrvLog::printable(name) + "'");
    return;
  }
  const auto runtime = UserRuntimeFolder::path();
  if (!runtime) return;  // UserRuntimeFolder has logged why
  std::string folder = (*runtime / "zrv-secret-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    ZrvLog::error(kOperation, folder + ": " + std::strerror(errno));
    return;
  }
  folder_ = folder;
  path_ = folder_ / name;
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    ZrvLog::error(kOperation, path_.string() + ": " + std::strerror(errno));
    return;
  }
  const bool written = writeAll(fd, content);
  const bool closed = ::close(fd) == 0;
  ok_ = written && closed;
  if (!ok_) ZrvLog::error(kOperation, path_.string() + ": the content could not be written");
}

SecretFile::~SecretFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
  if (!folder_.empty()) ::rmdir(folder_.c_str());
}

}  // namespace Zorvane3D
