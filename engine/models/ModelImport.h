#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct aiScene;
namespace Assimp {
class Importer;
}

namespace Zorvane3D {

class ModelResourceIO;

// A scene Assimp read, released with the importer that owns it.
class ImportedModel {
 public:
  ImportedModel();
  ~ImportedModel();
  ImportedModel(ImportedModel&&) noexcept;
  ImportedModel& operator=(ImportedModel&&) noexcept;

  // Null when the import failed; error() then says why.
  const aiScene* scene() const;
  std::string error() const;
  // The file access the import used (companions served and refused).
  const ModelResourceIO* io() const { return resourceIO; }
  explicit operator bool() const { return scene() != nullptr; }

 private:
  friend ImportedModel importModelBytes(const std::string&, const std::string&, std::vector<std::uint8_t>,
                                        unsigned);
  std::unique_ptr<Assimp::Importer> importer;
  const ModelResourceIO* resourceIO = nullptr;
};

// Imports the bytes of the model file `name` (a resource of `group`), with
// Assimp's post-processing `flags`. Companion files come from the group
// alone (ModelResourceIO).
ImportedModel importModelBytes(const std::string& name, const std::string& group, std::vector<std::uint8_t> bytes,
                               unsigned flags);

// The post-processing of model files turned into meshes.
unsigned meshImportFlags();

}  // namespace Zorvane3D
