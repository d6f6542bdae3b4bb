#include "engine/engineui/UiImageGroup.h"

#include "utils/storage/KnownFolders.h"

#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace Zorvane3D {

UiImageGroup::UiImageGroup(std::string group, std::string subfolder)
    : group(std::move(group)), folder(mediaFolder(subfolder)) {}

std::string UiImageGroup::mediaFolder(const std::string& subfolder) {
  return (KnownFolders::besideProgram("media") / subfolder).string();
}

void* UiImageGroup::load(const std::string& file) {
  auto* textures = Ogre::TextureManager::getSingletonPtr();
  auto* groupManager = Ogre::ResourceGroupManager::getSingletonPtr();
  // Headless programs have no render system, so no textures.
  if (!textures || !groupManager) throw std::runtime_error("no texture manager");
  Ogre::ResourceGroupManager& groups = *groupManager;
  if (!groups.resourceGroupExists(group)) {
    groups.createResourceGroup(group, false);
    try {
      groups.addResourceLocation(folder, "FileSystem", group);
    } catch (...) {
      // The next load tries the folder again.
      groups.destroyResourceGroup(group);
      throw;
    }
  }
  const Ogre::TexturePtr texture = textures->load(
      file, group, Ogre::TEX_TYPE_2D, Ogre::MIP_DEFAULT, 1.0f, Ogre::PF_UNKNOWN, false);
  // The texture manager owns the texture; its handle is what the ImGui
  // overlay draws.
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(texture->getHandle()));
}

void UiImageGroup::release() {
  auto* groups = Ogre::ResourceGroupManager::getSingletonPtr();
  // Its textures go with the group.
  if (groups && groups->resourceGroupExists(group)) groups->destroyResourceGroup(group);
}

void UiImageGroup::setFolder(const std::string& newFolder) {
  release();
  folder = newFolder;
}

}  // namespace Zorvane3D
