/*
 * Finds a folder with one direct look and, failing that, a scan of the parent that ignores letter
 * case; a parent that cannot be listed gives no match.
 */
#include "utils/storage/CaseBlindFolder.h"

#include <algorithm>
#include <cctype>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

std::optional<fs::path> findFolderIgnoringCase(const fs::path& parent, const std::string& name) {
  std::error_code ec;
  if (fs::is_directory(parent / name, ec)) return parent / name;
  // A listing comes in no fixed order, so the least match so far is kept instead of the first one
  // met.
  std::optional<std::string> least;
  for (const auto& entry : fs::directory_iterator(parent, ec)) {
    const std::string entryName = entry.path().filename().string();
    if (equalsIgnoringCase(entryName, name) && entry.is_directory(ec) && (!least || entryName < *least)) {
      least = entryName;
    }
  }
  if (!least) return std::nullopt;
  return parent / *least;
}

}  // namespace Zorvane3D
