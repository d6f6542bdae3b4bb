#include "engine/models/ModelSideFiles.h"

#include "utils/core/ZrvLog.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/SideFilePath.h"
#include "utils/storage/SideFileRefusal.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreArchive.h>
#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreResourceGroupManager.h>

#include <filesystem>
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

// The model's own folder in each folder of the group that has one (a real
// folder, not a link), in the group's order.
std::vector<std::string> ownFoldersInGroup(const std::string& group, const std::string& model) {
  std::vector<std::string> folders;
  try {
    for (const auto& location : Ogre::ResourceGroupManager::getSingleton().getResourceLocationList(group)) {
      if (location.archive->getType() != "FileSystem") continue;
      const std::filesystem::path own = std::filesystem::path(location.archive->getName()) / SideFilePath::folderOf(model);
      std::error_code ec;
      if (std::filesystem::is_directory(std::filesystem::symlink_status(own, ec))) folders.push_back(own.string());
    }
  } catch (const Ogre::Exception&) {
    // No such group: no folder.
  }
  return folders;
}

}  // namespace

std::shared_ptr<ModelSideFiles> ModelSideFiles::inFolders(std::string owner, std::string model,
                                                          std::vector<SideFileFolder> folders) {
  return std::make_shared<ModelSideFiles>(
      std::move(owner), std::move(model),
      [folders = std::move(folders)](const std::string& path, std::vector<std::uint8_t>& bytes) {
        return readSideFile(folders, path, bytes);
      });
}

std::shared_ptr<ModelSideFiles> ModelSideFiles::inGroup(std::string owner, std::string model, std::string group) {
  std::vector<std::string> own = ownFoldersInGroup(group, model);
  const bool localModel = FileManager::isLocalCacheFileName(model);
  return std::make_shared<ModelSideFiles>(
      std::move(owner), std::move(model),
      [group = std::move(group), own = std::move(own), localModel](const std::string& path,
                                                                     std::vector<std::uint8_t>& bytes) {
        // A model with a folder of its own, and a local asset's model,
        // which the asset loader always gives one, have no other files: a
        // file of the same name elsewhere is another model's.
        if (!own.empty() || localModel) {
          for (const std::string& folder : own) {
            const FileOutcome outcome = AssetFolderFile::read(folder, path, bytes, AssetFolderFile::Links::Refuse);
            if (outcome != FileOutcome::Missing) return outcome;
          }
          return FileOutcome::Missing;
        }
        const std::string file = SideFilePath::fileName(path);
        const FileOutcome outcome = readFromGroup(group, file, bytes);
        const std::string lower = Zorvane3DUtils::toLower(file);
        if (outcome != FileOutcome::Missing || lower == file) return outcome;
        return readFromGroup(group, lower, bytes);
      });
}

ModelSideFiles::ModelSideFiles(std::string ownerName, std::string modelName, Lookup folderLookup)
    : owner(std::move(ownerName)), model(std::move(modelName)), lookup(std::move(folderLookup)) {}

void ModelSideFiles::refuse(const std::string& name, const std::string& reason) {
  // One line per file, however the model or the importer spells its path.
  if (!logged.insert(SideFilePath::of(name).value_or(name)).second) return;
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
  switch (lookup(*SideFilePath::of(name), bytes)) {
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
