#include "engine/models/ModelFileCodec.h"

#include "engine/models/ModelImport.h"
#include "engine/models/ModelMeshBuilder.h"
#include "engine/models/ModelResourceIO.h"

#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreMesh.h>
#include <OgreStringConverter.h>
#include <assimp/Importer.hpp>

#include <cstring>

namespace Zorvane3D {

ModelFileCodec::ModelFileCodec(std::string fileExtension) : extension(std::move(fileExtension)) {}

void ModelFileCodec::decode(const Ogre::DataStreamPtr& input, const Ogre::Any& output) const {
  auto* mesh = Ogre::any_cast<Ogre::Mesh*>(output);
  std::vector<std::uint8_t> bytes(input->size());
  if (!bytes.empty()) bytes.resize(input->read(bytes.data(), bytes.size()));
  build(importModelBytes(mesh->getName(), mesh->getGroup(), std::move(bytes), meshImportFlags()), *mesh);
}

void ModelFileCodec::build(const ImportedModel& model, Ogre::Mesh& mesh) const {
  if (!model) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "Assimp could not read " + mesh.getName() + ": " + model.error(),
                "ModelFileCodec::decode");
  }
  if (extension != "obj") {
    buildMeshFromScene(*model.scene(), mesh);
    return;
  }
  const ModelResourceIO* io = model.io();
  buildMeshFromScene(*model.scene(), mesh,
                     [io](const std::string& name) { return io->definedObjMaterials().count(name) != 0; });
}

ModelFileCodecs::ModelFileCodecs() {
  std::string list;
  Assimp::Importer().GetExtensionList(list);
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string extension = list.substr(start, end - start);
    start = end + 1;
    if (extension.rfind("*.", 0) == 0) extension.erase(0, 2);
    Ogre::StringUtil::toLowerCase(extension);
    if (extension.empty() || extension == "mesh" || Ogre::Codec::isCodecRegistered(extension)) continue;
    auto codec = std::make_unique<ModelFileCodec>(extension);
    Ogre::Codec::registerCodec(codec.get());
    codecs.push_back(std::move(codec));
  }
}

ModelFileCodecs::~ModelFileCodecs() {
  for (const auto& codec : codecs) Ogre::Codec::unregisterCodec(codec.get());
}

}  // namespace Zorvane3D
