#pragma once

#include <OgreMesh.h>
#include <OgreVector.h>

#include <vector>

namespace Ogre {
class VertexData;
}  // namespace Ogre

namespace Zorvane3D {

class ZrvBase3D;

// The local vertex positions of the object under the vertex gizmo, per
// submesh, read out of the mesh's buffers once instead of on every pointer
// move. The gizmo passes on its own writes; another mesh (another object, or
// the same object's mesh rebuilt) is read afresh.
class VertexPositionCache {
 public:
  // The positions of the object's mesh by submesh index; a submesh without
  // readable positions has none. Empty without an entity.
  const std::vector<std::vector<Ogre::Vector3>>& of(const ZrvBase3D& object);
  // A vertex the gizmo wrote: every submesh that shares its vertex data sees
  // the new position.
  void written(int submesh, int vertex, const Ogre::Vector3& position);
  void clear();

 private:
  // Held so that a new mesh never takes its address while it is cached.
  Ogre::MeshPtr mesh;
  std::vector<const Ogre::VertexData*> vertexData;
  std::vector<std::vector<Ogre::Vector3>> positions;
};

}  // namespace Zorvane3D
