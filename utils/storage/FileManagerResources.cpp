/*
 * Reads, lists and registers files through OGRE's resource groups, and lowers the detail of OGRE's
 * default log for the length of a scope. Registration walks the locations of the default group and
 * hands each candidate folder to tryLocation until one yields a group with files in it. Reading
 * and listing then reach those files by group name. openFile checks for Ogre::Root itself, while
 * the other group functions need the resource group manager to exist already.
 */
#include "utils/storage/FileManager.h"

#include <OgreArchive.h>
#include <OgreException.h>
#include <OgreLogManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>

#include <stdexcept>

namespace Zorvane3D {

namespace {

// OGRE 1.12 logs a line when level + detail reaches 4: the low detail level
// keeps warnings and critical lines and drops trivial and normal ones.
constexpr int quietDetail = Ogre::LL_LOW;
constexpr int defaultDetail = Ogre::LL_NORMAL;

// True leaves the group registered and initialised. After a failure the group is destroyed again,
// so the next candidate can create it under the same name. A location that opens but holds no file
// counts as a failure too.
bool tryLocation(Ogre::ResourceGroupManager& groups, const std::string& candidate, const std::string& group,
                 bool recursive) {
  try {
    groups.createResourceGroup(group, false);
    groups.addResourceLocation(candidate, "FileSystem", group, recursive, true);
    groups.initialiseResourceGroup(group);
    if (!groups.listResourceNames(group, false)->empty()) {
      return true;
    }
  } catch (const Ogre::Exception&) {
    // The next location of "General" is tried instead.
  }
  try {
    if (groups.resourceGroupExists(group)) {
      groups.destroyResourceGroup(group);
    }
  } catch (const Ogre::Exception&) {
  }
  return false;
}

}  // namespace

std::string FileManager::openFile(const std::string& name, const std::string& group) {
  if (Ogre::Root::getSingletonPtr() == nullptr) {
    throw std::runtime_error("Ogre::Root not initialized");
  }
  Ogre::DataStreamPtr stream;
  try {
    stream = Ogre::Root::openFileStream(name, group);
  } catch (const Ogre::FileNotFoundException&) {
    // OGRE's last resort, the plain file system, reports a miss by throwing.
    stream.reset();
  }
  if (!stream) {
    throw std::runtime_error("File not found: " + name);
  }
  std::string content(stream->size(), '\0');
  // Shrinks the text to the bytes really read, so a short read leaves no run of NULs at the end.
  content.resize(stream->read(content.data(), content.size()));
  stream->close();
  return content;
}

bool FileManager::fileExists(const std::string& name, const std::string& group) {
  return Ogre::ResourceGroupManager::getSingleton().resourceExists(group, name);
}

bool FileManager::registerMediaSubfolderGroup(const std::string& subfolder, const std::string& group,
                                              bool recursive) {
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  // A group that already exists is success whatever the subfolder: nothing is added to it.
  if (groups.resourceGroupExists(group)) {
    return true;
  }
  std::vector<std::string> locations;
  try {
    for (const auto& location : groups.getResourceLocationList(Ogre::RGN_DEFAULT)) {
      locations.push_back(location.archive ? location.archive->getName() : std::string());
    }
  } catch (const Ogre::Exception&) {
    return false;
  }
  for (const std::string& location : locations) {
    // Location "media" with subfolder "icons" gives "media/icons"; a location without a name
    // leaves the bare "icons".
    const std::string candidate = location.empty() ? subfolder : location + "/" + subfolder;
    if (tryLocation(groups, candidate, group, recursive)) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> FileManager::getFileListInDirectory(const std::string& pattern, const std::string& group) {
  std::vector<std::string> names;
  const Ogre::FileInfoListPtr found =
      Ogre::ResourceGroupManager::getSingleton().findResourceFileInfo(group, pattern, false);
  for (const Ogre::FileInfo& info : *found) {
    // Folders are cut off, so two files of the same name in different folders appear as two equal
    // entries.
    names.push_back(getFileName(info.filename));
  }
  return names;
}

FileManager::ScopedQuietOgreLog::ScopedQuietOgreLog(bool quiet) : active_(quiet), savedLevel_(defaultDetail) {
  if (!active_) {
    return;
  }
  auto* manager = Ogre::LogManager::getSingletonPtr();
  Ogre::Log* log = manager ? manager->getDefaultLog() : nullptr;
  if (log == nullptr) {
    // Without a log no level was saved, so the destructor must not set one.
    active_ = false;
    return;
  }
  // A nested guard saves the already quiet level and puts that back; only the outermost one
  // restores the original.
  savedLevel_ = log->getLogDetail();
  log->setLogDetail(static_cast<Ogre::LoggingLevel>(quietDetail));
}

FileManager::ScopedQuietOgreLog::~ScopedQuietOgreLog() {
  if (!active_) {
    return;
  }
  // The log is looked up again because it may have gone since the constructor ran.
  auto* manager = Ogre::LogManager::getSingletonPtr();
  if (Ogre::Log* log = manager ? manager->getDefaultLog() : nullptr) {
    log->setLogDetail(static_cast<Ogre::LoggingLevel>(savedLevel_));
  }
}

}  // namespace Zorvane3D
