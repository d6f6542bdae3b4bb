#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zorvane3D {

// The files a model file names beside itself, read from its own text:
// an OBJ's material libraries, a material library's pictures, a glTF's
// buffers and pictures (in a .gltf's JSON or a .glb's JSON chunk). What a
// glTF carries inside itself (data URIs, buffer views of its binary chunk)
// names no file. Other formats name their pictures inside their materials,
// which only a model reader finds. Names come out as the file gives them
// (a glTF's URIs percent-decoded), in file order, each once; where they are
// looked for, and whether they may be, is the caller's business.
class ModelSideFileNames {
 public:
  ModelSideFileNames() = delete;

  // By the file's extension (any case, with or without the dot): "obj",
  // "mtl", "gltf" or "glb"; none for any other, and none for bytes that
  // are not what the extension says.
  static std::vector<std::string> namedBy(const std::vector<std::uint8_t>& bytes, const std::string& extension);
  // Whether files of this extension name files that name others in turn
  // (a material library).
  static bool namesFilesItself(const std::string& extension);
};

}  // namespace Zorvane3D
