#pragma once

#include <OgrePrerequisites.h>

#include <functional>
#include <string>

struct aiScene;

namespace Zorvane3D {

// Turns an imported scene into the OGRE mesh `mesh` (named after its file):
// - one submesh per mesh reference of a node, its vertices baked with the
//   node's whole transform (root included), named after the node with a
//   decimal suffix for repeats ("Wheel", "Wheel1"); point and line meshes
//   become point and line submeshes;
// - one material per imported material, named file + "#" + its name
//   (Assimp's own default material stands for "defaultMaterial");
// - when a bone weighs any vertex, a manual skeleton named file +
//   ".skeleton" with a bone for every node from such a bone up to the root,
//   at most 4 weights a vertex, and the scene's animations on it;
// - 32-bit indices for more than 65,535 vertices.
// The walk over the node tree is iterative.
// A material for which `defined` says false (one the file names but nowhere
// defines) stands for "defaultMaterial" too.
void buildMeshFromScene(const aiScene& scene, Ogre::Mesh& mesh,
                        const std::function<bool(const std::string&)>& defined = nullptr);

}  // namespace Zorvane3D
