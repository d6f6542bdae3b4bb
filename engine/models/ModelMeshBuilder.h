#pragma once

#include <OgrePrerequisites.h>

#include <string>

namespace Zorvane3D {

struct ModelData;

// Turns the records the importer read of a file into the OGRE mesh `mesh`
// (named after its file):
// - one submesh per part, its vertices as the importer placed them, named
//   after its node with a decimal suffix for repeats ("Wheel", "Wheel1");
//   point and line parts become point and line submeshes;
// - one material per material of the file, named file + "#" + its name,
//   or "defaultMaterial" for one that stands for it; it shows its picture,
//   inside the file or beside it, as a texture named file + "#" + the
//   picture's reference ("box.glb#*0", "crate.obj#maps/wood.png");
// - when the file has bones, a manual skeleton named file + ".skeleton",
//   at most 4 weights a vertex, and the file's animations on it;
// - 32-bit indices for more than 65,535 vertices.
// The records are checked already (ModelWire::decodeModelData).
void buildMesh(const ModelData& data, Ogre::Mesh& mesh);

// A loaded mesh `name` of `group` built from the records, as the codec
// builds one when OGRE loads a file: unloading it frees what it holds.
Ogre::MeshPtr loadMeshFromRecords(const ModelData& data, const std::string& name, const std::string& group);

}  // namespace Zorvane3D
