#include "engine/models/ModelMeshBuilder.h"

#include "engine/models/ModelResourceIO.h"

#include <OgreAnimation.h>
#include <OgreAnimationTrack.h>
#include <OgreBone.h>
#include <OgreException.h>
#include <OgreHardwareBufferManager.h>
#include <OgreKeyFrame.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreSkeleton.h>
#include <OgreSkeletonManager.h>
#include <OgreStringConverter.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Zorvane3D {

namespace {

constexpr double kDefaultTicksPerSecond = 24.0;
constexpr std::size_t kLargestSixteenBitVertexCount = 65535;
// Parts are numbered with 16 bits.
constexpr unsigned kMostParts = 65535;

struct NodeEntry {
  const aiNode* node;
  int parent;
  aiMatrix4x4 global;
};

// Pre-order, parents before their children, without recursion.
std::vector<NodeEntry> flattenNodes(const aiScene& scene) {
  std::vector<NodeEntry> entries;
  if (!scene.mRootNode) return entries;
  std::vector<std::pair<const aiNode*, int>> pending{{scene.mRootNode, -1}};
  while (!pending.empty()) {
    const auto [node, parent] = pending.back();
    pending.pop_back();
    const aiMatrix4x4 global =
        parent < 0 ? node->mTransformation : entries[static_cast<std::size_t>(parent)].global * node->mTransformation;
    entries.push_back({node, parent, global});
    const int self = static_cast<int>(entries.size() - 1);
    for (unsigned i = node->mNumChildren; i-- > 0;) {
      if (node->mChildren[i]) pending.emplace_back(node->mChildren[i], self);
    }
  }
  return entries;
}

Ogre::Vector3 toOgre(const aiVector3D& v) { return {v.x, v.y, v.z}; }

bool finite(const aiMatrix4x4& m) {
  for (unsigned r = 0; r < 4; ++r) {
    for (unsigned c = 0; c < 4; ++c) {
      if (!std::isfinite(m[r][c])) return false;
    }
  }
  return true;
}

// Normals follow the inverse transpose; a singular transform keeps its own.
aiMatrix4x4 normalMatrixOf(const aiMatrix4x4& global) {
  aiMatrix4x4 normal = global;
  normal.Inverse().Transpose();
  return finite(normal) ? normal : global;
}

aiVector3D turn(const aiMatrix4x4& m, const aiVector3D& v) {
  return {m.a1 * v.x + m.a2 * v.y + m.a3 * v.z, m.b1 * v.x + m.b2 * v.y + m.b3 * v.z,
          m.c1 * v.x + m.c2 * v.y + m.c3 * v.z};
}

// The name itself, then the name with 1, 2, ... after it. Each name
// remembers its last suffix: a file repeating one name costs no more than
// one of different names.
class UniqueNames {
 public:
  std::string take(const std::string& base) {
    std::string candidate = base;
    unsigned& suffix = nextSuffix[base];
    while (used.count(candidate) != 0) candidate = base + std::to_string(++suffix);
    used.insert(candidate);
    return candidate;
  }

