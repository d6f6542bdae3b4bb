#pragma once

#include <assimp/IOSystem.hpp>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Zorvane3D {

// Assimp's file access for model files, limited to one OGRE resource group:
// the companion files a model names (MTL, glTF buffers, textures, MD5
// animations) are opened as resources of that group, never from the disk.
// Names are cleaned by companionResourceName; the model file itself can be
// handed in as bytes already read.
class ModelResourceIO : public Assimp::IOSystem {
 public:
  explicit ModelResourceIO(std::string group);

  // Serves `name` from `bytes` instead of the group.
  void provide(std::string name, std::vector<std::uint8_t> bytes);

  bool Exists(const char* file) const override;
  char getOsSeparator() const override { return '/'; }
  // Read modes only; null for a refused name or one the group lacks.
  Assimp::IOStream* Open(const char* file, const char* mode) override;
  void Close(Assimp::IOStream* stream) override;
  bool ComparePaths(const char* one, const char* second) const override;

  // The materials that the MTL files served so far define ("newmtl").
  // Assimp's OBJ reader invents a blank material for any other name a
  // model uses.
  const std::set<std::string>& definedObjMaterials() const { return objMaterials; }

 private:
  std::optional<std::string> resolve(const char* file) const;
  void collectMaterialNames(const std::uint8_t* bytes, std::size_t size);

  std::string group;
  std::string providedName;
  std::vector<std::uint8_t> providedBytes;
  std::set<std::string> objMaterials;
};

// The resource name a model's reference to another file stands for: empty
// for an absolute name (a leading slash or backslash, or a drive letter) and
// for one with a ".." part; a name with folders becomes its bare name.
std::optional<std::string> companionResourceName(const std::string& reference);

}  // namespace Zorvane3D
