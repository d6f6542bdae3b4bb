#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zorvane3D {

// Names the files that belong with an OBJ model: its material libraries and
// the textures those name. Names come out byte for byte; where they are
// looked for is the caller's business.
class ObjCompanions {
 public:
  ObjCompanions() = delete;

  // The "mtllib " values in file order, duplicates kept; empty unless the
  // extension is obj (any case, with or without the dot).
  static std::vector<std::string> extractCompanionFiles(const std::vector<std::uint8_t>& objBytes,
                                                        const std::string& extension);
  // Texture names as the library writes them, folders kept ("maps/wood.png"),
  // each once, sorted byte by byte.
  static std::vector<std::string> extractTexturesFromMtl(const std::vector<std::uint8_t>& mtlBytes);
};

}  // namespace Zorvane3D
