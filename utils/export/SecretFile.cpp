/*
 * Puts a secret into a newly created file inside the folder held by folder_, and provides the
 * helpers that cut and erase passwords. The constructor returns at the first stage that fails, so
 * ok_ turns true only after name, folder, creation, writing and closing have all succeeded.
 */
#include "utils/export/SecretFile.h"

#include "utils/core/ZrvLog.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

constexpr const char* kOperation = "SecretFile";

// A slash matters doubly: joining an absolute name to a path would replace the folder altogether.
bool isSingleComponent(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// write may take only part of the bytes, so the rest is offered again until none is left.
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

SecretFile::SecretFile(const std::string& name, std::string_view content) {
  if (!isSingleComponent(name)) {
    ZrvLog::error(kOperation, "not a plain file name: '" + ZrvLog::printable(name) + "'");
    return;
  }
  if (!folder_.ok()) return;
  path_ = folder_.path() / name;
  // O_EXCL makes an existing entry of that name, even a dangling link, an error instead of a
  // target.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    ZrvLog::error(kOperation, path_.string() + ": " + std::strerror(errno));
    return;
  }
  const bool written = writeAll(fd, content);
  // Kept apart from the `&&` below so that the descriptor is closed even after a failed write.
  const bool closed = ::close(fd) == 0;
  ok_ = written && closed;
  if (!ok_) ZrvLog::error(kOperation, path_.string() + ": the content could not be written");
}

SecretFile::~SecretFile() = default;

std::string_view firstLineOf(std::string_view password) { return password.substr(0, password.find_first_of("\r\n")); }

void wipeSecret(std::string& password) {
  // Must come before clear(), after which size() would be 0 and nothing would be overwritten.
  if (!password.empty()) ::explicit_bzero(password.data(), password.size());
  password.clear();
}

}  // namespace Zorvane3D
