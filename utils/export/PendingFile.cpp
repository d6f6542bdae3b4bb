#include "utils/export/PendingFile.h"

#include "utils/core/FailureReason.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace Zorvane3D {

PendingFile::PendingFile(std::string finalPath) : target(std::move(finalPath)), temporary(target + ".tmp") {
  removeStaleTemporaries(temporary);
}

PendingFile::~PendingFile() {
  if (!committed) removeStaleTemporaries(temporary);
}

bool PendingFile::commit(std::string& reason) {
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    reason = systemReason("rename " + temporary + " to", target, errno);
    removeStaleTemporaries(temporary);
    return false;
  }
  committed = true;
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
