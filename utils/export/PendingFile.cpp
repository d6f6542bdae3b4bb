#include "utils/export/PendingFile.h"

#include "utils/core/FailureReason.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Zorvane3D {

PendingFile::PendingFile(std::string finalPath) : target(std::move(finalPath)), temporary(target + ".tmp") {
  removeStaleTemporaries(temporary);
}

PendingFile::~PendingFile() {
  if (!committed) removeStaleTemporaries(temporary);
}

namespace {

// Flushes a file or folder to disk; false with errno set when that fails.
bool flushToDisk(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  errno = error;
  return flushed;
}

}  // namespace

bool PendingFile::commit(std::string& reason) {
  // The bytes reach the disk before the name does: after a power cut the
  // name holds the whole file or the earlier one, never a partial one.
  if (!flushToDisk(temporary, O_RDONLY)) {
    reason = systemReason("flush", temporary, errno);
    removeStaleTemporaries(temporary);
    return false;
  }
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    reason = systemReason("rename " + temporary + " to", target, errno);
    removeStaleTemporaries(temporary);
    return false;
  }
  committed = true;
  // The rename is in place either way; a folder that cannot be flushed
  // (some file systems refuse) is no failure.
  const fs::path folder = fs::path(target).has_parent_path() ? fs::path(target).parent_path() : fs::path(".");
  flushToDisk(folder.string(), O_RDONLY | O_DIRECTORY);
  return true;
}

// One export of a name runs at a time, so whatever carries this
// temporary's name is a killed run's.
void PendingFile::removeStaleTemporaries(const std::string& temporary) {
  const fs::path path(temporary);
  std::error_code ec;
  fs::remove(path, ec);
  const std::string prefix = path.filename().string() + ".";
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().rfind(prefix, 0) == 0) stale.push_back(it->path());
  }
  for (const fs::path& file : stale) fs::remove(file, ec);
}

}  // namespace Zorvane3D
