#pragma once

#include <OgreVector.h>

#include <cstdint>
#include <vector>

namespace Zorvane3D {

// The triangles of one mesh in the mesh's own space, kept so that exact ray
// tests of objects that use it only apply the object's current transform.
struct CachedMeshGeometry {
  std::vector<Ogre::Vector3> vertices;
  // Three indices into `vertices` per triangle.
  std::vector<std::uint32_t> indices;
};

}  // namespace Zorvane3D
