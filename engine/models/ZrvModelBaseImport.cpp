// Reading a model file of the game's assets with Assimp, for its node
// hierarchy and animations.
#include "engine/models/ZrvModelBase.h"

#include "utils/core/ZrvLog.h"

#include <OgreDataStream.h>
#include <OgreResourceGroupManager.h>

namespace Zorvane3D {

ImportedModel ZrvModelBase::importAnimationFromResource(const std::string& file) {
  Ogre::DataStreamPtr stream =
      Ogre::ResourceGroupManager::getSingleton().openResource(file, "General", nullptr, true);
  if (!stream || stream->size() == 0) {
    ZrvLog::message("loadAnimation: Empty file: " + file);
    return {};
  }
  std::vector<std::uint8_t> bytes(stream->size());
  bytes.resize(stream->read(bytes.data(), bytes.size()));
  stream->close();
  ImportedModel model = importModelBytes(file, "General", std::move(bytes), 0);
  if (!model) ZrvLog::message("loadAnimation: Assimp failed to parse file: " + file);
  return model;
}

}  // namespace Zorvane3D
