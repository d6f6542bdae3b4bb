#include "engine/models/importer/ModelFileReader.h"

#include "engine/models/importer/SceneConverter.h"
#include "utils/storage/SideFilePath.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <new>

namespace Zorvane3D {

namespace {

// Meshes are drawn as triangle lists with one index for all of a vertex's
// attributes; the other purposes read the file as it is.
unsigned flagsFor(ModelImportPurpose purpose) {
  if (purpose != ModelImportPurpose::Mesh) return 0;
  return aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_JoinIdenticalVertices | aiProcess_LimitBoneWeights |
         aiProcess_ValidateDataStructure | aiProcess_GenSmoothNormals | aiProcess_FlipUVs;
}

std::string lowerExtension(const std::string& name) {
  const auto dot = name.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

void readModelFile(ModelImportPurpose purpose, const std::string& name, const std::uint8_t* bytes, std::size_t size,
                   ImporterResourceIO::Companions companions, std::size_t pictureBudget,
                   const std::function<void()>& parsed, const std::function<void(ModelData)>& converted) {
  // The model itself is known by its file name, and its companions by
  // their paths beside it, as Assimp joins them to the model's folder.
  const auto path = SideFilePath::of(name);
  const std::string shown = path ? SideFilePath::fileName(*path) : name;
  Assimp::Importer importer;
  auto* io = new ImporterResourceIO(shown, bytes, size, std::move(companions));
  importer.SetIOHandler(io);
  const aiScene* scene = importer.ReadFile(shown, flagsFor(purpose));
  if (!scene) {
    const std::string error = importer.GetErrorString();
    // Assimp catches what its readers throw, a failed allocation included.
    if (error == std::bad_alloc().what()) throw std::bad_alloc();
    throw AssimpRefusal(error);
  }
  if (parsed) parsed();
  std::function<bool(const std::string&)> defined;
  if (lowerExtension(shown) == "obj") {
    defined = [io](const std::string& material) { return io->definedObjMaterials().count(material) != 0; };
  }
  converted(convertScene(*scene, purpose, name, pictureBudget, defined,
                         [io](const std::string& reference) { return io->sideFile(reference); }));
}

}  // namespace Zorvane3D
