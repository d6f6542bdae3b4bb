#pragma once

#include <OgreVector.h>

#include <cstdint>
#include <vector>

namespace Ogre {
class Mesh;
}

namespace Zorvane3D::Bullet {

// The vertex positions and triangles of a mesh, scaled per axis, as the
// polygon colliders need them. Shared vertex data appears once however many
// submeshes use it. Mesh data comes from asset files: anything the reader
// cannot trust (positions other than three finite floats, ranges beyond a buffer,
// indices beyond the vertex data) is refused with std::runtime_error.
struct MeshGeometry {
  std::vector<Ogre::Vector3> vertices;
  // Three indices into `vertices` per triangle; strips and fans are turned
  // into lists, points and lines add none.
  std::vector<std::uint32_t> triangles;

  static MeshGeometry read(const Ogre::Mesh& mesh, const Ogre::Vector3& scale);
};

}  // namespace Zorvane3D::Bullet
