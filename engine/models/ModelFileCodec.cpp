/*
 * Ties the model importer to OGRE's codec registry. ModelFileCodecs registers one codec per
 * extension; when OGRE loads such a mesh, decode copies the stream into memory, has the importer
 * turn it into records and fills the mesh from them.
 */
#include "engine/models/ModelFileCodec.h"

#include "engine/models/ModelImport.h"
#include "engine/models/ModelMeshBuilder.h"
#include "engine/models/ModelSideFiles.h"
#include "utils/core/ZrvLog.h"

#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreMesh.h>

namespace Zorvane3D {

namespace {

// The extensions the importer reads, as it listed them when it was built.
const char* const kModelFileExtensions[] = {
#include "ModelFileExtensions.inc"
};

}  // namespace

ModelFileCodec::ModelFileCodec(std::string fileExtension) : extension(std::move(fileExtension)) {}

void ModelFileCodec::decode(const Ogre::DataStreamPtr& input, const Ogre::Any& output) const {
  auto* mesh = Ogre::any_cast<Ogre::Mesh*>(output);
  std::vector<std::uint8_t> bytes(input->size());
  // A stream may give fewer bytes than its size; the buffer shrinks to what was read, so no zero
  // padding reaches the importer.
  if (!bytes.empty()) bytes.resize(input->read(bytes.data(), bytes.size()));
  const ModelImport imported =
      importModelFile(mesh->getName(), ModelImportPurpose::Mesh, bytes,
                      groupCompanions(mesh->getGroup(), "ModelFileCodec", mesh->getName()));
  // Raised before buildMesh, so a failed import leaves the mesh unfilled.
  if (!imported) OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, imported.error, "ModelFileCodec::decode");
  // Its material keeps its colour: the model shows without it.
  for (const ModelPicture& picture : imported.data->pictures) {
    if (picture.skipped.empty()) continue;
    ZrvLog::message("ModelFileCodec: Skipping picture '" + ZrvLog::printable(picture.reference) + "' of " +
                    ZrvLog::printable(mesh->getName()) + ": " + ZrvLog::printable(picture.skipped));
  }
  buildMesh(*imported.data, *mesh);
}

ModelFileCodecs::ModelFileCodecs() {
  for (const char* extension : kModelFileExtensions) {
    // This also passes over an extension listed twice, since the first one is registered by then.
    if (std::string(extension) == "mesh" || Ogre::Codec::isCodecRegistered(extension)) continue;
    auto codec = std::make_unique<ModelFileCodec>(extension);
    Ogre::Codec::registerCodec(codec.get());
    // Moving the pointer leaves the codec at the address OGRE was given.
    codecs.push_back(std::move(codec));
  }
}

ModelFileCodecs::~ModelFileCodecs() {
  // Runs before the vector frees the codecs, so OGRE never holds a pointer to a dead one.
  for (const auto& codec : codecs) Ogre::Codec::unregisterCodec(codec.get());
}

}  // namespace Zorvane3D
