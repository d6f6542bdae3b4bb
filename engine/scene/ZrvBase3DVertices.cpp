// Reading and editing the vertices of a scene object's own mesh in place:
// positions and normals, the script's queue of edits, bounds and smooth
// normals.
#include "engine/scene/ZrvBase3D.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/physics/MeshGeometry.h"
#include "engine/physics/VertexElements.h"
#include "engine/scene/SmoothNormals.h"
#include "utils/core/ZrvLog.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreSceneNode.h>
#include <OgreSubMesh.h>

#include <cmath>
#include <exception>
#include <limits>
#include <map>

namespace Zorvane3D {

namespace {

// Gives null for a missing mesh or a submesh index outside 0 to getNumSubMeshes() - 1, so the
// accessors below need no range check of their own for the submesh.
const Ogre::VertexData* vertexDataOf(const Ogre::MeshPtr& mesh, int submesh) {
  if (!mesh || submesh < 0 || submesh >= static_cast<int>(mesh->getNumSubMeshes())) return nullptr;
  return meshVertexData(*mesh, *mesh->getSubMesh(static_cast<unsigned short>(submesh)));
}

// The returned function holds the mesh by reference and must not outlive it; the callers here use
// it within a single readTrianglesByVertexData call.
SubMeshVertexSource ownVertexData(const Ogre::Mesh& mesh) {
  return [&mesh](const Ogre::SubMesh& sub, unsigned short) { return meshVertexData(mesh, sub); };
}

// Drops negative indices before the cast, since -1 would turn into a huge unsigned value. Indices
// past the end are passed on, because the vertex count is not known here.
std::vector<Float3Write> toWrites(const std::vector<ZrvBase3D::VertexWrite>& writes) {
  std::vector<Float3Write> out;
  out.reserve(writes.size());
  for (const ZrvBase3D::VertexWrite& write : writes) {
    if (write.vertexIndex >= 0) out.push_back({static_cast<std::size_t>(write.vertexIndex), write.position});
  }
  return out;
}

// Picking caches triangles per mesh name; they are stale once a position
// changes.
void evictPickingGeometry(Ogre::Mesh* mesh) {
  if (Zorvane3DEngine* engine = Zorvane3DEngine::getEngine()) engine->evictMeshGeometry(mesh);
}

}  // namespace

int ZrvBase3D::getSubmeshCount() const { return mesh ? static_cast<int>(mesh->getNumSubMeshes()) : 0; }

int ZrvBase3D::getVertexCount(int submesh) const {
  const Ogre::VertexData* data = vertexDataOf(mesh, submesh);
  return data ? static_cast<int>(data->vertexCount) : 0;
}

bool ZrvBase3D::getVertexLocalPosition(int submesh, int vertex, Ogre::Vector3& out) const {
  // The sign is tested first, so a negative index never reaches the cast to an unsigned type.
  return vertex >= 0 && readFloat3Element(vertexDataOf(mesh, submesh), Ogre::VES_POSITION,
                                          static_cast<std::size_t>(vertex), out);
}

bool ZrvBase3D::getVertexNormal(int submesh, int vertex, Ogre::Vector3& out) const {
  return vertex >= 0 &&
         readFloat3Element(vertexDataOf(mesh, submesh), Ogre::VES_NORMAL, static_cast<std::size_t>(vertex), out);
}

bool ZrvBase3D::getVertexWorldPosition(int submesh, int vertex, Ogre::Vector3& out) const {
  Ogre::Vector3 local;
  if (!getVertexLocalPosition(submesh, vertex, local)) return false;
  // The entity may hang on the pivot node below the object's node.
  const Ogre::SceneNode* at = entity && entity->getParentSceneNode() ? entity->getParentSceneNode() : node;
  // Scale, then turn, then move, with the derived values that already include every parent. An
  // object at (10, 20, 30) whose pivot is shifted by (10, 0, 0) puts a local point p at (20, 20,
  // 30) + p. Without any node the local position is returned as it is.
  out = at ? at->_getDerivedPosition() + at->_getDerivedOrientation() * (at->_getDerivedScale() * local) : local;
  return true;
}

bool ZrvBase3D::readSubmeshLocalPositions(int submesh, std::vector<Ogre::Vector3>& out) const {
  out.clear();
  // True only if at least one element was read. The list is emptied beforehand, so nothing from an
  // earlier call stays in it.
  return appendFloat3Elements(vertexDataOf(mesh, submesh), Ogre::VES_POSITION, out) && !out.empty();
}

bool ZrvBase3D::readSubmeshLocalNormals(int submesh, std::vector<Ogre::Vector3>& out) const {
  out.clear();
  return appendFloat3Elements(vertexDataOf(mesh, submesh), Ogre::VES_NORMAL, out) && !out.empty();
}

void ZrvBase3D::writeVertexPosition(int submesh, int vertex, float x, float y, float z) {
  writeVertexPositions(submesh, {VertexWrite{vertex, Ogre::Vector3(x, y, z)}});
}

// Drops the picking cache once for the whole batch, then writes the positions. Normals and the
// collider are left as they were; finalizeVertexEdits brings them up to date after a series of
// such writes.
void ZrvBase3D::writeVertexPositions(int submesh, const std::vector<VertexWrite>& writes) {
  if (writes.empty() || !mesh) return;
  evictPickingGeometry(mesh.get());
  writeFloat3Elements(vertexDataOf(mesh, submesh), Ogre::VES_POSITION, toWrites(writes));
}

// Only queues the edit; the mesh changes in updateCustomVertices. Indices that are too large are
// still queued, as only negative ones are refused here.
void ZrvBase3D::setCustomVertex(int submesh, int vertex, float x, float y, float z) {
  if (submesh < 0 || vertex < 0) return;
  customVertices.push_back({submesh, vertex, Ogre::Vector3(x, y, z)});
}

// Applies the queue in a fixed order: positions first, because bounds, normals and collider are
// all derived from them. The queue is emptied even when a step throws, so a failing edit is not
// tried again. Without an entity or a mesh the function returns early and the queue is kept.
void ZrvBase3D::updateCustomVertices() {
  if (!entity || !mesh || customVertices.empty()) return;
  try {
    applyCustomVertexPositions();
    recalculateMeshBounds();
    if (autoNormals != 0) generateSmoothNormals();
    rebuildCollision();
  } catch (const std::exception& error) {
    ZrvLog::message("Error in updateCustomVertices for '" + name + "': " + error.what());
  }
  customVertices.clear();
}

void ZrvBase3D::applyCustomVertexPositions() {
  if (!mesh) return;
  evictPickingGeometry(mesh.get());
  // Grouped by submesh, queue order kept within each.
  std::map<int, std::vector<VertexWrite>> bySubmesh;
  // Edits for submeshes 0, 1, 0 become two writes: one for submesh 0 with its two edits in order,
  // one for submesh 1.
  for (const CustomVertex& edit : customVertices) {
    bySubmesh[edit.submeshIndex].push_back({edit.vertexIndex, edit.position});
  }
  for (const auto& [submesh, writes] : bySubmesh) {
    writeFloat3Elements(vertexDataOf(mesh, submesh), Ogre::VES_POSITION, toWrites(writes));
  }
}

// Starts from an inverted box, so the first position replaces both corners. If no position is
// found, the old bounds stay, as the inverted box must not reach the mesh.
void ZrvBase3D::recalculateMeshBounds() {
  if (!mesh) return;
  const float big = std::numeric_limits<float>::max();
  Ogre::Vector3 low(big, big, big);
  Ogre::Vector3 high(-big, -big, -big);
  bool any = false;
  for (const VertexDataTriangles& group :
       readTrianglesByVertexData(*mesh, ownVertexData(*mesh), UnusableMeshData::Skip)) {
    for (const Ogre::Vector3& position : group.positions) {
      // A single NaN abandons the whole calculation and leaves the previous bounds in place.
      if (position.isNaN()) return;
      low.makeFloor(position);
      high.makeCeil(position);
      any = true;
    }
  }
  if (!any) return;
  // Only the bounds change: the node stays where it is.
  mesh->_setBounds(Ogre::AxisAlignedBox(low, high), true);
  // Half the box's diagonal: a box of 150 by 100 by 100 gives about 103.1. It comes after
  // _setBounds, which sets a radius of its own.
  mesh->_setBoundingSphereRadius((high - low).length() * 0.5f);
}

// Works on each block of vertex data rather than each submesh, so submeshes that share vertices
// contribute their triangles to the same normals.
void ZrvBase3D::generateSmoothNormals() {
  if (!entity || !mesh) return;
  try {
    for (const VertexDataTriangles& group :
         readTrianglesByVertexData(*mesh, ownVertexData(*mesh), UnusableMeshData::Skip)) {
      Float3ElementLocation normals;
      if (group.positions.empty() || locateFloat3Element(group.data, Ogre::VES_NORMAL, normals)) continue;
      const std::vector<Ogre::Vector3> smooth = computeSmoothNormals(group.positions, group.triangles);
      std::vector<Float3Write> writes(smooth.size());
      for (std::size_t v = 0; v < smooth.size(); ++v) {
        // The normals come back in vertex order, so each one's place in the list is also the index
        // it is written to.
        writes[v] = {v, smooth[v]};
      }
      writeFloat3Elements(group.data, Ogre::VES_NORMAL, writes);
    }
  } catch (const std::exception& error) {
    ZrvLog::message("Error generating smooth normals for '" + name + "': " + error.what());
  }
}

// Switching on recomputes the normals at once if there is an entity. Switching off only stores the
// value: normals already smoothed stay as they are.
void ZrvBase3D::setAutoNormals(int value) {
  autoNormals = value;
  if (value != 0 && entity) generateSmoothNormals();
}

void ZrvBase3D::finalizeVertexEdits() {
  try {
    if (entity && mesh && autoNormals != 0) generateSmoothNormals();
    rebuildCollision();
  } catch (const std::exception& error) {
    ZrvLog::message("Error in finalizeVertexEdits for '" + name + "': " + error.what());
  }
}

// Moves each block of vertex data once, even when several submeshes share it; going submesh by
// submesh would shift shared vertices repeatedly. A zero offset returns before the picking cache
// is dropped.
void ZrvBase3D::offsetMeshVertices(const Ogre::MeshPtr& target, const Ogre::Vector3& offset) {
  if (!target || offset == Ogre::Vector3::ZERO) return;
  evictPickingGeometry(target.get());
  for (const VertexDataTriangles& group :
       readTrianglesByVertexData(*target, ownVertexData(*target), UnusableMeshData::Skip)) {
    std::vector<Float3Write> writes(group.positions.size());
    for (std::size_t v = 0; v < group.positions.size(); ++v) {
      writes[v] = {v, group.positions[v] + offset};
    }
    writeFloat3Elements(group.data, Ogre::VES_POSITION, writes);
  }
  // The bounds are read back from the buffers, so this has to follow the writes. The false asks
  // for no padding around the box.
  target->_updateBoundsFromVertexBuffers(false);
}

}  // namespace Zorvane3D
