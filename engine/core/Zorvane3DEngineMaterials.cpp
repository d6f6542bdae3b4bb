// Material script files loaded on demand (by models and the asset loader),
// each parsed once per engine.
#include "engine/core/Zorvane3DEngine.h"

#include "utils/core/ZrvLog.h"

#include <OgreException.h>
#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>

#include <vector>

namespace Zorvane3D {

// Returns true when the file's materials are available, whether parsed now or earlier. Files are
// remembered by name, and a known name skips the parse, which would otherwise define the same
// materials again.
bool Zorvane3DEngine::loadMaterialFile(std::string& fileName, const std::string& group) {
  if (fileName.empty()) {
    ZrvLog::message("Material file name is empty.");
    return false;
  }
  if (loadedMaterialFiles.contains(fileName)) {
    ZrvLog::message("Material file already loaded: " + fileName);
    return true;
  }
  try {
    ZrvLog::message("Loading material file: " + fileName);
    // The last argument asks Ogre to throw when the file cannot be opened, which ends in the catch
    // below; the null check covers a stream that is missing without an exception.
    Ogre::DataStreamPtr stream = Ogre::ResourceGroupManager::getSingleton().openResource(fileName, group, nullptr, true);
    if (!stream) {
      ZrvLog::message("Failed to open material file: " + fileName);
      return false;
    }
    Ogre::MaterialManager::getSingleton().parseScript(stream, group);
    // Recorded only once parsing has returned, so a file that threw can be tried again.
    loadedMaterialFiles.insert(fileName);
    ZrvLog::message("Material file loaded: " + fileName);
    return true;
  } catch (const Ogre::Exception&) {
    ZrvLog::message("Failed to load material file: " + fileName);
  }
  return false;
}

// Works only on files that loadMaterialFile recorded; any other name returns false and removes
// nothing.
bool Zorvane3DEngine::unloadMaterialFile(std::string& fileName, const std::string& group) {
  if (fileName.empty()) {
    ZrvLog::message("Material file name is empty.");
    return false;
  }
  if (!loadedMaterialFiles.contains(fileName)) {
    ZrvLog::message("Material file not loaded: " + fileName);
    return false;
  }
  try {
    ZrvLog::message("Unloading material file: " + fileName);
    // The materials the file defined (their origin), and one named like the
    // file; a file name alone rarely names a material.
    auto& materials = Ogre::MaterialManager::getSingleton();
    // Collected first, because removing a material while the iterator walks the manager's map
    // would invalidate the iterator.
    std::vector<Ogre::ResourcePtr> defined;
    for (auto entry = materials.getResourceIterator(); entry.hasMoreElements(); entry.moveNext()) {
      const Ogre::ResourcePtr& material = entry.peekNextValue();
      if (material->getGroup() != group) continue;
      if (material->getOrigin() == fileName || material->getName() == fileName) defined.push_back(material);
    }
    for (const auto& material : defined) materials.remove(material);
    // Forgetting the name lets a later loadMaterialFile parse the file again.
    loadedMaterialFiles.erase(fileName);
    ZrvLog::message("Material file unloaded: " + fileName);
    return true;
  } catch (const Ogre::Exception&) {
    ZrvLog::message("Failed to unload material file: " + fileName);
  }
  return false;
}

}  // namespace Zorvane3D
