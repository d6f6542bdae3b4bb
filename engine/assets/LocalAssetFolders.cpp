/*
 * Finds local assets in one of two places: the user's store, or the media folder of an exported
 * game. An empty media folder selects the store, and each method branches on that. Store lookups
 * go mostly to LocalStorage, while export lookups check the names here, add the "local_" prefix
 * and refuse links.
 */
#include "engine/assets/LocalAssetFolders.h"

#include "utils/storage/AssetFolderFile.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"
#include "utils/storage/SideFilePath.h"

#include <filesystem>

namespace Zorvane3D {

namespace {

namespace fs = std::filesystem;

// One plain folder or file name: nothing that would step out of, or into
// another, folder.
bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

}  // namespace

LocalAssetFolders LocalAssetFolders::userStore() { return LocalAssetFolders(std::string()); }

// The folder must not be empty, or the object would read the user's store instead.
LocalAssetFolders LocalAssetFolders::exportedMedia(std::string folder) { return LocalAssetFolders(std::move(folder)); }

// In an export, a type that is not one plain folder name gives an empty string, which the callers
// below take as no folder.
std::string LocalAssetFolders::typeFolder(const std::string& type) const {
  if (mediaFolder.empty()) return LocalStorage::getAssetsPath(type);
  return isPlainName(type) ? (fs::path(mediaFolder) / type).string() : std::string();
}

bool LocalAssetFolders::read(const std::string& type, const std::string& name, std::vector<std::uint8_t>& bytes) const {
  if (mediaFolder.empty()) return LocalStorage::readLocalAsset(type, name, bytes);
  // The export keeps the file name of the asset's name, as "local_<name>".
  if (FileManager::isRootedName(name) || FileManager::hasParentTraversal(name)) return false;
  // Leading folders are dropped: "sub/boom.wav" is read as "local_boom.wav" in the type's folder.
  const std::string fileName = FileManager::getFileName(name);
  const std::string folder = typeFolder(type);
  return isPlainName(fileName) && !folder.empty() &&
         AssetFolderFile::read(folder, FileManager::toLocalCacheFileName(fileName), bytes,
                               AssetFolderFile::Links::Refuse) == AssetFolderFile::Outcome::Read;
}

// Unlike reading, this takes only a plain name in an export: "sub/clip.avi" gives an empty path.
std::string LocalAssetFolders::filePath(const std::string& type, const std::string& name) const {
  if (mediaFolder.empty()) return LocalStorage::resolveLocalMediaPath(type, name);
  const std::string folder = typeFolder(type);
  if (folder.empty() || !isPlainName(name)) return {};
  const fs::path path = fs::path(folder) / FileManager::toLocalCacheFileName(name);
  std::error_code ec;
  // The status is that of the entry itself, so a link is not a regular file and gives an empty
  // path. A missing file does too, and the error code keeps the status call from throwing.
  return fs::is_regular_file(fs::symlink_status(path, ec)) ? path.string() : std::string();
}

std::vector<SideFileFolder> LocalAssetFolders::sideFileFolders(const std::string& name) const {
  const auto links = mediaFolder.empty() ? AssetFolderFile::Links::FollowLast : AssetFolderFile::Links::Refuse;
  const std::string models = typeFolder("models");
  const std::string fileName = FileManager::getFileName(name);
  std::string own;
  if (!models.empty() && isPlainName(fileName)) {
    // The export keeps the model as "local_<name>", its folder after it.
    own = (fs::path(models) / SideFilePath::folderOf(mediaFolder.empty() ? fileName
                                                                       : FileManager::toLocalCacheFileName(fileName)))
              .string();
  }
  // The model's own folder stays empty if its name is not plain; the shared models and textures
  // folders are still passed on.
  return localModelSideFileFolders(own, models, typeFolder("textures"), links);
}

}  // namespace Zorvane3D
