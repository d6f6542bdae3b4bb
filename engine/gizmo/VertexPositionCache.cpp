/*
 * Holds the local vertex positions of one mesh at a time, so that repeated queries needn't read it
 * again. of refills the lists when the object shows another mesh, and written carries single edits
 * into them.
 */
#include "engine/gizmo/VertexPositionCache.h"

#include "engine/physics/MeshGeometry.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreEntity.h>
#include <OgreSubMesh.h>

namespace Zorvane3D {

const std::vector<std::vector<Ogre::Vector3>>& VertexPositionCache::of(const ZrvBase3D& object) {
  const Ogre::Entity* entity = object.getEntity();
  const Ogre::MeshPtr& shown = entity ? entity->getMesh() : Ogre::MeshPtr();
  // Compares the mesh pointer, not its contents, so edits inside the same mesh must be reported
  // through written.
  if (shown == mesh) return positions;
  clear();
  if (!shown) return positions;
  // Holding the mesh keeps it alive, and with it the vertex data that the raw pointers refer to.
  mesh = shown;
  const int submeshes = object.getSubmeshCount();
  positions.resize(static_cast<std::size_t>(submeshes));
  vertexData.resize(static_cast<std::size_t>(submeshes), nullptr);
  for (int i = 0; i < submeshes; ++i) {
    object.readSubmeshLocalPositions(i, positions[static_cast<std::size_t>(i)]);
    if (i < static_cast<int>(mesh->getNumSubMeshes())) {
      vertexData[static_cast<std::size_t>(i)] =
          meshVertexData(*mesh, *mesh->getSubMesh(static_cast<unsigned short>(i)));
    }
  }
  return positions;
}

void VertexPositionCache::written(int submesh, int vertex, const Ogre::Vector3& position) {
  if (submesh < 0 || submesh >= static_cast<int>(positions.size()) || vertex < 0) return;
  const Ogre::VertexData* data = vertexData[static_cast<std::size_t>(submesh)];
  for (std::size_t i = 0; i < positions.size(); ++i) {
    // Submeshes can share one block of vertex data, so an edit through one has to appear in the
    // lists of all that share it.
    const bool same = static_cast<int>(i) == submesh || (data && vertexData[i] == data);
    if (same && static_cast<std::size_t>(vertex) < positions[i].size()) positions[i][static_cast<std::size_t>(vertex)] = position;
  }
}

void VertexPositionCache::clear() {
  mesh.reset();
  vertexData.clear();
  positions.clear();
}

}  // namespace Zorvane3D
