/*
 * Poses an entity's skeleton from its animation states, blends each vertex with the resulting bone
 * matrices and grows one box around the results. posedVertexBounds computes the matrices once and
 * hands them, with the matching bone assignments, to mergePosed for the shared vertices and for
 * each submesh that has its own. The box goes along by reference, so separate vertex sets add to
 * the same bounds.
 */
#include "engine/models/SkinnedPositions.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreHardwareBuffer.h>
#include <OgreMesh.h>
#include <OgreSkeletonInstance.h>
#include <OgreSubMesh.h>

#include <vector>

namespace Zorvane3D {

namespace {

using Assignments = Ogre::Mesh::VertexBoneAssignmentList;

void mergePosed(const Ogre::VertexData* data, const Assignments& assignments, const std::vector<Ogre::Affine3>& bones,
                Ogre::AxisAlignedBox& box) {
  if (!data || !data->vertexDeclaration || data->vertexCount == 0) return;
  const Ogre::VertexElement* position = data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
  if (!position || position->getType() != Ogre::VET_FLOAT3) return;
  const Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(position->getSource());
  // A vertex range that runs past the buffer's end is skipped whole, so the loop stays within the
  // locked bytes.
  if (!buffer || data->vertexStart + data->vertexCount > buffer->getNumVertices()) return;
  Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
  const auto* bytes = static_cast<const unsigned char*>(lock.pData) + data->vertexStart * buffer->getVertexSize();
  for (std::size_t v = 0; v < data->vertexCount; ++v, bytes += buffer->getVertexSize()) {
    float* p = nullptr;
    position->baseVertexPointerToElement(const_cast<unsigned char*>(bytes), &p);
    const Ogre::Vector3 bind(p[0], p[1], p[2]);
    Ogre::Vector3 posed = Ogre::Vector3::ZERO;
    float weights = 0.0f;
    const auto range = assignments.equal_range(v);
    for (auto it = range.first; it != range.second; ++it) {
      // An assignment to a bone the skeleton lacks adds neither position nor weight.
      if (it->second.boneIndex >= bones.size()) continue;
      posed += it->second.weight * (bones[it->second.boneIndex] * bind);
      weights += it->second.weight;
    }
    // A vertex without weight counts at its bind position; merging the zero sum instead would
    // stretch the box to the origin.
    box.merge(weights > 0.0f ? posed : bind);
  }
}

}  // namespace

Ogre::AxisAlignedBox posedVertexBounds(Ogre::Entity& entity) {
  Ogre::AxisAlignedBox box;
  Ogre::SkeletonInstance* skeleton = entity.getSkeleton();
  const Ogre::MeshPtr& mesh = entity.getMesh();
  if (!skeleton || !mesh) return box;
  // This must precede _getBoneMatrices, which derives the matrices from the pose the bones have at
  // that moment.
  if (const Ogre::AnimationStateSet* states = entity.getAllAnimationStates()) skeleton->setAnimationState(*states);
  std::vector<Ogre::Affine3> bones(skeleton->getNumBones());
  skeleton->_getBoneMatrices(bones.data());
  bool sharedDone = false;
  for (unsigned i = 0; i < mesh->getNumSubMeshes(); ++i) {
    const Ogre::SubMesh* submesh = mesh->getSubMesh(i);
    if (submesh->useSharedVertices) {
      if (sharedDone) continue;
      sharedDone = true;
      mergePosed(mesh->sharedVertexData, mesh->getBoneAssignments(), bones, box);
    } else {
      mergePosed(submesh->vertexData, submesh->getBoneAssignments(), bones, box);
    }
  }
  return box;
}

}  // namespace Zorvane3D
