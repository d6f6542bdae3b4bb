#pragma once

#include "engine/models/ModelData.h"
#include "engine/models/importer/MaterialPictures.h"

#include <cstddef>
#include <functional>
#include <string>

struct aiScene;

namespace Zorvane3D {

// Turns what Assimp read into the plain records the engine builds from.
// For a mesh:
// - one part per mesh reference of a node, its vertices placed by the
//   node's whole transform (root included) and named after the node; a
//   vertex that lands on a number that is not finite sits at the origin;
// - the materials, Assimp's own default one standing for the engine's
//   "defaultMaterial", as does one for which `defined` says false (a
//   material the file names but nowhere defines), each with its diffuse
//   or base colour texture;
// - the pictures that drawn materials show, inside the file or beside it
//   (`sideFile`), decoded within `pictureBudget` bytes of pixels
//   (decodeMaterialPictures);
// - when a bone weighs any vertex, a bone for every node from such a bone
//   up to the root, and the file's animations;
// and, for the other purposes, the node tree, the first animation or the
// texture names. Keys and transforms that are not finite are left out or
// made the identity, so everything sent is finite. Walks are iterative.
// Throws std::runtime_error for a mesh of more parts than a mesh can hold.
ModelData convertScene(const aiScene& scene, ModelImportPurpose purpose, const std::string& fileName,
                       std::size_t pictureBudget, const std::function<bool(const std::string&)>& defined = nullptr,
                       const SideFileReader& sideFile = nullptr);

}  // namespace Zorvane3D
