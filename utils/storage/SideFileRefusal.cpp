/*
 * Puts a reference through a row of checks and returns the text of the first that fails, so the
 * order decides which reason is given.
 */
#include "utils/storage/SideFileRefusal.h"

#include "utils/storage/FileManager.h"
#include "utils/storage/SideFilePath.h"

#include <algorithm>

namespace Zorvane3D {

std::optional<std::string> sideFileRefusal(const std::string& reference) {
  // A rooted name with ".." steps goes on to be judged by what SideFilePath::of makes of it.
  if (FileManager::hasParentTraversal(reference) && !FileManager::isRootedName(reference)) {
    return "it leads outside the asset folders";
  }
  const std::optional<std::string> path = SideFilePath::of(reference);
  if (!path) return "it names no file";
  // From here on the checks read the derived path, not the reference as written.
  const bool control = std::any_of(path->begin(), path->end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
  if (control) return "its name holds a control character";
  if (path->find_first_of(":*\"<>|") != std::string::npos) return "its name holds a character file names may not have";
  if (!FileManager::hasAllowedAssetExtension(*path)) return "its extension is not an asset file's";
  return std::nullopt;
}

}  // namespace Zorvane3D
