// Reading a model file of the game's assets through the model importer, for
// its node hierarchy and animations.
#include "engine/models/ZrvModelBase.h"

#include "engine/models/ModelSideFiles.h"
#include "utils/core/ZrvLog.h"

#include <OgreDataStream.h>
#include <OgreResourceGroupManager.h>

namespace Zorvane3D {

ModelImport ZrvModelBase::importAnimationFromResource(const std::string& file, ModelImportPurpose purpose) {
  Ogre::DataStreamPtr stream =
      Ogre::ResourceGroupManager::getSingleton().openResource(file, "General", nullptr, true);
  if (!stream || stream->size() == 0) {
    ZrvLog::message("loadAnimation: Empty file: " + file);
    return {};
  }
  std::vector<std::uint8_t> bytes(stream->size());
  bytes.resize(stream->read(bytes.data(), bytes.size()));
  stream->close();
  ModelImport model = importModelFile(file, purpose, bytes, groupCompanions("General", "loadAnimation", file));
  if (!model) ZrvLog::message("loadAnimation: Assimp failed to parse file: " + file + " (" + model.reason + ")");
  return model;
}

}  // namespace Zorvane3D
