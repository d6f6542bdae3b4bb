#pragma once

#include <OgrePrerequisites.h>

#include <string>

namespace Zorvane3D {

// Flags that the engine records on shared meshes ("zrv_md5_flipped" and the
// like). OGRE 1.12 meshes carry no user bindings, so the marks live here,
// keyed by mesh. A mesh's marks go when it unloads (or is destroyed, which
// unloads it): a mesh read again from its file starts unmarked.
namespace MeshMarks {

void set(Ogre::Mesh& mesh, const std::string& key);
bool has(const Ogre::Mesh& mesh, const std::string& key);

}  // namespace MeshMarks

}  // namespace Zorvane3D
