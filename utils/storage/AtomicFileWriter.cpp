#include "utils/storage/AtomicFileWriter.h"

#include "utils/core/FailureReason.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zorvane3D {

namespace {

// Large values are written in slices so one call never asks the kernel for
// gigabytes at once.
constexpr std::size_t sliceSize = 1 << 20;

// The failure as the log says it ("cannot create <temporary>: <why>"), and
// the system's reason alone, which the user is told with the target's name.
struct Failure {
  std::string detail;
  std::string reason;
};

void systemError(Failure& failure, const char* action, const std::filesystem::path& path) {
  const int errorNumber = errno;
  failure.reason = std::strerror(errorNumber);
  failure.detail = systemReason(action, path.string(), errorNumber);
}

// Temporary names are "." + the target's name (cut so that the whole name
// stays within the 255-byte limit) + ".tmp-<writer's pid>-<nonce>".
std::string temporaryPrefixFor(const std::filesystem::path& target) {
  return "." + target.filename().string().substr(0, 200) + ".tmp-";
}

std::filesystem::path temporaryNameFor(const std::filesystem::path& target) {
  unsigned long long nonce = 0;
  if (getrandom(&nonce, sizeof nonce, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof nonce)) {
    nonce = static_cast<unsigned long long>(getpid()) ^ reinterpret_cast<std::uintptr_t>(&nonce);
  }
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, "%ld-%016llx", static_cast<long>(getpid()), nonce);
  std::filesystem::path name = target.parent_path();
  name /= temporaryPrefixFor(target) + suffix;
  return name;
}

// A writer killed mid-write leaves its temporary file behind. The next write
// of the same target removes those whose writer is gone; a live writer's
// (another process saving the same file right now) is left alone.
void removeStaleTemporaries(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return;
  const std::string prefix = temporaryPrefixFor(target);
  while (const dirent* entry = ::readdir(listing)) {
    const char* name = entry->d_name;
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
    char* end = nullptr;
    const long writer = std::strtol(name + prefix.size(), &end, 10);
    if (writer <= 0 || *end != '-') continue;
    if (::kill(static_cast<pid_t>(writer), 0) != 0 && errno == ESRCH) {
      ::unlinkat(::dirfd(listing), name, 0);
    }
  }
  ::closedir(listing);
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

bool replaceFile(const std::filesystem::path& target, const void* data, std::size_t size, Failure& error) {
  if (target.filename().empty()) {
    error.reason = "no file name";
    error.detail = "no file name in " + target.string();
    return false;
  }

  removeStaleTemporaries(target);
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
    systemError(error, "create", temporary);
    return false;
  }

  struct stat existing{};
  bool ok = true;
  if (::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      ::fchmod(fd, existing.st_mode & 07777) != 0) {
    systemError(error, "copy permissions to", temporary);
    ok = false;
  }
  if (ok && !writeAll(fd, static_cast<const char*>(data), size)) {
    systemError(error, "write", temporary);
    ok = false;
  }
  if (ok && ::fsync(fd) != 0) {
    systemError(error, "flush", temporary);
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    systemError(error, "close", temporary);
    ok = false;
  }
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    systemError(error, "replace", target);
    ok = false;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  syncFolderOf(target);
  return true;
}

}  // namespace

bool AtomicFileWriter::write(const std::filesystem::path& target, const void* data, std::size_t size,
                             std::string& error) {
  Failure failure;
  if (replaceFile(target, data, size, failure)) return true;
  error = failure.detail;
  return false;
}

SaveOutcome AtomicFileWriter::save(const std::filesystem::path& target, const void* data, std::size_t size) {
  Failure failure;
  if (replaceFile(target, data, size, failure)) return SaveOutcome::wrote(target.string());
  return SaveOutcome::failed(target.string(), failure.reason);
}

}  // namespace Zorvane3D
