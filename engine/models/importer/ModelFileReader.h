#pragma once

#include "engine/models/ModelData.h"
#include "engine/models/importer/ImporterResourceIO.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace Zorvane3D {

// Assimp read the file and refused it; what() is Assimp's message.
class AssimpRefusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the model file `name` from its bytes with Assimp, post-processed as
// the purpose needs, and hands what Assimp read, turned into plain records
// (convertScene), to `converted` before Assimp releases its scene: the
// importer sends it on first, since Assimp crashes releasing some damaged
// files. Companion files come from `companions` alone. `parsed` is called
// once Assimp has read the file, before the conversion; the pictures inside
// the file take at most `pictureBudget` bytes of decoded pixels.
void readModelFile(ModelImportPurpose purpose, const std::string& name, const std::uint8_t* bytes, std::size_t size,
                   ImporterResourceIO::Companions companions, std::size_t pictureBudget,
                   const std::function<void()>& parsed, const std::function<void(ModelData)>& converted);

}  // namespace Zorvane3D
