// Handedness: the X mirror of models while the engine mirrors its view in
// Z, and the X mirror of MD5 meshes authored Y-up (bones for every entity, the
// shared geometry once per mesh).
#include "engine/models/MeshMarks.h"
#include "engine/models/ZrvModelBase.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/physics/VertexElements.h"
#include "utils/storage/FileManager.h"

#include <OgreBone.h>
#include <OgreEntity.h>
#include <OgreHardwareBuffer.h>
#include <OgreMesh.h>
#include <OgreSceneNode.h>
#include <OgreSkeletonInstance.h>
#include <OgreSubMesh.h>

#include <cmath>
#include <set>
#include <vector>

namespace Zorvane3D {

namespace {

bool startsWithAngle(const std::string& name) { return !name.empty() && name.front() == '<'; }

// Negates the first float of `semantic` in every vertex.
void negateFirstComponent(const Ogre::VertexData& data, Ogre::VertexElementSemantic semantic) {
  std::vector<Ogre::Vector3> values;
  if (!appendFloat3Elements(&data, semantic, values)) return;
  std::vector<Float3Write> mirrored;
  mirrored.reserve(values.size());
  for (std::size_t v = 0; v < values.size(); ++v) mirrored.push_back({v, {-values[v].x, values[v].y, values[v].z}});
  writeFloat3Elements(&data, semantic, mirrored);
}

template <class Index>
void swapLastTwoCorners(void* indices, std::size_t start, std::size_t count) {
  auto* first = static_cast<Index*>(indices) + start;
  for (std::size_t t = 0; t < count / 3; ++t) std::swap(first[t * 3 + 1], first[t * 3 + 2]);
}

}  // namespace

bool ZrvModelBase::isMd5RootBone(const Ogre::Bone* bone) {
  for (const Ogre::Node* parent = bone ? bone->getParent() : nullptr; parent; parent = parent->getParent()) {
    if (!startsWithAngle(parent->getName())) return false;
  }
  return true;
}

bool ZrvModelBase::isMd5YupConvention() const {
  if (!entity || !entity->getSkeleton()) return false;
  Ogre::SkeletonInstance* skeleton = entity->getSkeleton();
  for (unsigned short handle = 0; handle < skeleton->getNumBones(); ++handle) {
    Ogre::Bone* bone = skeleton->getBone(handle);
    if (!bone || startsWithAngle(bone->getName()) || !isMd5RootBone(bone)) continue;
    return std::abs(bone->_getDerivedOrientation().x) > 0.5f;
  }
  return false;
}

void ZrvModelBase::applyAwayHandednessMirror() {
  if (!engine || !engine->getEnableZAxisFlip()) return;
  const std::string extension = FileManager::getFileExtension(fileName);
  const bool exempt = extension == "awd" || (extension == "md5mesh" && isMd5YupConvention());
  if (exempt) {
    // A mirror left by the previous file would show this one mirrored.
    if (axisNode) axisNode->setScale(1, 1, 1);
    return;
  }
  // Mirrored across the plane that holds the file's front (+Z) and up: with
  // the view's Z mirror the model shows as the file draws it, turned half
  // round, so its front is the way it walks (+Z of the node). A Z mirror
  // would show it the right way round but walking backwards.
  ensureAxisNode()->setScale(-1, 1, 1);
}

void ZrvModelBase::applyMd5HandednessFix() {
  if (FileManager::getFileExtension(fileName) != "md5mesh" || !entity || !entity->getSkeleton()) return;
  if (!isMd5YupConvention()) return;
  flipMd5BoneBindPose();
  flipMd5MeshGeometryOnce(mesh);
}

void ZrvModelBase::flipMd5BoneBindPose() {
  if (!entity || !entity->getSkeleton()) return;
  Ogre::SkeletonInstance* skeleton = entity->getSkeleton();
  for (unsigned short handle = 0; handle < skeleton->getNumBones(); ++handle) {
    Ogre::Bone* bone = skeleton->getBone(handle);
    if (!bone) continue;
    const Ogre::Vector3 position = bone->getPosition();
    const Ogre::Quaternion orientation = bone->getOrientation();
    bone->setPosition(-position.x, position.y, position.z);
    bone->setOrientation(orientation.w, orientation.x, -orientation.y, -orientation.z);
  }
  skeleton->setBindingPose();
}

void ZrvModelBase::flipMd5MeshGeometryOnce(const Ogre::MeshPtr& target) {
  if (!target || MeshMarks::has(*target, md5FlippedKey)) return;
  MeshMarks::set(*target, md5FlippedKey);
  flipMd5VerticesXAxis(target);
  reverseMd5TriangleWinding(target);
}

void ZrvModelBase::flipMd5VerticesXAxis(const Ogre::MeshPtr& target) {
  std::set<Ogre::VertexData*> done;
  auto flip = [&done](Ogre::VertexData* data) {
    if (!data || !data->vertexDeclaration || !done.insert(data).second) return;
    negateFirstComponent(*data, Ogre::VES_POSITION);
    negateFirstComponent(*data, Ogre::VES_NORMAL);
  };
  flip(target->sharedVertexData);
  for (unsigned i = 0; i < target->getNumSubMeshes(); ++i) {
    const Ogre::SubMesh* submesh = target->getSubMesh(i);
    if (!submesh->useSharedVertices) flip(submesh->vertexData);
  }
}

void ZrvModelBase::reverseMd5TriangleWinding(const Ogre::MeshPtr& target) {
  for (unsigned i = 0; i < target->getNumSubMeshes(); ++i) {
    Ogre::IndexData* indices = target->getSubMesh(i)->indexData;
    if (!indices || !indices->indexBuffer || indices->indexCount <= 2) continue;
    Ogre::HardwareBufferLockGuard lock(indices->indexBuffer, Ogre::HardwareBuffer::HBL_NORMAL);
    if (indices->indexBuffer->getType() == Ogre::HardwareIndexBuffer::IT_32BIT) {
      swapLastTwoCorners<std::uint32_t>(lock.pData, indices->indexStart, indices->indexCount);
    } else {
      swapLastTwoCorners<std::uint16_t>(lock.pData, indices->indexStart, indices->indexCount);
    }
  }
}

}  // namespace Zorvane3D
