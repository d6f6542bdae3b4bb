/*
 * Builds small OGRE meshes from vertex and index lists held in memory. Plain and skinned meshes
 * share buildMesh, which fills the buffers and sets the bounds; the skinned path then adds a
 * skeleton and bone weights, and both load the mesh last. A box is a plain mesh whose one submesh
 * owns its eight corners. The OGRE managers for meshes, hardware buffers and, for skinned meshes,
 * skeletons must exist before a call.
 */
#include "engine/core/PickingTestMeshes.h"

#include <OgreHardwareBufferManager.h>
#include <OgreMeshManager.h>
#include <OgreSkeleton.h>
#include <OgreSkeletonManager.h>
#include <OgreSubMesh.h>
#include <OgreVertexBoneAssignment.h>

namespace Zorvane3D::Testing {

namespace {

// The mesh or submesh that receives the returned data owns it and deletes it. Callers pass a
// non-empty list, so the buffer has a size above zero.
Ogre::VertexData* makeVertexData(const std::vector<Ogre::Vector3>& vertices) {
  auto* data = new Ogre::VertexData();
  data->vertexCount = vertices.size();
  data->vertexDeclaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
  data->vertexDeclaration->addElement(0, 3 * sizeof(float), Ogre::VET_FLOAT3, Ogre::VES_NORMAL);
  // Six floats per vertex match the two elements declared above: position at byte 0, normal at
  // byte 12, stride 24. The last argument asks for a shadow copy in system memory, so the CPU can
  // read back a write-only buffer.
  auto buffer = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
      6 * sizeof(float), vertices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
  std::vector<float> floats;
  for (const Ogre::Vector3& v : vertices) {
    // The normal points from the origin through the vertex, so (3, 0, 4) gets (0.6, 0, 0.8). A
    // vertex at the origin has no direction and takes the Y axis instead.
    const Ogre::Vector3 normal = v.isZeroLength() ? Ogre::Vector3::UNIT_Y : v.normalisedCopy();
    floats.insert(floats.end(), {v.x, v.y, v.z, normal.x, normal.y, normal.z});
  }
  buffer->writeData(0, buffer->getSizeInBytes(), floats.data(), true);
  data->vertexBufferBinding->setBinding(0, buffer);
  return data;
}

void fillIndices(Ogre::IndexData& data, const std::vector<std::uint32_t>& indices, bool use32Bit) {
  data.indexCount = indices.size();
  data.indexStart = 0;
  // Without indices the count stays 0 and no buffer is made, as a buffer of zero size cannot be
  // used.
  if (indices.empty()) return;
  auto& manager = Ogre::HardwareBufferManager::getSingleton();
  if (use32Bit) {
    data.indexBuffer = manager.createIndexBuffer(Ogre::HardwareIndexBuffer::IT_32BIT, indices.size(),
                                                 Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    data.indexBuffer->writeData(0, data.indexBuffer->getSizeInBytes(), indices.data(), true);
  } else {
    // Each index is cut to 16 bits, so 65536 would become 0. Meshes with higher indices than 65535
    // must ask for 32-bit ones.
    const std::vector<std::uint16_t> narrow(indices.begin(), indices.end());
    data.indexBuffer = manager.createIndexBuffer(Ogre::HardwareIndexBuffer::IT_16BIT, indices.size(),
                                                 Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    data.indexBuffer->writeData(0, data.indexBuffer->getSizeInBytes(), narrow.data(), true);
  }
}

Ogre::MeshPtr buildMesh(const std::string& name, const std::vector<Ogre::Vector3>& sharedVertices,
                        const std::vector<TestSubMesh>& subMeshes) {
  Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, Ogre::RGN_DEFAULT);
  Ogre::AxisAlignedBox bounds;
  if (!sharedVertices.empty()) {
    mesh->sharedVertexData = makeVertexData(sharedVertices);
    for (const Ogre::Vector3& v : sharedVertices) bounds.merge(v);
  }
  for (const TestSubMesh& spec : subMeshes) {
    Ogre::SubMesh* sub = mesh->createSubMesh();
    // A submesh without vertices of its own indexes into the shared list, which must then not be
    // empty.
    sub->useSharedVertices = spec.vertices.empty();
    if (!sub->useSharedVertices) {
      sub->vertexData = makeVertexData(spec.vertices);
      for (const Ogre::Vector3& v : spec.vertices) bounds.merge(v);
    }
    fillIndices(*sub->indexData, spec.indices, spec.use32BitIndices);
  }
  // False turns off OGRE's padding, which keeps the box exact.
  mesh->_setBounds(bounds, false);
  mesh->_setBoundingSphereRadius(bounds.isNull() ? 0 : bounds.getHalfSize().length());
  return mesh;
}

}  // namespace

Ogre::MeshPtr makeTestMesh(const std::string& name, const std::vector<Ogre::Vector3>& sharedVertices,
                           const std::vector<TestSubMesh>& subMeshes) {
  Ogre::MeshPtr mesh = buildMesh(name, sharedVertices, subMeshes);
  mesh->load();
  return mesh;
}

Ogre::MeshPtr makeTestBox(const std::string& name, const Ogre::Vector3& halfExtents, bool use32BitIndices) {
  return makeTestMesh(name, {}, {{testBoxCorners(halfExtents), testBoxTriangles(), use32BitIndices}});
}

Ogre::MeshPtr makeSkinnedTestMesh(const std::string& name, const std::vector<Ogre::Vector3>& sharedVertices,
                                  const std::vector<TestSubMesh>& subMeshes) {
  Ogre::MeshPtr mesh = buildMesh(name, sharedVertices, subMeshes);
  // True marks the skeleton as manual, since its bone is made here and not read from a file. Its
  // name derives from the mesh's, so mesh names must be unique.
  Ogre::SkeletonPtr skeleton =
      Ogre::SkeletonManager::getSingleton().create(name + ".skeleton", Ogre::RGN_DEFAULT, true);
  skeleton->createBone("root");
  // Stores the bone's present transform as the rest pose, so the bone has to exist first.
  skeleton->setBindingPose();
  mesh->_notifySkeleton(skeleton);
  // Weights for shared vertices belong to the mesh, those for a submesh's own vertices to that
  // submesh. Bone 0 is "root", and a weight of 1 makes each vertex follow it fully.
  for (std::size_t i = 0; i < sharedVertices.size(); ++i) {
    Ogre::VertexBoneAssignment assignment;
    assignment.vertexIndex = static_cast<unsigned int>(i);
    assignment.boneIndex = 0;
    assignment.weight = 1.0f;
    mesh->addBoneAssignment(assignment);
  }
  for (unsigned short s = 0; s < mesh->getNumSubMeshes(); ++s) {
    Ogre::SubMesh* sub = mesh->getSubMesh(s);
    // These submeshes have no vertex data to walk, and the mesh's assignments already cover their
    // vertices.
    if (sub->useSharedVertices) continue;
    for (std::size_t i = 0; i < sub->vertexData->vertexCount; ++i) {
      Ogre::VertexBoneAssignment assignment;
      assignment.vertexIndex = static_cast<unsigned int>(i);
      assignment.boneIndex = 0;
      assignment.weight = 1.0f;
      sub->addBoneAssignment(assignment);
    }
  }
  // Turns the mesh's assignments into blend data, so it must follow the loop that adds them.
  mesh->_compileBoneAssignments();
  mesh->load();
  return mesh;
}

// Corners 0 to 3 go round the face at -z, and 4 to 7 repeat that order at +z, so corner i + 4 lies
// opposite corner i. testBoxTriangles relies on this numbering.
std::vector<Ogre::Vector3> testBoxCorners(const Ogre::Vector3& h) {
  return {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
          {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
}

// Two triangles per face, in the order -z, +z, -y, +y, -x, +x, wound counter-clockwise seen from
// outside. For 0, 2, 1 the edges (2, 2, 0) and (2, 0, 0) of a unit half-extent box have the cross
// product (0, 0, -4), which points out at -z.
std::vector<std::uint32_t> testBoxTriangles() {
  return {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
}

}  // namespace Zorvane3D::Testing