 private:
  std::set<std::string> used;
  std::map<std::string, unsigned> nextSuffix;
};

std::vector<std::string> buildMaterials(const aiScene& scene, const Ogre::Mesh& mesh,
                                        const std::function<bool(const std::string&)>& defined) {
  std::vector<std::string> names(scene.mNumMaterials, "defaultMaterial");
  auto& materials = Ogre::MaterialManager::getSingleton();
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  for (unsigned i = 0; i < scene.mNumMaterials; ++i) {
    const aiMaterial* source = scene.mMaterials[i];
    if (!source) continue;
    const std::string name = source->GetName().C_Str();
    if (name == AI_DEFAULT_MATERIAL_NAME || (defined && !defined(name))) continue;
    names[i] = mesh.getName() + "#" + name;
    auto [resource, created] = materials.createOrRetrieve(names[i], mesh.getGroup());
    if (!created) continue;
    auto material = Ogre::static_pointer_cast<Ogre::Material>(resource);
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    aiColor4D diffuse(1, 1, 1, 1);
    source->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
    float opacity = 1.0f;
    source->Get(AI_MATKEY_OPACITY, opacity);
    const Ogre::ColourValue colour(diffuse.r, diffuse.g, diffuse.b, std::clamp(diffuse.a * opacity, 0.0f, 1.0f));
    pass->setDiffuse(colour);
    pass->setAmbient(colour.r, colour.g, colour.b);
    if (colour.a < 1.0f) {
      pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
      pass->setDepthWriteEnabled(false);
    }
    aiString texturePath;
    if (source->GetTexture(aiTextureType_DIFFUSE, 0, &texturePath) != AI_SUCCESS) continue;
    // A texture the group does not hold leaves the colour alone; there is
    // no texture manager without a render system.
    // The asset loader stores downloaded textures under lower-case names.
    auto texture = companionResourceName(texturePath.C_Str());
    if (!texture || !Ogre::TextureManager::getSingletonPtr()) continue;
    if (!groups.resourceExists(mesh.getGroup(), *texture)) Ogre::StringUtil::toLowerCase(*texture);
    if (groups.resourceExists(mesh.getGroup(), *texture)) pass->createTextureUnitState(*texture);
  }
  return names;
}

// Bones never change after the import made them: nothing to read again.
class ImportedSkeletonLoader : public Ogre::ManualResourceLoader {
 public:
  void loadResource(Ogre::Resource*) override {}
};

ImportedSkeletonLoader& skeletonLoader() {
  static ImportedSkeletonLoader loader;
  return loader;
}

bool finite(const aiVector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finite(const aiQuaternion& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// A part of the transform that is not finite stays as the bone has it (OGRE
// refuses NaN on nodes).
void setLocalTransform(Ogre::Bone& bone, const aiMatrix4x4& transform) {
  aiVector3D scale, position;
  aiQuaternion rotation;
  transform.Decompose(scale, rotation, position);
  if (finite(position)) bone.setPosition(toOgre(position));
  if (finite(rotation)) bone.setOrientation(Ogre::Quaternion(rotation.w, rotation.x, rotation.y, rotation.z));
  if (finite(scale)) bone.setScale(toOgre(scale));
}

template <class Key>
double seconds(const Key& key, double ticksPerSecond) {
  return key.mTime / ticksPerSecond;
}

aiVector3D blend(const aiVector3D& from, const aiVector3D& to, float f) { return from + (to - from) * f; }

aiQuaternion blend(const aiQuaternion& from, const aiQuaternion& to, float f) {
  aiQuaternion out;
  aiQuaternion::Interpolate(out, from, to, f);
  return out;
}

// A channel's values at ascending times, linear between keys and held
// outside them. The cursor only moves forward: a track costs time in
// proportion to its keys and times, however many there are.
template <class Key, class Value>
class ChannelSampler {
 public:
  ChannelSampler(const Key* keys, unsigned count, double ticksPerSecond, const Value& fallback)
      : keys(keys), count(keys ? count : 0), tps(ticksPerSecond), fallback(fallback) {}

  Value at(double time) {
    if (count == 0) return fallback;
    while (next < count && seconds(keys[next], tps) < time) ++next;
    if (next == 0) return keys[0].mValue;
    if (next == count) return keys[count - 1].mValue;
    const double start = seconds(keys[next - 1], tps);
    const double span = seconds(keys[next], tps) - start;
    const float f = span > 0 ? static_cast<float>((time - start) / span) : 1.0f;
    return blend(keys[next - 1].mValue, keys[next].mValue, f);
  }

 private:
  const Key* keys;
  unsigned count;
  double tps;
  Value fallback;
  unsigned next = 0;
};

void buildTrack(Ogre::Animation& animation, const aiNodeAnim& channel, Ogre::Bone& bone, double tps) {
  std::set<double> times;
  for (unsigned i = 0; i < channel.mNumPositionKeys; ++i) times.insert(seconds(channel.mPositionKeys[i], tps));
  for (unsigned i = 0; i < channel.mNumRotationKeys; ++i) times.insert(seconds(channel.mRotationKeys[i], tps));
  for (unsigned i = 0; i < channel.mNumScalingKeys; ++i) times.insert(seconds(channel.mScalingKeys[i], tps));
  const Ogre::Vector3 bindPosition = bone.getInitialPosition();
  const Ogre::Quaternion bindInverse = bone.getInitialOrientation().Inverse();
  const Ogre::Vector3 bindScale = bone.getInitialScale();
  const aiVector3D restPosition(bindPosition.x, bindPosition.y, bindPosition.z);
  const Ogre::Quaternion& rest = bone.getInitialOrientation();
  const aiQuaternion restRotation(rest.w, rest.x, rest.y, rest.z);
  const aiVector3D restScale(bindScale.x, bindScale.y, bindScale.z);
  Ogre::NodeAnimationTrack* track = animation.createNodeTrack(bone.getHandle(), &bone);
  ChannelSampler<aiVectorKey, aiVector3D> positions(channel.mPositionKeys, channel.mNumPositionKeys, tps,
                                                    restPosition);
  ChannelSampler<aiQuatKey, aiQuaternion> rotations(channel.mRotationKeys, channel.mNumRotationKeys, tps,
                                                    restRotation);
  ChannelSampler<aiVectorKey, aiVector3D> scales(channel.mScalingKeys, channel.mNumScalingKeys, tps, restScale);
  for (const double time : times) {
    if (!std::isfinite(time) || time < 0) continue;
    const aiVector3D position = positions.at(time);
    const aiQuaternion rotation = rotations.at(time);
    const aiVector3D scale = scales.at(time);
    if (!finite(position) || !finite(rotation) || !finite(scale)) continue;
    auto* key = track->createNodeKeyFrame(static_cast<Ogre::Real>(time));
    // OGRE's keys move a bone from its binding pose.
    key->setTranslate(toOgre(position) - bindPosition);
    key->setRotation(bindInverse * Ogre::Quaternion(rotation.w, rotation.x, rotation.y, rotation.z));
    auto ratio = [](float value, float bind) { return bind != 0.0f ? value / bind : value; };
    key->setScale({ratio(scale.x, bindScale.x), ratio(scale.y, bindScale.y), ratio(scale.z, bindScale.z)});
  }
}

void buildAnimations(const aiScene& scene, Ogre::Skeleton& skeleton) {
  UniqueNames names;
  for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
    const aiAnimation* source = scene.mAnimations[a];
    if (!source) continue;
    const double tps = source->mTicksPerSecond != 0 ? source->mTicksPerSecond : kDefaultTicksPerSecond;
    const double length = source->mDuration / tps;
    if (!std::isfinite(length) || length <= 0) continue;
    const std::string name =
        names.take(source->mName.length ? source->mName.C_Str() : "Animation" + std::to_string(a));
    Ogre::Animation* animation = skeleton.createAnimation(name, static_cast<Ogre::Real>(length));
    animation->setInterpolationMode(Ogre::Animation::IM_LINEAR);
    std::set<unsigned short> tracked;
    for (unsigned c = 0; c < source->mNumChannels; ++c) {
      const aiNodeAnim* channel = source->mChannels[c];
      if (!channel || !skeleton.hasBone(channel->mNodeName.C_Str())) continue;
      Ogre::Bone* bone = skeleton.getBone(channel->mNodeName.C_Str());
      if (!tracked.insert(bone->getHandle()).second) continue;
      buildTrack(*animation, *channel, *bone, tps);
    }
  }
}

// The skeleton of the file, or null when no bone weighs a vertex. One left
// by an earlier load is made again unless a skeleton instance still uses it.
Ogre::SkeletonPtr buildSkeleton(const aiScene& scene, const std::vector<NodeEntry>& entries, const Ogre::Mesh& mesh) {
  std::set<std::string> weighted;
  for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
    const aiMesh* source = scene.mMeshes[m];
    if (!source) continue;
    for (unsigned b = 0; b < source->mNumBones; ++b) {
      if (source->mBones[b] && source->mBones[b]->mNumWeights > 0) weighted.insert(source->mBones[b]->mName.C_Str());
    }
  }
  if (weighted.empty()) return {};
  std::vector<bool> isBone(entries.size(), false);
  std::set<std::string> seen;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string name = entries[i].node->mName.C_Str();
    if (!weighted.count(name) || !seen.insert(name).second) continue;
    for (int at = static_cast<int>(i); at >= 0 && !isBone[static_cast<std::size_t>(at)];
         at = entries[static_cast<std::size_t>(at)].parent) {
      isBone[static_cast<std::size_t>(at)] = true;
    }
  }
  auto& skeletons = Ogre::SkeletonManager::getSingleton();
  const std::string name = mesh.getName() + ".skeleton";
  if (auto existing = skeletons.getByName(name, mesh.getGroup())) {
    if (existing.use_count() > Ogre::ResourceGroupManager::RESOURCE_SYSTEM_NUM_REFERENCE_COUNTS + 1) return existing;
    skeletons.remove(existing);
  }
  auto skeleton = Ogre::static_pointer_cast<Ogre::Skeleton>(
      skeletons.create(name, mesh.getGroup(), true, &skeletonLoader()));
  std::vector<Ogre::Bone*> bones(entries.size(), nullptr);
  unsigned short handle = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!isBone[i]) continue;
    const std::string boneName = entries[i].node->mName.C_Str();
    Ogre::Bone* bone = boneName.empty() || skeleton->hasBone(boneName) ? skeleton->createBone(handle)
                                                                        : skeleton->createBone(boneName, handle);
    ++handle;
    setLocalTransform(*bone, entries[i].node->mTransformation);
    if (entries[i].parent >= 0) bones[static_cast<std::size_t>(entries[i].parent)]->addChild(bone);
    bones[i] = bone;
  }
  skeleton->setBindingPose();
  buildAnimations(scene, *skeleton);
  return skeleton;
}

