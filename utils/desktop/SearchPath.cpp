/*
 * Walks the PATH entries from left to right and stops at the first usable hit.
 */
#include "utils/desktop/SearchPath.h"

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace fs = std::filesystem;

namespace Zorvane3D {

std::optional<std::string> findOnSearchPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) {
    return std::nullopt;
  }
  const std::string folders = path;
  std::size_t start = 0;
  // For "/bin" end becomes 4 and start 5, which passes size() and ends the loop.
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    start = end + 1;
    if (folder.empty() || folder.front() != '/') {
      continue;
    }
    const fs::path candidate = fs::path(folder) / program;
    // With an error code, a missing or unreadable folder counts as no match instead of throwing.
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate.string();
    }
  }
  return std::nullopt;
}

}  // namespace Zorvane3D
