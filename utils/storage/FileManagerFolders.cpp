#include "utils/storage/FileManager.h"

#include "utils/core/ZrvLog.h"
#include "utils/storage/KnownFolders.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <optional>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

constexpr std::string_view kLocalPrefix = "local:";

// Joins and creates the folder; none (with the log line) when that fails.
std::optional<std::string> createdFolder(const fs::path& base, const fs::path& below, const char* failureLine) {
  try {
    const fs::path folder = base / below;
    fs::create_directories(folder);
    return folder.string();
  } catch (const std::exception& e) {
    ZrvLog::message(std::string(failureLine) + e.what());
    return std::nullopt;
  }
}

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
    return ".";
  }
  return createdFolder(*localAppData, fs::path("Temp") / name, "Error getting cache path: ").value_or(".");
}

std::string FileManager::getAssetsCachePath(const std::string& name) {
  const fs::path assets = fs::path(getCachePath(name)) / "assets";
  std::error_code ec;
  fs::create_directories(assets, ec);
  return assets.string();
}

std::string FileManager::getUserDocumentsPath(const std::string& name) {
  // The user's work never lands in whatever folder the program runs in: a
  // documents folder that cannot be made is made under the home folder.
  const auto documents = KnownFolders::documents();
  if (documents) {
    if (auto folder = createdFolder(*documents, name, "Error getting documents path: ")) return *folder;
  }
  if (const auto home = KnownFolders::home()) {
    if (auto folder = createdFolder(*home / "Documents", name, "Error getting documents path: ")) return *folder;
  }
  ZrvLog::message("Error getting documents path: no home folder to keep documents in");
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
