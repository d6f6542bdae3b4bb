#include "utils/storage/AssetFolderFile.h"

#include <cerrno>
#include <new>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zorvane3D {

namespace {

using Outcome = AssetFolderFile::Outcome;

class Descriptor {
 public:
  explicit Descriptor(int value = -1) : fd(value) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd, other.fd);
    return *this;
  }
  Descriptor(Descriptor&& other) noexcept : fd(other.fd) { other.fd = -1; }

  int get() const { return fd; }
  bool valid() const { return fd >= 0; }

 private:
  int fd;
};

Outcome failureOf(int error) { return error == ENOENT || error == ENOTDIR ? Outcome::Missing : Outcome::Refused; }

// The name's parts without empty and "." ones; false for a ".." part.
bool splitName(const std::string& name, std::vector<std::string>& parts) {
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return !parts.empty();
}

Outcome readAll(int fd, std::vector<std::uint8_t>& bytes, std::size_t expected) {
  std::vector<std::uint8_t> buffer(expected);
  std::size_t used = 0;
  while (true) {
    if (used == buffer.size()) buffer.resize(buffer.size() + 65536);
    const ssize_t got = ::read(fd, buffer.data() + used, buffer.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Outcome::Refused;
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  buffer.resize(used);
  bytes = std::move(buffer);
  return Outcome::Read;
}

}  // namespace

AssetFolderFile::Outcome AssetFolderFile::read(const std::string& folder, const std::string& name,
                                               std::vector<std::uint8_t>& bytes, Links links) {
  std::vector<std::string> parts;
  if (folder.empty() || !splitName(name, parts)) return Outcome::Refused;
  Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.valid()) return failureOf(errno);
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    Descriptor inner(::openat(directory.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!inner.valid()) return errno == ENOENT ? Outcome::Missing : Outcome::Refused;
    directory = std::move(inner);
  }
  const std::string& last = parts.back();
  const bool follow = links == Links::FollowLast;
  // Looked at before it is opened: opening a device can do something.
  struct stat seen {};
  if (::fstatat(directory.get(), last.c_str(), &seen, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return failureOf(errno);
  if (!S_ISREG(seen.st_mode)) return Outcome::Refused;
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
  Descriptor file(::openat(directory.get(), last.c_str(), flags));
  if (!file.valid()) return failureOf(errno);
  // Still the file looked at, not one swapped in since.
  struct stat opened {};
  if (::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != seen.st_dev ||
      opened.st_ino != seen.st_ino) {
    return Outcome::Refused;
  }
  try {
    return readAll(file.get(), bytes, static_cast<std::size_t>(opened.st_size));
  } catch (const std::bad_alloc&) {
    return Outcome::Refused;
  }
}

}  // namespace Zorvane3D
