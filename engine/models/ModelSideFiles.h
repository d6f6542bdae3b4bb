#pragma once

#include "engine/models/ModelCompanions.h"
#include "utils/storage/AssetFolderFile.h"
#include "utils/storage/SideFileFolders.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Zorvane3D {

// The files a model names besides itself - material libraries, glTF
// buffers, MD5 animations, textures - are outside input like the model:
// they are looked for inside asset folders only, by the path the model
// gives them (SideFilePath), and read as AssetFolderFile reads (regular
// files only, never waited on). Why a name is not looked for at all is
// sideFileRefusal's (utils/storage/SideFileRefusal.h).

// The side files of one model. Each refused one is logged once, by its
// path, as "<owner>: Skipping side file '<name>' of <model>: <reason>".
class ModelSideFiles : public std::enable_shared_from_this<ModelSideFiles> {
 public:
  // Reads a checked path; Missing lets the caller look elsewhere.
  using Lookup = std::function<AssetFolderFile::Outcome(const std::string& path, std::vector<std::uint8_t>& bytes)>;

  // From `folders`, the first that holds the file winning.
  static std::shared_ptr<ModelSideFiles> inFolders(std::string owner, std::string model,
                                                  std::vector<SideFileFolder> folders);
  // Of the mesh `model` of one OGRE resource group: from the model's own
  // folder (SideFilePath::folderOf) in the group's folders, and only there
  // when a folder of the group has it or the model is a local asset's
  // ("local_" + its name: the asset loader gives it its folder); otherwise
  // by file name from the group, as written or in lower case (a downloaded
  // model's files in the asset cache). The group's folders are read as
  // above (no links), its other archives through OGRE.
  static std::shared_ptr<ModelSideFiles> inGroup(std::string owner, std::string model, std::string group);

  ModelSideFiles(std::string owner, std::string model, Lookup lookup);

  // The side file the model names `name`: none when it is missing or
  // refused.
  std::optional<std::vector<std::uint8_t>> read(const std::string& name);
  // A name the model gives that is not used.
  void refuse(const std::string& name, const std::string& reason);
  // What the model importer is served, checked again (the importer is not
  // trusted). It also asks for Assimp's own guesses at a file, so only a
  // file refused for what it is gets logged, not a name refused as such.
  ModelCompanions importerCompanions();

 private:
  std::optional<std::vector<std::uint8_t>> lookUp(const std::string& name, bool logNameRefusal);

  std::string owner;
  std::string model;
  Lookup lookup;
  std::set<std::string> logged;
};

// The importer's side files for a model of one OGRE resource group.
ModelCompanions groupCompanions(const std::string& group, const std::string& owner, const std::string& model);

}  // namespace Zorvane3D
