#include "utils/storage/LocalStorage.h"

#include "utils/core/ZrvLog.h"
#include "utils/storage/AssetFolderFile.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/SideFileRecords.h"
#include "utils/storage/ZrvAssetFormats.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

constexpr int lastNumberedName = 9999;

// A type or name joined below the store must stay below it.
bool staysInside(const std::string& value) {
  return !value.empty() && !FileManager::isRootedName(value) && !FileManager::hasParentTraversal(value);
}

// An asset's file name in a type folder below the store.
bool isStorableAsset(const std::string& type, const std::string& name) {
  return LocalStorage::isStorableAssetName(name) && staysInside(type);
}

std::string stemOf(const std::string& name) { return fs::path(name).stem().string(); }

// Where an older editor put a thumbnail chosen for `name`: its stem and a
// picture's extension. A name that is itself an asset of the folder is that
// asset's own thumbnail, never another's.
std::vector<std::string> legacyThumbnailNames(const fs::path& folder, const std::string& name) {
  std::vector<std::string> names;
  for (const std::string& extension : ZrvAssetFormats::textureExtensions()) {
    const std::string candidate = stemOf(name) + extension;
    std::error_code ec;
    if (candidate != name && !fs::exists(fs::symlink_status(folder / candidate, ec))) names.push_back(candidate);
  }
  return names;
}

// Whether another asset of the folder has the stem of `name`.
bool sharesStemWithAnotherAsset(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  fs::directory_iterator listing(folder, ec);
  for (; !ec && listing != fs::directory_iterator(); listing.increment(ec)) {
    const std::string other = listing->path().filename().string();
    std::error_code entryError;
    if (other != name && !listing->is_directory(entryError) && stemOf(other) == stemOf(name)) return true;
  }
  return false;
}

// A candidate whose status cannot be read counts as free.
bool isTaken(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec) && !ec;
}

std::string freeName(const fs::path& folder, const std::string& wanted) {
  if (!isTaken(folder / wanted)) {
    return wanted;
  }
  const std::string stem = fs::path(wanted).stem().string();
  const std::string extension = fs::path(wanted).extension().string();
  for (int n = 2; n <= lastNumberedName; ++n) {
    const std::string candidate = stem + " (" + std::to_string(n) + ")" + extension;
    if (!isTaken(folder / candidate)) {
      return candidate;
    }
  }
  return wanted;
}

bool placeLink(const std::string& sourcePath, const fs::path& target) {
  std::error_code ec;
  // The link must name the user's file wherever it is read from.
  const fs::path source = fs::absolute(sourcePath, ec);
  // A link to nothing would be an asset that cannot be read.
  if (!ec && !fs::is_regular_file(source, ec) && !ec) return false;
  if (!ec) {
    fs::create_symlink(source, target, ec);
  }
  if (ec) {
    ZrvLog::message("LocalStorage::importAsset: symlink failed (" + ec.message() + "), copying instead.");
    return false;
  }
  return true;
}

bool placeCopy(const std::string& sourcePath, const fs::path& target) {
  std::error_code ec;
  const bool targetExisted = fs::exists(fs::symlink_status(target, ec));
  fs::copy_file(sourcePath, target, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    ZrvLog::message("LocalStorage::importAsset: copy_file failed: " + ec.message());
    if (!targetExisted) {
      std::error_code ignored;
      fs::remove(target, ignored);  // no half copy under the asset's name
    }
    return false;
  }
  return true;
}

}  // namespace

