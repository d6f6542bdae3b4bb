#pragma once

#include "engine/models/ModelFixtures.h"
#include "testing/TempDir.h"

#include <OgreResourceGroupManager.h>

#include <filesystem>
#include <string>

namespace Zorvane3D::Testing {

// A temporary folder whose files are resources of the group "General" once
// published; it leaves the group when destroyed, so it must not outlive
// OGRE's root.
class ResourceFolder {
 public:
  ResourceFolder() = default;
  ~ResourceFolder() {
    if (published) Ogre::ResourceGroupManager::getSingleton().removeResourceLocation(folder.path().string(), "General");
  }
  ResourceFolder(const ResourceFolder&) = delete;
  ResourceFolder& operator=(const ResourceFolder&) = delete;

  // Writes the file and publishes the folder.
  void write(const std::string& name, const std::string& text) {
    ModelFixtures::writeText(folder / name, text);
    publish();
  }
  // Indexes the folder again, so that files written since count.
  void publish() {
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    if (published) groups.removeResourceLocation(folder.path().string(), "General");
    groups.addResourceLocation(folder.path().string(), "FileSystem", "General");
    published = true;
  }
  const std::filesystem::path& path() const { return folder.path(); }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return folder / relative; }

 private:
  TempDir folder;
  bool published = false;
};

}  // namespace Zorvane3D::Testing
