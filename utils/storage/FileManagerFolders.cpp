/*
 * Finds and creates the folders the program keeps its data in, and turns asset references into
 * cache file names. The make functions start from a KnownFolders path, create the folder through
 * createdFolder and return a SaveOutcome; the get functions reduce that outcome to a path or an
 * empty string through madeOrEmpty. Nothing is remembered, so each call tries again, while
 * ZrvLog::once keeps repeated failures to one line.
 */
#include "utils/storage/FileManager.h"

#include "utils/core/ZrvLog.h"
#include "utils/storage/KnownFolders.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <optional>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

constexpr std::string_view kLocalPrefix = "local:";

// Joins and creates the folder; the folder at fault and why when that
// fails, said once per folder. `consequence` tells what the program goes
// without.
SaveOutcome createdFolder(const fs::path& base, const fs::path& below, const char* failureLine,
                          const char* consequence) {
  // `below` has to be relative: joining an absolute path would replace `base` altogether.
  const fs::path folder = base / below;
  std::error_code ec;
  fs::create_directories(folder, ec);
  // A file in the folder's place passes create_directories when it is the
  // last component.
  if (!ec && !fs::is_directory(folder, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
  if (!ec) return SaveOutcome::wrote(folder.string());
  SaveOutcome outcome = SaveOutcome::failed(folder.string(), ec.message());
  // The folder's path is the key, so different folders that fail each get a line of their own.
  ZrvLog::once(folder.string(), failureLine + outcome.failure() + consequence);
  return outcome;
}

std::string madeOrEmpty(const SaveOutcome& outcome) { return outcome.written ? outcome.path : std::string(); }

constexpr const char* kNoCacheRoot =
    "; running without it: settings, sign-in, saved games, autosaves and downloads are not kept";
constexpr const char* kNoDocuments = "; projects, imported assets and exports cannot be saved";

// One level gives the folder that holds the program, two the folder above: /opt/app/bin/editor
// gives /opt/app/bin, then /opt/app.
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

SaveOutcome FileManager::makeCachePath(const std::string& name) {
  const auto localAppData = KnownFolders::localAppData();
  if (!localAppData) {
    ZrvLog::once("cache root of " + name, std::string("Error getting cache path: no home folder") + kNoCacheRoot);
    return SaveOutcome::failed("the data folder", "there is no home folder");
  }
  return createdFolder(*localAppData, fs::path("Temp") / name, "Error getting cache path: ", kNoCacheRoot);
}

std::string FileManager::getCachePath(const std::string& name) { return madeOrEmpty(makeCachePath(name)); }

std::string FileManager::getAssetsCachePath(const std::string& name) {
  const std::string root = getCachePath(name);
  // Without this return, "assets" would be joined to an empty path and made in the working folder.
  if (root.empty()) return {};
  return madeOrEmpty(createdFolder(root, "assets", "Error getting the assets cache path: ", "; downloads are not kept"));
}

std::string FileManager::getCacheSubpath(const std::string& name, const std::string& relative) {
  const std::string root = getCachePath(name);
  // The root is made even when `relative` is then refused. A rooted name has to be refused because
  // joining it would discard the root.
  if (root.empty() || relative.empty() || isRootedName(relative) || hasParentTraversal(relative)) return {};
  return (fs::path(root) / relative).string();
}

SaveOutcome FileManager::makeUserDocumentsPath(const std::string& name) {
  // The user's work never lands in whatever folder the program runs in: a
  // documents folder that cannot be made is made under the home folder.
  const auto documents = KnownFolders::documents();
  const auto home = KnownFolders::home();
  // True when the documents folder already is the home's Documents; a second attempt there would
  // only repeat the first.
  const bool homeDocuments = home && documents && *documents == *home / "Documents";
  std::optional<SaveOutcome> failure;
  if (documents) {
    // The home's Documents is said below when it fails too.
    SaveOutcome folder = createdFolder(*documents, name, "Error getting documents path: ", homeDocuments ? kNoDocuments : "");
    if (folder.written) return folder;
    // Kept while the home's Documents is tried, so that the first folder can still be named if
    // both fail.
    failure = std::move(folder);
  }
  if (home && !homeDocuments) {
    SaveOutcome folder = createdFolder(*home / "Documents", name, "Error getting documents path: ", kNoDocuments);
    // The folder the user chose is the one to name.
    if (folder.written || !failure) return folder;
  }
  if (!home) {
    ZrvLog::once("documents of " + name,
                 std::string("Error getting documents path: no home folder to keep documents in") + kNoDocuments);
  }
  // Reached when both attempts failed, when the only folder to try was the home's own Documents,
  // or when there is no home folder. The fixed text is for the case where no folder was known at
  // all.
  return failure ? *failure : SaveOutcome::failed("the documents folder", "there is no home folder");
}

std::string FileManager::getUserDocumentsPath(const std::string& name) {
  return madeOrEmpty(makeUserDocumentsPath(name));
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
  // Lower case lets "Textures/Tree.PNG" and "textures/tree.png" share one cache file;
  // toLocalCacheFileName keeps the case instead.
  return Zorvane3DUtils::toLower(name);
}

std::string FileManager::toLocalCacheFileName(const std::string& name) {
  if (name.empty() || hasParentTraversal(name) || isRootedName(name)) {
    return {};
  }
  return "local_" + name;
}

bool FileManager::isLocalCacheFileName(const std::string& name) { return name.rfind("local_", 0) == 0; }

std::string FileManager::resolveAssetCacheName(const std::string& reference) {
  // The prefix is matched with its case: "local:Tree.PNG" becomes "local_Tree.PNG", while
  // "LOCAL:Tree.png" is taken as an ordinary name and becomes "local:tree.png".
  if (reference.compare(0, kLocalPrefix.size(), kLocalPrefix) == 0) {
    return toLocalCacheFileName(reference.substr(kLocalPrefix.size()));
  }
  return toCacheFileName(reference);
}

}  // namespace Zorvane3D
