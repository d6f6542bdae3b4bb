/*
 * Keeps projects as folders below the user's documents folder, each with an XML document and an
 * optional thumbnail. Paths are built in steps, root, then Projects, then the id, and an empty
 * string from one step passes through the next as failure. Asking for the root or the Projects
 * path also tries to create that folder, so even lookups can touch the disk. The methods that read
 * or write a single project check its id before building a path from it.
 */
#include "utils/storage/LocalStorage.h"

#include "utils/core/ZrvLog.h"
#include "utils/storage/FileManager.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

constexpr const char* kProductFolder = "Zorvane3D";
// This name decides what counts as a project: projectExists and listLocalProjects look for it, so
// changing it would hide the projects already stored.
constexpr const char* documentName = "src.xml";
constexpr const char* thumbnailName = "thumbnail.jpg";

}  // namespace

bool LocalStorage::isFeatureAvailable() { return true; }

std::string LocalStorage::getRootPath() {
  const SaveOutcome root = makeRootPath();
  return root.written ? root.path : std::string();
}

SaveOutcome LocalStorage::makeRootPath() { return FileManager::makeUserDocumentsPath(kProductFolder); }

std::string LocalStorage::getProjectsPath() {
  const std::string root = getRootPath();
  if (root.empty()) return {};
  const fs::path projects = fs::path(root) / "Projects";
  // A folder that cannot be made is logged with its reason; the write
  // into it then fails and the caller reports that.
  std::error_code ec;
  fs::create_directories(projects, ec);
  if (ec) ZrvLog::message("LocalStorage error: cannot create " + projects.string() + ": " + ec.message());
  return projects.string();
}

// Joins the id as given and does not create the project's own folder. Callers check the id with
// isValidFolderName first.
std::string LocalStorage::getProjectPath(const std::string& id) {
  const std::string projects = getProjectsPath();
  return projects.empty() ? std::string() : (fs::path(projects) / id).string();
}

bool LocalStorage::projectExists(const std::string& id) {
  if (!FileManager::isValidFolderName(id)) {
    return false;
  }
  const std::string folder = getProjectPath(id);
  std::error_code ec;
  // With the error code overload, a path that cannot be examined counts as no project instead of
  // throwing.
  return !folder.empty() && fs::exists(fs::path(folder) / documentName, ec);
}

bool LocalStorage::readProjectXml(const std::string& id, std::string& xml) {
  if (!FileManager::isValidFolderName(id)) {
    return false;
  }
  const std::string folder = getProjectPath(id);
  return !folder.empty() && FileManager::readTextFile((fs::path(folder) / documentName).string(), xml);
}

bool LocalStorage::writeProjectXml(const std::string& id, const std::string& xml) {
  return saveProjectXml(id, xml).written;
}

SaveOutcome LocalStorage::saveProjectXml(const std::string& id, const std::string& xml) {
  if (!FileManager::isValidFolderName(id)) return SaveOutcome::failed(id, "a project folder cannot have that name");
  // The root is made here, ahead of getProjectPath, because that returns only an empty string on
  // failure, while this outcome carries the reason to the caller.
  const SaveOutcome root = makeRootPath();
  if (!root.written) return root;
  const fs::path folder = getProjectPath(id);
  // A folder that cannot be made (a file in its place, no permission) is a
  // failed write, not an exception through the caller's save.
  std::error_code ec;
  // True only when this call created the folder, which is what permits the cleanup after a failed
  // write. That cleanup uses fs::remove, which does not delete a folder with something in it.
  const bool made = fs::create_directories(folder, ec);
  if (ec) {
    ZrvLog::message("LocalStorage::writeProjectXml error: cannot create " + folder.string() + ": " + ec.message());
    return SaveOutcome::failed(folder.string(), ec.message());
  }
  SaveOutcome outcome = FileManager::saveTextFile((folder / documentName).string(), xml);
  // A first save that failed (a full disk) leaves no empty project behind;
  // a folder that was there, or that holds anything, stays.
  if (!outcome.written && made) fs::remove(folder, ec);
  return outcome;
}

bool LocalStorage::writeProjectThumbnail(const std::string& id, const std::vector<std::uint8_t>& jpeg) {
  // Empty image data is refused before anything is touched, so it cannot replace an existing
  // thumbnail.
  if (!FileManager::isValidFolderName(id) || jpeg.empty()) {
    return false;
  }
  const fs::path folder = getProjectPath(id);
  if (folder.empty()) return false;
  std::error_code ec;
  // The thumbnail may be written before the document. Such a folder is not listed as a project
  // until its src.xml exists.
  fs::create_directories(folder, ec);
  return !ec && FileManager::writeBinaryFile((folder / thumbnailName).string(), jpeg);
}

std::vector<LocalProjectInfo> LocalStorage::listLocalProjects() {
  std::vector<LocalProjectInfo> projects;
  const fs::path folder = getProjectsPath();
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) {
    return projects;
  }
  fs::directory_iterator listing(folder, ec);
  if (ec) {
    return projects;
  }
  for (const fs::directory_entry& entry : listing) {
    // Each entry has its own error code, so one that cannot be examined is skipped and the rest
    // are still listed.
    std::error_code entryError;
    const fs::path xml = entry.path() / documentName;
    if (!entry.is_directory(entryError) || !fs::exists(xml, entryError)) {
      continue;
    }
    const fs::path thumbnail = entry.path() / thumbnailName;
    projects.push_back({entry.path().filename().string(), xml.string(),
                        fs::exists(thumbnail, entryError) ? thumbnail.string() : std::string()});
  }
  // Directory iteration has no specified order, so sorting keeps the list the same from call to
  // call.
  std::sort(projects.begin(), projects.end(),
            [](const LocalProjectInfo& a, const LocalProjectInfo& b) { return a.id < b.id; });
  return projects;
}

}  // namespace Zorvane3D
