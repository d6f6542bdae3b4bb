#include "engine/models/ModelSideFiles.h"

#include "engine/models/ModelCompanionName.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreArchive.h>
#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreResourceGroupManager.h>

#include <functional>

namespace Zorvane3D {

namespace {

using FileOutcome = AssetFolderFile::Outcome;
constexpr const char* kNotARegularFile = "it is not a regular file inside the asset folders";

FileOutcome readFromArchive(const Ogre::Archive& archive, const std::string& file, std::vector<std::uint8_t>& bytes) {
  try {
    Ogre::DataStreamPtr stream = archive.open(file, true);
    if (!stream) return FileOutcome::Missing;
    Ogre::MemoryDataStream memory(stream, true, true);
    bytes.assign(memory.getPtr(), memory.getPtr() + memory.size());
    return FileOutcome::Read;
  } catch (const Ogre::Exception&) {
    return FileOutcome::Missing;
  }
}

// OGRE's own folder reading would follow links and wait on a FIFO: a
// folder's file is read as AssetFolderFile reads. OGRE names the files of a
// folder's sub-folders by their path, so a bare name is at its top.
FileOutcome readFromLocation(const Ogre::Archive& archive, const std::string& name, std::vector<std::uint8_t>& bytes) {
  if (archive.getType() == "FileSystem") {
    return AssetFolderFile::read(archive.getName(), name, bytes, AssetFolderFile::Links::Refuse);
  }
  return archive.exists(name) ? readFromArchive(archive, name, bytes) : FileOutcome::Missing;
}

// The group's locations in order; the first that holds the name answers.
FileOutcome readFromGroup(const std::string& group, const std::string& name, std::vector<std::uint8_t>& bytes) {
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  try {
    if (!groups.resourceExists(group, name)) return FileOutcome::Missing;
    for (const auto& location : groups.getResourceLocationList(group)) {
      const FileOutcome outcome = readFromLocation(*location.archive, name, bytes);
      if (outcome != FileOutcome::Missing) return outcome;
    }
  } catch (const Ogre::Exception&) {
    // No such group: nothing to serve.
  }
  return FileOutcome::Missing;
}

}  // namespace

std::optional<std::string> sideFileRefusal(const std::string& name) {
  if (FileManager::isRootedName(name) || FileManager::hasParentTraversal(name)) {
    return "it leads outside the asset folders";
  }
  const auto bare = companionResourceName(name);
  if (!bare) return "it names no file";
  if (!FileManager::hasAllowedAssetExtension(*bare)) return "its extension is not an asset file's";
  return std::nullopt;
}

std::shared_ptr<ModelSideFiles> ModelSideFiles::inFolders(std::string owner, std::string model,
                                                          std::vector<SideFileFolder> folders) {
  return std::make_shared<ModelSideFiles>(
      std::move(owner), std::move(model),
      [folders = std::move(folders)](const std::string& name, std::vector<std::uint8_t>& bytes) {
        for (const SideFileFolder& folder : folders) {
          const FileOutcome outcome = AssetFolderFile::read(
              folder.path, folder.lowerCase ? Zorvane3DUtils::toLower(name) : name, bytes, folder.links);
          if (outcome != FileOutcome::Missing) return outcome;
        }
        return FileOutcome::Missing;
      });
}

std::shared_ptr<ModelSideFiles> ModelSideFiles::inGroup(std::string owner, std::string model, std::string group) {
  return std::make_shared<ModelSideFiles>(
      std::move(owner), std::move(model),
      [group = std::move(group)](const std::string& name, std::vector<std::uint8_t>& bytes) {
        return readFromGroup(group, name, bytes);
      });
}

ModelSideFiles::ModelSideFiles(std::string ownerName, std::string modelName, Lookup folderLookup)
    : owner(std::move(ownerName)), model(std::move(modelName)), lookup(std::move(folderLookup)) {}

void ModelSideFiles::refuse(const std::string& name, const std::string& reason) {
  // One line per file, however the model or the importer spells its path.
  if (!logged.insert(FileManager::getFileName(name)).second) return;
  ZrvLog::message(owner + ": Skipping side file '" + ZrvLog::printable(name) + "' of " + ZrvLog::printable(model) +
                  ": " + reason);
}

std::optional<std::vector<std::uint8_t>> ModelSideFiles::read(const std::string& name) { return lookUp(name, true); }

ModelCompanions ModelSideFiles::importerCompanions() {
  return [self = shared_from_this()](const std::string& name) { return self->lookUp(name, false); };
}

std::optional<std::vector<std::uint8_t>> ModelSideFiles::lookUp(const std::string& name, bool logNameRefusal) {
  if (const auto reason = sideFileRefusal(name)) {
    if (logNameRefusal) refuse(name, *reason);
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  switch (lookup(*companionResourceName(name), bytes)) {
    case FileOutcome::Read:
      return bytes;
    case FileOutcome::Missing:
      return std::nullopt;
    case FileOutcome::Refused:
      break;
  }
  refuse(name, kNotARegularFile);
  return std::nullopt;
}

ModelCompanions groupCompanions(const std::string& group, const std::string& owner, const std::string& model) {
  return ModelSideFiles::inGroup(owner, model, group)->importerCompanions();
}

}  // namespace Zorvane3D