bool LocalStorage::isStorableAssetName(const std::string& name) {
  // A NUL would cut the name short where the system reads it.
  return !name.empty() && FileManager::isValidFileName(name) &&
         name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

std::string LocalStorage::getAssetsPath(const std::string& type) {
  const SaveOutcome folder = makeAssetsPath(type);
  return folder.written ? folder.path : std::string();
}

SaveOutcome LocalStorage::makeAssetsPath(const std::string& type) {
  if (!staysInside(type)) return SaveOutcome::failed(type, "no asset type has that name");
  // No documents folder, no store: a relative folder would be the
  // program's own, where deleting an asset would delete its files.
  const SaveOutcome root = makeRootPath();
  if (!root.written) return root;
  const fs::path folder = fs::path(root.path) / "Assets" / type;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!ec && !fs::is_directory(folder, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) {
    ZrvLog::once(folder.string(), "LocalStorage error: cannot create " + folder.string() + ": " + ec.message());
    return SaveOutcome::failed(folder.string(), ec.message());
  }
  return SaveOutcome::wrote(folder.string());
}

std::string LocalStorage::getAssetFilePath(const std::string& type, const std::string& name) {
  if (!staysInside(type) || !staysInside(name)) {
    return {};
  }
  const std::string folder = getAssetsPath(type);
  return folder.empty() ? std::string() : (fs::path(folder) / name).string();
}

bool LocalStorage::readLocalAsset(const std::string& type, const std::string& name, std::vector<std::uint8_t>& bytes,
                                  std::size_t maxBytes) {
  // Links are followed: importing an asset may link the user's own file.
  return staysInside(type) && staysInside(name) &&
         AssetFolderFile::read(getAssetsPath(type), name, bytes, AssetFolderFile::Links::FollowLast, maxBytes) ==
             AssetFolderFile::Outcome::Read;
}

bool LocalStorage::readLocalAssetHead(const std::string& type, const std::string& name, std::size_t count,
                                      std::vector<std::uint8_t>& bytes) {
  return staysInside(type) && staysInside(name) &&
         AssetFolderFile::readHead(getAssetsPath(type), name, count, bytes, AssetFolderFile::Links::FollowLast) ==
             AssetFolderFile::Outcome::Read;
}

std::string LocalStorage::getAssetThumbsPath(const std::string& type) {
  if (!staysInside(type)) {
    return {};
  }
  const std::string assets = getAssetsPath(type);
  if (assets.empty()) {
    return {};
  }
  const fs::path folder = fs::path(assets) / "thumbs";
  std::error_code ec;
  fs::create_directories(folder, ec);
  return ec ? std::string() : folder.string();
}

std::string LocalStorage::getAssetThumbnailFilePath(const std::string& type, const std::string& name) {
  if (!staysInside(type) || !staysInside(name)) {
    return {};
  }
  const std::string thumbs = getAssetThumbsPath(type);
  return thumbs.empty() ? std::string() : (fs::path(thumbs) / name).string();
}

bool LocalStorage::writeLocalAssetThumbnail(const std::string& type, const std::string& name,
                                            const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) {
    return false;
  }
  const std::string path = getAssetThumbnailFilePath(type, name);
  return !path.empty() && FileManager::writeBinaryFile(path, bytes);
}

bool LocalStorage::readLocalAssetThumbnail(const std::string& type, const std::string& name,
                                           std::vector<std::uint8_t>& bytes) {
  if (!staysInside(type) || !staysInside(name)) {
    return false;
  }
  const fs::path folder = getAssetsPath(type);
  if (folder.empty()) {
    return false;
  }
  const fs::path thumbs = folder / "thumbs";
  const auto readThumbnail = [&](const std::string& file) {
    return AssetFolderFile::read(thumbs.string(), file, bytes, AssetFolderFile::Links::FollowLast,
                                 kMaxDisplayBytes) == AssetFolderFile::Outcome::Read;
  };
  std::error_code ec;
  if (fs::exists(fs::symlink_status(thumbs / name, ec))) {
    return readThumbnail(name);
  }
  for (const std::string& legacy : legacyThumbnailNames(folder, name)) {
    if (fs::is_regular_file(thumbs / legacy, ec)) {
      return readThumbnail(legacy);
    }
  }
  return false;
}

bool LocalStorage::importThumbnailFromPath(const std::string& type, const std::string& assetName,
                                           const std::string& imagePath) {
  if (imagePath.empty()) {
    return false;
  }
  const fs::path image(imagePath);
  std::vector<std::uint8_t> bytes;
  if (AssetFolderFile::read(image.parent_path().string(), image.filename().string(), bytes,
                            AssetFolderFile::Links::FollowLast, kMaxDisplayBytes) != AssetFolderFile::Outcome::Read ||
      bytes.empty()) {
    return false;
  }
  const std::string path = getAssetThumbnailFilePath(type, assetName);
  return !path.empty() && FileManager::writeBinaryFile(path, bytes);
}

