#include "utils/storage/FileManager.h"

#include "utils/core/ZrvLog.h"
#include "utils/storage/KnownFolders.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <optional>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

constexpr std::string_view kLocalPrefix = "local:";

// Joins and creates the folder; none when that fails, said once per folder.
// `consequence` tells what the program goes without.
std::optional<std::string> createdFolder(const fs::path& base, const fs::path& below, const char* failureLine,
                                         const char* consequence) {
  const fs::path folder = base / below;
  try {
    fs::create_directories(folder);
    // A file in the folder's place passes create_directories when it is the
    // last component.
    if (!fs::is_directory(folder)) {
      throw fs::filesystem_error("not a folder", folder, std::make_error_code(std::errc::not_a_directory));
    }
    return folder.string();
  } catch (const std::exception& e) {
    ZrvLog::once(folder.string(), std::string(failureLine) + e.what() + consequence);
    return std::nullopt;
  }
}

constexpr const char* kNoCacheRoot =
    "; running without it: settings, sign-in, saved games, autosaves and downloads are not kept";
constexpr const char* kNoDocuments = "; projects, imported assets and exports cannot be saved";

std::string parentOfExecutable(int levels, const char* failureLine) {
  const auto executable = KnownFolders::executable();
  if (!executable) {
    return {};
  }
  try {
    fs::path folder = *executable;
    for (int i = 0; i < levels; ++i) {
      folder = folder.parent_path();
    }
    return folder.string();
  } catch (const std::exception& e) {
    ZrvLog::message(std::string(failureLine) + e.what());
    return {};
  }
}

}  // namespace

std::string FileManager::getCachePath(const std::string& name) {
  const auto localAppData = KnownFolders::localAppData();
  if (!localAppData) {
    ZrvLog::once("cache root of " + name, std::string("Error getting cache path: no home folder") + kNoCacheRoot);
    return {};
  }
  return createdFolder(*localAppData, fs::path("Temp") / name, "Error getting cache path: ", kNoCacheRoot)
      .value_or(std::string());
}

std::string FileManager::getAssetsCachePath(const std::string& name) {
  const std::string root = getCachePath(name);
  if (root.empty()) return {};
  return createdFolder(root, "assets", "Error getting the assets cache path: ", "; downloads are not kept")
      .value_or(std::string());
}

std::string FileManager::getCacheSubpath(const std::string& name, const std::string& relative) {
  const std::string root = getCachePath(name);
  if (root.empty() || relative.empty() || isRootedName(relative) || hasParentTraversal(relative)) return {};
  return (fs::path(root) / relative).string();
}

std::string FileManager::getUserDocumentsPath(const std::string& name) {
  // The user's work never lands in whatever folder the program runs in: a
  // documents folder that cannot be made is made under the home folder.
  const auto documents = KnownFolders::documents();
  const auto home = KnownFolders::home();
  const bool homeDocuments = home && documents && *documents == *home / "Documents";
  if (documents) {
    // The home's Documents is said below when it fails too.
    if (auto folder = createdFolder(*documents, name, "Error getting documents path: ", homeDocuments ? kNoDocuments : ""))
      return *folder;
  }
  if (home && !homeDocuments) {
    if (auto folder = createdFolder(*home / "Documents", name, "Error getting documents path: ", kNoDocuments))
      return *folder;
  }
  if (!home) {
    ZrvLog::once("documents of " + name,
                 std::string("Error getting documents path: no home folder to keep documents in") + kNoDocuments);
  }
  return {};
}

std::string FileManager::getExecutableDir() {
  return parentOfExecutable(1, "Error resolving executable dir: ");
}

std::string FileManager::getEditorInstallationRoot() {
  return parentOfExecutable(2, "Error resolving editor installation root: ");
}

std::string FileManager::toCacheFileName(const std::string& name) {
  if (name.empty() || hasParentTraversal(name) || isRootedName(name)) {
    return {};
  }
  return Zorvane3DUtils::toLower(name);
}

std::string FileManager::toLocalCacheFileName(const std::string& name) {
  if (name.empty() || hasParentTraversal(name) || isRootedName(name)) {
    return {};
  }
  return "local_" + name;
}

std::string FileManager::resolveAssetCacheName(const std::string& reference) {
  if (reference.compare(0, kLocalPrefix.size(), kLocalPrefix) == 0) {
    return toLocalCacheFileName(reference.substr(kLocalPrefix.size()));
  }
  return toCacheFileName(reference);
}

}  // namespace Zorvane3D
