#pragma once

#include "engine/models/ModelSideFiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zorvane3D {

// Where the asset loader reads "local:" assets and the side files of local
// models: the user's local asset store on this machine, or the media folder
// an exported game carries, where the export put each local asset as
// "<type>/local_<name>" with its model's side files in the model's own
// folder beside it (SideFilePath::folderOf). A game sent to another machine
// finds its own assets there: that machine has no store of the user's.
class LocalAssetFolders {
 public:
  // The user's store: "<store>/<type>/<name>", links followed (the asset
  // library imports the user's files by link).
  static LocalAssetFolders userStore();
  // An exported game's media folder: "<folder>/<type>/local_<file name>";
  // the export writes no links, so none is followed.
  static LocalAssetFolders exportedMedia(std::string folder);

  // The local asset `name` of `type` ("models", "textures"...). False when
  // it is missing, is no regular file, or its name leaves its folder.
  bool read(const std::string& type, const std::string& name, std::vector<std::uint8_t>& bytes) const;
  // The path of the local asset `name` of `type` for a reader that opens
  // the file itself (the video player): in the store, beside the program
  // first (LocalStorage::resolveLocalMediaPath); in the media folder, its
  // exported copy. Empty when it is missing or its name leaves its folder.
  std::string filePath(const std::string& type, const std::string& name) const;
  // The folders the local model `name`'s side files are looked for in: its
  // own folder, by their paths, when it has one; else (a model stored or
  // exported before models had one) the flat "models", then "textures", by
  // their file names.
  std::vector<SideFileFolder> sideFileFolders(const std::string& name) const;

 private:
  explicit LocalAssetFolders(std::string folder) : mediaFolder(std::move(folder)) {}

  std::string typeFolder(const std::string& type) const;

  // Empty for the user's store.
  std::string mediaFolder;
};

}  // namespace Zorvane3D