std::string LocalStorage::resolveLocalMediaPath(const std::string& type, const std::string& name) {
  if (!staysInside(type) || !staysInside(name)) {
    return {};
  }
  std::error_code ec;
  const fs::path current = fs::current_path(ec);
  if (!ec) {
    const fs::path besideProgram = current / type / name;
    if (fs::exists(besideProgram, ec)) {
      return besideProgram.string();
    }
  }
  const std::string inStore = getAssetFilePath(type, name);
  return !inStore.empty() && fs::exists(inStore, ec) ? inStore : std::string();
}

bool LocalStorage::deleteLocalAsset(const std::string& type, const std::string& name) {
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos ||
      !staysInside(type)) {
    return false;
  }
  const fs::path folder = getAssetsPath(type);
  std::error_code ec;
  if (folder.empty() || !fs::remove(folder / name, ec) || ec) {
    return false;
  }
  // The asset is gone; a thumbnail that cannot be removed is left behind.
  const fs::path thumbs = folder / "thumbs";
  std::error_code ignored;
  fs::remove(thumbs / name, ignored);
  // An older editor's stem-named thumbnail may serve another asset of the
  // same stem: it goes only with the last of them.
  if (!sharesStemWithAnotherAsset(folder, name)) {
    for (const std::string& legacy : legacyThumbnailNames(folder, name)) fs::remove(thumbs / legacy, ignored);
  }
  std::string error;
  if (!FileManager::removeTree(getSideFilesPath(type, name), error)) {
    ZrvLog::message("LocalStorage::deleteLocalAsset: cannot remove the side files of " + ZrvLog::printable(name) +
                    ": " + error);
  }
  // Flat side files an older import recorded, unless another asset brought
  // them too (or the others' records cannot be read); a link goes itself,
  // never what it points to.
  const SideFileRecords records(folder);
  if (const auto usedElsewhere = records.namedByAllBut(name)) {
    for (const std::string& side : records.of(name)) {
      if (!usedElsewhere->count(side)) fs::remove(folder / side, ignored);
    }
  }
  records.remove(name);
  return true;
}

std::string LocalStorage::importAsset(const std::string& type, const std::string& sourcePath, const std::string& name,
                                      const std::vector<std::uint8_t>* bytes, bool link) {
  const std::string wanted = !name.empty() ? name : fs::path(sourcePath).filename().string();
  if (!isStorableAsset(type, wanted)) {
    return {};
  }
  const fs::path folder = getAssetsPath(type);
  if (folder.empty()) {
    return {};
  }
  const std::string finalName = freeName(folder, wanted);
  const fs::path target = folder / finalName;

  // Never write through a link into the file it points to.
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    fs::remove(target, ec);
  }
  if (!sourcePath.empty()) {
    if (link && placeLink(sourcePath, target)) {
      return finalName;
    }
    if (placeCopy(sourcePath, target)) {
      return finalName;
    }
  }
  if (bytes != nullptr && !bytes->empty() && FileManager::writeBinaryFile(target.string(), *bytes)) {
    return finalName;
  }
  return {};
}

std::string LocalStorage::writeLocalAsset(const std::string& type, const std::string& name,
                                          const std::vector<std::uint8_t>& bytes) {
  const SaveOutcome outcome = saveLocalAsset(type, name, bytes);
  return outcome.written ? outcome.path : std::string();
}

SaveOutcome LocalStorage::saveLocalAsset(const std::string& type, const std::string& name,
                                         const std::vector<std::uint8_t>& bytes) {
  if (!isStorableAsset(type, name)) return SaveOutcome::failed(name, "an asset cannot be stored under that name");
  const SaveOutcome folder = makeAssetsPath(type);
  if (!folder.written) return folder;
  // The writer renames its finished copy over the old file (or a link
  // standing there), never writing into it.
  return FileManager::saveBinaryFile((fs::path(folder.path) / name).string(), bytes);
}

std::vector<std::string> LocalStorage::listLocalAssets(const std::string& type) {
  std::vector<std::string> names;
  if (!staysInside(type)) {
    return names;
  }
  const fs::path folder = getAssetsPath(type);
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) {
    return names;
  }
  fs::directory_iterator listing(folder, ec);
  if (ec) {
    return names;
  }
  // The models' side files come with them, not on their own.
  const std::set<std::string> sideFiles = SideFileRecords(folder).namedByAllBut("").value_or(std::set<std::string>());
  for (const fs::directory_entry& entry : listing) {
    std::error_code entryError;
    std::string name = entry.path().filename().string();
    if (entry.is_regular_file(entryError) && !sideFiles.count(name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace Zorvane3D
