#include "utils/storage/AtomicFileWriter.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zorvane3D {

namespace {

// Large values are written in slices so one call never asks the kernel for
// gigabytes at once.
constexpr std::size_t sliceSize = 1 << 20;

std::string systemError(const char* what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

std::filesystem::path temporaryNameFor(const std::filesystem::path& target) {
  unsigned long long nonce = 0;
  if (getrandom(&nonce, sizeof nonce, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof nonce)) {
    nonce = static_cast<unsigned long long>(getpid()) ^ reinterpret_cast<std::uintptr_t>(&nonce);
  }
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".tmp-%016llx", nonce);
  // Cut so that the temporary name stays within the 255-byte name limit.
  const std::string base = target.filename().string().substr(0, 200);
  std::filesystem::path name = target.parent_path();
  name /= "." + base + suffix;
  return name;
}

bool writeAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size < sliceSize ? size : sliceSize);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// The new name is an entry of the folder: only the folder's own flush makes
// the rename survive a power cut. The file is in place either way, so a
// folder that cannot be flushed (some file systems refuse) is no failure.
void syncFolderOf(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool AtomicFileWriter::write(const std::filesystem::path& target, const void* data, std::size_t size,
                             std::string& error) {
  if (target.filename().empty()) {
    error = "no file name in " + target.string();
    return false;
  }

  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temporary = temporaryNameFor(target);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) {
      break;
    }
  }
  if (fd < 0) {
    error = systemError("cannot create", temporary);
    return false;
  }

  struct stat existing{};
  bool ok = true;
  if (::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      ::fchmod(fd, existing.st_mode & 07777) != 0) {
    error = systemError("cannot copy permissions to", temporary);
    ok = false;
  }
  if (ok && !writeAll(fd, static_cast<const char*>(data), size)) {
    error = systemError("cannot write", temporary);
    ok = false;
  }
  if (ok && ::fsync(fd) != 0) {
    error = systemError("cannot flush", temporary);
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    error = systemError("cannot close", temporary);
    ok = false;
  }
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    error = systemError("cannot replace", target);
    ok = false;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  syncFolderOf(target);
  return true;
}

}  // namespace Zorvane3D