void writeVertices(const aiMesh& source, const aiMatrix4x4& global, Ogre::SubMesh& submesh,
                   Ogre::AxisAlignedBox& box, Ogre::Real& radius) {
  auto& buffers = Ogre::HardwareBufferManager::getSingleton();
  const std::size_t count = source.mNumVertices;
  auto* data = new Ogre::VertexData();
  submesh.useSharedVertices = false;
  submesh.vertexData = data;
  data->vertexCount = count;
  Ogre::VertexDeclaration* declaration = data->vertexDeclaration;
  declaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
  declaration->addElement(0, 12, Ogre::VET_FLOAT3, Ogre::VES_NORMAL);
  auto geometry = buffers.createVertexBuffer(24, count, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
  const aiMatrix4x4 normalMatrix = normalMatrixOf(global);
  std::vector<float> values(count * 6, 0.0f);
  for (std::size_t v = 0; v < count; ++v) {
    aiVector3D position = global * source.mVertices[v];
    // Bounds and OGRE's boxes refuse NaN: such a vertex sits at the origin.
    if (!finite(position)) position = aiVector3D();
    values[v * 6] = position.x;
    values[v * 6 + 1] = position.y;
    values[v * 6 + 2] = position.z;
    box.merge(toOgre(position));
    radius = std::max(radius, toOgre(position).length());
    if (source.mNormals) {
      aiVector3D normal = turn(normalMatrix, source.mNormals[v]);
      const float length = normal.Length();
      normal = length > 0 && std::isfinite(length) ? normal / length : aiVector3D();
      values[v * 6 + 3] = normal.x;
      values[v * 6 + 4] = normal.y;
      values[v * 6 + 5] = normal.z;
    }
  }
  geometry->writeData(0, geometry->getSizeInBytes(), values.data(), true);
  data->vertexBufferBinding->setBinding(0, geometry);
  if (!source.HasTextureCoords(0)) return;
  declaration->addElement(1, 0, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);
  auto uvBuffer = buffers.createVertexBuffer(8, count, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
  std::vector<float> uvs(count * 2);
  for (std::size_t v = 0; v < count; ++v) {
    uvs[v * 2] = source.mTextureCoords[0][v].x;
    uvs[v * 2 + 1] = source.mTextureCoords[0][v].y;
  }
  uvBuffer->writeData(0, uvBuffer->getSizeInBytes(), uvs.data(), true);
  data->vertexBufferBinding->setBinding(1, uvBuffer);
}

void writeIndices(const aiMesh& source, Ogre::SubMesh& submesh) {
  unsigned corners = 3;
  submesh.operationType = Ogre::RenderOperation::OT_TRIANGLE_LIST;
  if (!(source.mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) {
    const bool lines = (source.mPrimitiveTypes & aiPrimitiveType_LINE) != 0;
    corners = lines ? 2 : 1;
    submesh.operationType = lines ? Ogre::RenderOperation::OT_LINE_LIST : Ogre::RenderOperation::OT_POINT_LIST;
  }
  std::vector<std::uint32_t> indices;
  indices.reserve(static_cast<std::size_t>(source.mNumFaces) * corners);
  for (unsigned f = 0; f < source.mNumFaces; ++f) {
    const aiFace& face = source.mFaces[f];
    if (face.mNumIndices != corners) continue;
    bool inside = true;
    for (unsigned c = 0; c < corners; ++c) inside = inside && face.mIndices[c] < source.mNumVertices;
    if (!inside) continue;
    indices.insert(indices.end(), face.mIndices, face.mIndices + corners);
  }
  submesh.indexData->indexCount = indices.size();
  submesh.indexData->indexStart = 0;
  if (indices.empty()) return;
  const bool wide = source.mNumVertices > kLargestSixteenBitVertexCount;
  auto buffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
      wide ? Ogre::HardwareIndexBuffer::IT_32BIT : Ogre::HardwareIndexBuffer::IT_16BIT, indices.size(),
      Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
  if (wide) {
    buffer->writeData(0, buffer->getSizeInBytes(), indices.data(), true);
  } else {
    std::vector<std::uint16_t> narrow(indices.begin(), indices.end());
    buffer->writeData(0, buffer->getSizeInBytes(), narrow.data(), true);
  }
  submesh.indexData->indexBuffer = buffer;
}

void assignBones(const aiMesh& source, const Ogre::Skeleton& skeleton, Ogre::SubMesh& submesh) {
  for (unsigned b = 0; b < source.mNumBones; ++b) {
    const aiBone* bone = source.mBones[b];
    if (!bone || !skeleton.hasBone(bone->mName.C_Str())) continue;
    const unsigned short handle = skeleton.getBone(bone->mName.C_Str())->getHandle();
    for (unsigned w = 0; w < bone->mNumWeights; ++w) {
      const aiVertexWeight& weight = bone->mWeights[w];
      if (weight.mVertexId >= source.mNumVertices || !(weight.mWeight > 0)) continue;
      Ogre::VertexBoneAssignment assignment;
      assignment.vertexIndex = weight.mVertexId;
      assignment.boneIndex = handle;
      assignment.weight = weight.mWeight;
      submesh.addBoneAssignment(assignment);
    }
  }
}

}  // namespace

void buildMeshFromScene(const aiScene& scene, Ogre::Mesh& mesh,
                        const std::function<bool(const std::string&)>& defined) {
  const std::vector<NodeEntry> entries = flattenNodes(scene);
  const std::vector<std::string> materials = buildMaterials(scene, mesh, defined);
  const Ogre::SkeletonPtr skeleton = buildSkeleton(scene, entries, mesh);
  UniqueNames names;
  Ogre::AxisAlignedBox box;
  Ogre::Real radius = 0;
  for (const NodeEntry& entry : entries) {
    for (unsigned i = 0; i < entry.node->mNumMeshes; ++i) {
      const unsigned index = entry.node->mMeshes[i];
      if (index >= scene.mNumMeshes || !scene.mMeshes[index]) continue;
      const aiMesh& source = *scene.mMeshes[index];
      if (source.mNumVertices == 0 || !source.mVertices) continue;
      if (mesh.getNumSubMeshes() >= kMostParts) {
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, mesh.getName() + " has more parts than a mesh can hold",
                    "buildMeshFromScene");
      }
      Ogre::SubMesh* submesh = mesh.createSubMesh();
      const std::string nodeName = entry.node->mName.C_Str();
      if (!nodeName.empty()) mesh.nameSubMesh(names.take(nodeName), static_cast<Ogre::ushort>(mesh.getNumSubMeshes() - 1));
      writeVertices(source, entry.global, *submesh, box, radius);
      writeIndices(source, *submesh);
      submesh->setMaterialName(source.mMaterialIndex < materials.size() ? materials[source.mMaterialIndex]
                                                                         : "defaultMaterial");
      if (skeleton) assignBones(source, *skeleton, *submesh);
    }
  }
  if (skeleton) {
    mesh.setSkeletonName(skeleton->getName());
    mesh._compileBoneAssignments();
  }
  mesh._setBounds(box, false);
  mesh._setBoundingSphereRadius(radius);
}

}  // namespace Zorvane3D
