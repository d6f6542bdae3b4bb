#pragma once

#include "engine/models/ModelCompanions.h"
#include "utils/storage/AssetFolderFile.h"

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
// they are looked for by their bare name inside asset folders only, and
// read as AssetFolderFile reads (regular files only, never waited on).

// Why a side file name is not looked for: it is absolute or climbs with
// "..", names no file, or its extension is no asset file's. None when it
// may be looked for.
std::optional<std::string> sideFileRefusal(const std::string& name);

// One folder a model's side files are looked for in.
struct SideFileFolder {
  std::string path;
  AssetFolderFile::Links links = AssetFolderFile::Links::Refuse;
  // The asset cache keeps downloaded side files under lower-case names.
  bool lowerCase = false;
};

// The side files of one model. Each refused one is logged once, by its
// file name, as "<owner>: Skipping side file '<name>' of <model>: <reason>".
class ModelSideFiles : public std::enable_shared_from_this<ModelSideFiles> {
 public:
  // Reads a checked bare name; Missing lets the caller look elsewhere.
  using Lookup = std::function<AssetFolderFile::Outcome(const std::string& name, std::vector<std::uint8_t>& bytes)>;

  // From `folders`, the first that holds the name winning.
  static std::shared_ptr<ModelSideFiles> inFolders(std::string owner, std::string model,
                                                  std::vector<SideFileFolder> folders);
  // From one OGRE resource group: its folders read as above (no links),
  // its other archives through OGRE.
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
