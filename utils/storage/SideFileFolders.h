#pragma once

#include "utils/storage/AssetFolderFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zorvane3D {

// One folder a model's side files are looked for in.
struct SideFileFolder {
  std::string path;
  AssetFolderFile::Links links = AssetFolderFile::Links::Refuse;
  // The model's own folder holds its files under the paths the model gives
  // them; a flat folder (the layout of older stores and of the downloads in
  // the asset cache) by their file names alone, the cache's in lower case.
  enum class Layout { ByPath, ByFileName, ByLowerCaseFileName };
  Layout layout = Layout::ByPath;
};

// The folders a local model's side files are in, wherever local models are
// kept (the user's store, an exported game's media folder): the model's own
// folder `ownFolder`, by their paths, when it is a folder; else, for a model
// kept before models had one, the flat `modelsFolder`, then
// `texturesFolder`, by their file names. Empty folders are left out.
std::vector<SideFileFolder> localModelSideFileFolders(const std::string& ownFolder, const std::string& modelsFolder,
                                                      const std::string& texturesFolder, AssetFolderFile::Links links);

// The side file `path` (as SideFilePath gives it) from the first of
// `folders` that holds it, each read by its layout; Missing when none does.
AssetFolderFile::Outcome readSideFile(const std::vector<SideFileFolder>& folders, const std::string& path,
                                      std::vector<std::uint8_t>& bytes);

}  // namespace Zorvane3D
