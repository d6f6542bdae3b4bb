#pragma once

#include <assimp/IOSystem.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Zorvane3D {

// Assimp's file access inside the model importer: the model file itself
// comes from the bytes handed in, every other file it names (MTL
// libraries, glTF buffers, MD5 animations, pictures) from `companions`,
// which the importer answers by asking the engine. Nothing is read from
// the disk. A name is asked for by the path it names beside the model
// (SideFilePath: "buffers/scene.bin"; a path of another machine by its
// file name), each once.
class ImporterResourceIO : public Assimp::IOSystem {
 public:
  // The bytes of a companion by its path beside the model, or none when
  // refused.
  using Companions = std::function<std::optional<std::vector<std::uint8_t>>(const std::string&)>;

  ImporterResourceIO(std::string modelName, const std::uint8_t* bytes, std::size_t size, Companions companions);

  bool Exists(const char* file) const override;
  char getOsSeparator() const override { return '/'; }
  // Read modes only; null for a refused name.
  Assimp::IOStream* Open(const char* file, const char* mode) override;
  void Close(Assimp::IOStream* stream) override;
  bool ComparePaths(const char* one, const char* second) const override;

  // A file the model names, as the model names it; null when it is not
  // there.
  const std::vector<std::uint8_t>* sideFile(const std::string& reference) const;

  // The materials that the MTL files read so far define ("newmtl").
  // Assimp's OBJ reader invents a blank material for any other name a
  // model uses.
  const std::set<std::string>& definedObjMaterials() const { return objMaterials; }

 private:
  // The companion's bytes, asked for on first use.
  const std::vector<std::uint8_t>* companion(const std::string& name) const;
  void collectMaterialNames(const std::vector<std::uint8_t>& bytes) const;

  std::string modelName;
  const std::uint8_t* modelBytes;
  std::size_t modelSize;
  Companions companions;
  mutable std::map<std::string, std::optional<std::vector<std::uint8_t>>> asked;
  mutable std::set<std::string> objMaterials;
};

}  // namespace Zorvane3D
