/*
 * Works out which folders may hold a local model's side files, and reads one such file from the
 * first folder that has it. The list from localModelSideFileFolders is ordered by preference, and
 * readSideFile relies on that order.
 */
#include "utils/storage/SideFileFolders.h"

#include "utils/storage/SideFilePath.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <filesystem>

namespace Zorvane3D {

std::vector<SideFileFolder> localModelSideFileFolders(const std::string& ownFolder, const std::string& modelsFolder,
                                                      const std::string& texturesFolder, AssetFolderFile::Links links) {
  std::error_code ec;
  // symlink_status does not follow links, so an own folder that is itself a link counts as none
  // and the flat folders are used.
  if (!ownFolder.empty() && std::filesystem::is_directory(std::filesystem::symlink_status(ownFolder, ec))) {
    return {{ownFolder, links, SideFileFolder::Layout::ByPath}};
  }
  std::vector<SideFileFolder> folders;
  for (const std::string& flat : {modelsFolder, texturesFolder}) {
    if (!flat.empty()) folders.push_back({flat, links, SideFileFolder::Layout::ByFileName});
  }
  return folders;
}

AssetFolderFile::Outcome readSideFile(const std::vector<SideFileFolder>& folders, const std::string& path,
                                      std::vector<std::uint8_t>& bytes) {
  for (const SideFileFolder& folder : folders) {
    std::string name = path;
    if (folder.layout != SideFileFolder::Layout::ByPath) name = SideFilePath::fileName(path);
    // Lowering comes after the cut to the file name: `textures/Base.PNG` is read as `base.png`.
    if (folder.layout == SideFileFolder::Layout::ByLowerCaseFileName) name = Zorvane3DUtils::toLower(name);
    const AssetFolderFile::Outcome outcome = AssetFolderFile::read(folder.path, name, bytes, folder.links);
    // Only Missing moves on to the next folder; another outcome, a failure included, ends the
    // search.
    if (outcome != AssetFolderFile::Outcome::Missing) return outcome;
  }
  return AssetFolderFile::Outcome::Missing;
}

}  // namespace Zorvane3D
