#include "engine/models/ModelImport.h"

#include "engine/models/ModelResourceIO.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

namespace Zorvane3D {

ImportedModel::ImportedModel() = default;
ImportedModel::~ImportedModel() = default;
ImportedModel::ImportedModel(ImportedModel&&) noexcept = default;
ImportedModel& ImportedModel::operator=(ImportedModel&&) noexcept = default;

const aiScene* ImportedModel::scene() const { return importer ? importer->GetScene() : nullptr; }

std::string ImportedModel::error() const { return importer ? importer->GetErrorString() : std::string(); }

ImportedModel importModelBytes(const std::string& name, const std::string& group, std::vector<std::uint8_t> bytes,
                               unsigned flags) {
  ImportedModel model;
  model.importer = std::make_unique<Assimp::Importer>();
  auto* io = new ModelResourceIO(group);
  // The model itself is known by its bare name, as its companions are.
  const std::string shown = companionResourceName(name).value_or(name);
  io->provide(shown, std::move(bytes));
  model.importer->SetIOHandler(io);
  model.resourceIO = io;
  model.importer->ReadFile(shown, flags);
  return model;
}

unsigned meshImportFlags() {
  return aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_JoinIdenticalVertices |
         aiProcess_LimitBoneWeights | aiProcess_ValidateDataStructure | aiProcess_GenSmoothNormals |
         aiProcess_FlipUVs;
}

}  // namespace Zorvane3D
