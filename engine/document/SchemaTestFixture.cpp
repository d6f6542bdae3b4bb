#include "engine/document/SchemaTestFixture.h"

#include <OgreResourceGroupManager.h>

#include <fstream>

namespace Zorvane3D::Testing {

std::unique_ptr<CodeSchema> SchemaTest::load(const std::string& text) {
  std::ofstream(media / "codeSchema.xml", std::ios::binary | std::ios::trunc) << text;
  // OGRE indexes a folder's file names when the folder is added, so the file
  // has to exist first; later loads only change its content.
  if (!locationAdded) {
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(media.path().string(), "FileSystem", Ogre::RGN_DEFAULT);
    groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
    locationAdded = true;
  }
  return std::make_unique<CodeSchema>(&ogre.root());
}

}  // namespace Zorvane3D::Testing
