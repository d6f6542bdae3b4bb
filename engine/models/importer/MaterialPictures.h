#pragma once

#include "engine/models/ModelData.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

struct aiScene;

namespace Zorvane3D {

// A file the model names, by its reference as the model writes it; null
// when it is not there.
using SideFileReader = std::function<const std::vector<std::uint8_t>*(const std::string& reference)>;

// The pictures that a model file's materials show, decoded to RGBA here in
// the importer, whose limits bound the work: those inside the file
// (Assimp's embedded textures) and those it names beside itself, which
// `sideFile` serves (none are looked for without it).
//
// A material's diffuse texture (glTF's base colour) is an embedded picture
// by Assimp's rule: "*N" is the file's picture N; any other name is the
// first picture whose file name has the same short name (after the last
// "/", or else the last backslash). Any other name is a picture file
// beside the model. Each picture is decoded once, in the order the
// materials first show it, and only for the materials in `shown` (the ones
// a part draws with).
//
// A picture costs only itself: one that is not there, is not a picture
// stb_image reads, is cut short, is larger than kModelPictureMaxSide a side
// or kModelPictureMaxPixels, or would take the file's decoded pixels past
// `budget` bytes, is kept with the reason it was skipped and no pixels.
// A number past the file's pictures ("*7" of two) is skipped the same way.
// Sets each material's diffusePicture; returns the pictures.
std::vector<ModelPicture> decodeMaterialPictures(const aiScene& scene, std::vector<ModelMaterial>& materials,
                                                 const std::set<std::uint32_t>& shown, std::size_t budget,
                                                 const SideFileReader& sideFile = nullptr);

}  // namespace Zorvane3D
