/*
 * Turns an Assimp scene into plain ModelData records that keep no pointers into the scene.
 * convertScene picks the work by purpose; the mesh path is the longest and runs in a fixed order,
 * because parts look up bones by name, pictures need both the materials and the parts that draw
 * them, and animations are kept only when there are bones. The node tree is first flattened into a
 * list with parents ahead of children, and later steps rely on that order. Names pass through one
 * length limit so that they still match each other, and numbers that are not finite are replaced
 * or dropped on the way.
 */
#include "engine/models/importer/SceneConverter.h"

#include "engine/models/importer/MaterialPictures.h"

#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

namespace Zorvane3D {

namespace {

// One node of the flattened tree. The node still belongs to the scene, parent is an index into the
// same list (-1 for the root), and global takes the node's space to the scene's.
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
    // Copied out rather than referenced, since pop_back destroys the element.
    const auto [node, parent] = pending.back();
    pending.pop_back();
    // The parent's entry is already there, because children are queued only after their parent has
    // been stored.
    const aiMatrix4x4 global =
        parent < 0 ? node->mTransformation : entries[static_cast<std::size_t>(parent)].global * node->mTransformation;
    entries.push_back({node, parent, global});
    const int self = static_cast<int>(entries.size() - 1);
    // Queued last to first, so the stack gives back the first child first: for children A and B, A
    // and all below it come before B.
    for (unsigned i = node->mNumChildren; i-- > 0;) {
      if (node->mChildren[i]) pending.emplace_back(node->mChildren[i], self);
    }
  }
  return entries;
}

// Cuts a name to kModelNameLimit bytes. Bones, nodes and weights are matched by these cut names,
// so each side of a comparison has to come through here.
std::string text(const aiString& value) {
  std::string out = value.C_Str();
  if (out.size() > kModelNameLimit) out.resize(kModelNameLimit);
  return out;
}

bool finite(const aiVector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finite(const aiQuaternion& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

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
  // With a scale of (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0), still at right angles to
  // the stretched surface direction (2, -1, 0). Assimp fills the inverse of a singular matrix with
  // NaN, which the check below catches.
  aiMatrix4x4 normal = global;
  normal.Inverse().Transpose();
  return finite(normal) ? normal : global;
}

// Applies only the upper 3 x 3 part: a normal is a direction and must not be moved by the
// translation.
aiVector3D turn(const aiMatrix4x4& m, const aiVector3D& v) {
  return {m.a1 * v.x + m.a2 * v.y + m.a3 * v.z, m.b1 * v.x + m.b2 * v.y + m.b3 * v.z,
          m.c1 * v.x + m.c2 * v.y + m.c3 * v.z};
}

// A transform that is not finite everywhere counts as the identity.
std::vector<ModelNode> convertNodes(const std::vector<NodeEntry>& entries) {
  std::vector<ModelNode> nodes(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    nodes[i].name = text(entries[i].node->mName);
    nodes[i].parent = entries[i].parent;
    const aiMatrix4x4& m = entries[i].node->mTransformation;
    // Name and parent are already set, so a bad transform does not cost the node its place, which
    // other nodes' parent indices count on.
    if (!finite(m)) continue;
    for (unsigned r = 0; r < 4; ++r) {
      // Row by row, so the translation in Assimp's last column lands at 3, 7 and 11.
      for (unsigned c = 0; c < 4; ++c) nodes[i].transform[r * 4 + c] = m[r][c];
    }
  }
  return nodes;
}

std::vector<ModelMaterial> convertMaterials(const aiScene& scene,
                                            const std::function<bool(const std::string&)>& defined) {
  // A null material keeps its record too, so that the meshes' material indices still fit.
  std::vector<ModelMaterial> materials(scene.mNumMaterials);
  for (unsigned i = 0; i < scene.mNumMaterials; ++i) {
    const aiMaterial* source = scene.mMaterials[i];
    ModelMaterial& material = materials[i];
    material.standsForDefault = true;
    if (!source) continue;
    material.name = text(source->GetName());
    material.standsForDefault = material.name == AI_DEFAULT_MATERIAL_NAME || (defined && !defined(material.name));
    // Get leaves its target alone when the property is absent, so a material without a colour is
    // opaque white.
    aiColor4D diffuse(1, 1, 1, 1);
    source->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
    float opacity = 1.0f;
    source->Get(AI_MATKEY_OPACITY, opacity);
    material.diffuse = {diffuse.r, diffuse.g, diffuse.b, std::clamp(diffuse.a * opacity, 0.0f, 1.0f)};
    // Comes after the clamp, which lets NaN through because its comparisons are false; a NaN alpha
    // thus ends as 1.
    for (float& channel : material.diffuse) {
      if (!std::isfinite(channel)) channel = 1.0f;
    }
    // glTF's base colour comes as both; other formats name only one.
    aiString texture;
    if (source->GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS ||
        source->GetTexture(aiTextureType_BASE_COLOR, 0, &texture) == AI_SUCCESS) {
      material.diffuseTexture = text(texture);
    }
  }
  return materials;
}

// The bones: every node from a bone that weighs a vertex up to the root, in
// the nodes' order. `boneOf` gives each node's bone or -1.
std::vector<ModelBone> convertSkeleton(const aiScene& scene, const std::vector<NodeEntry>& entries,
                                       std::vector<int>& boneOf) {
  // Names of the bones that hold at least one weight; a bone without any gets no record unless it
  // lies above one that does.
  std::set<std::string> weighted;
  for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
    const aiMesh* source = scene.mMeshes[m];
    if (!source) continue;
    for (unsigned b = 0; b < source->mNumBones; ++b) {
      if (source->mBones[b] && source->mBones[b]->mNumWeights > 0) weighted.insert(text(source->mBones[b]->mName));
    }
  }
  boneOf.assign(entries.size(), -1);
  if (weighted.empty()) return {};
  std::vector<bool> isBone(entries.size(), false);
  std::set<std::string> seen;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string name = text(entries[i].node->mName);
    // Of several nodes with one name only the first counts as the bone.
    if (!weighted.count(name) || !seen.insert(name).second) continue;
    // Stops at the first marked ancestor, since everything above it was marked by an earlier walk.
    for (int at = static_cast<int>(i); at >= 0 && !isBone[static_cast<std::size_t>(at)];
         at = entries[static_cast<std::size_t>(at)].parent) {
      isBone[static_cast<std::size_t>(at)] = true;
    }
  }
  std::vector<ModelBone> bones;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!isBone[i]) continue;
    ModelBone bone;
    bone.name = text(entries[i].node->mName);
    // Parents come first in the entries, so the parent's number is already known. For Root with
    // children Mesh and Hip, where Hip has weights, boneOf becomes 0, -1, 1 and Hip's parent is 0.
    bone.parent = entries[i].parent >= 0 ? boneOf[static_cast<std::size_t>(entries[i].parent)] : -1;
    // A part of the transform that is not finite keeps the bone's default.
    aiVector3D scale, position;
    aiQuaternion rotation;
    // The node's own transform, not the global one: a bone's pose is relative to its parent.
    entries[i].node->mTransformation.Decompose(scale, rotation, position);
    if (finite(position)) bone.position = {position.x, position.y, position.z};
    if (finite(rotation)) bone.rotation = {rotation.w, rotation.x, rotation.y, rotation.z};
    if (finite(scale)) bone.scale = {scale.x, scale.y, scale.z};
    boneOf[i] = static_cast<int>(bones.size());
    bones.push_back(std::move(bone));
  }
  return bones;
}

std::array<float, 3> valueOf(const aiVectorKey& key) { return {key.mValue.x, key.mValue.y, key.mValue.z}; }

// The real part w goes first, as in ModelBone's rotation.
std::array<float, 4> valueOf(const aiQuatKey& key) { return {key.mValue.w, key.mValue.x, key.mValue.y, key.mValue.z}; }

// Keys whose time or value is not finite are left out.
template <class Out, class Key>
std::vector<Out> convertKeys(const Key* keys, unsigned count) {
  std::vector<Out> out;
  if (!keys) return out;
  out.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    Out key;
    key.time = keys[i].mTime;
    key.value = valueOf(keys[i]);
    if (!std::isfinite(key.time) ||
        !std::all_of(key.value.begin(), key.value.end(), [](float v) { return std::isfinite(v); })) {
      continue;
    }
    out.push_back(key);
  }
  return out;
}

ModelAnimation convertAnimation(const aiAnimation* source) {
  ModelAnimation animation;
  if (!source) {
    // A null animation still yields a record, so the list keeps the scene's numbering.
    animation.missing = true;
    return animation;
  }
  animation.name = text(source->mName);
  // The two are taken together or not at all: one bad value leaves both at their defaults.
  if (std::isfinite(source->mDuration) && std::isfinite(source->mTicksPerSecond)) {
    animation.duration = source->mDuration;
    animation.ticksPerSecond = source->mTicksPerSecond;
  }
  for (unsigned c = 0; c < source->mNumChannels; ++c) {
    const aiNodeAnim* channel = source->mChannels ? source->mChannels[c] : nullptr;
    if (!channel) continue;
    ModelChannel out;
    out.node = text(channel->mNodeName);
    out.positions = convertKeys<ModelVectorKey>(channel->mPositionKeys, channel->mNumPositionKeys);
    out.rotations = convertKeys<ModelRotationKey>(channel->mRotationKeys, channel->mNumRotationKeys);
    out.scalings = convertKeys<ModelVectorKey>(channel->mScalingKeys, channel->mNumScalingKeys);
    animation.channels.push_back(std::move(out));
  }
  return animation;
}

void convertVertices(const aiMesh& source, const aiMatrix4x4& global, ModelPart& part) {
  const std::size_t count = source.mNumVertices;
  // The node's global transform is baked into the vertices, so a mesh used by two nodes becomes
  // two parts, each in its own place.
  const aiMatrix4x4 normalMatrix = normalMatrixOf(global);
  // Six floats a vertex, position then normal, so vertex 2 starts at 12. Without normals the zeros
  // stay.
  part.vertices.assign(count * 6, 0.0f);
  for (std::size_t v = 0; v < count; ++v) {
    aiVector3D position = global * source.mVertices[v];
    // A bad vertex moves to the origin instead of being dropped, since indices and weights refer
    // to vertices by number.
    if (!finite(position)) position = aiVector3D();
    float* out = &part.vertices[v * 6];
    out[0] = position.x;
    out[1] = position.y;
    out[2] = position.z;
    if (!source.mNormals) continue;
    aiVector3D normal = turn(normalMatrix, source.mNormals[v]);
    const float length = normal.Length();
    // A length of zero, NaN or infinity gives a zero normal rather than a division that spreads
    // NaN.
    normal = length > 0 && std::isfinite(length) ? normal / length : aiVector3D();
    out[3] = normal.x;
    out[4] = normal.y;
    out[5] = normal.z;
  }
  if (!source.HasTextureCoords(0)) return;
  part.uvs.resize(count * 2);
  for (std::size_t v = 0; v < count; ++v) {
    const aiVector3D& uv = source.mTextureCoords[0][v];
    part.uvs[v * 2] = std::isfinite(uv.x) ? uv.x : 0.0f;
    part.uvs[v * 2 + 1] = std::isfinite(uv.y) ? uv.y : 0.0f;
  }
}

template <class Index>
void convertIndices(const aiMesh& source, unsigned corners, std::vector<Index>& indices) {
  // Widened before multiplying: 1,500,000,000 faces of 3 corners would overflow 32 bits.
  indices.reserve(static_cast<std::size_t>(source.mNumFaces) * corners);
  for (unsigned f = 0; f < source.mNumFaces; ++f) {
    const aiFace& face = source.mFaces[f];
    // Faces of another size are left out, which keeps the list a whole multiple of corners.
    if (face.mNumIndices != corners) continue;
    bool inside = true;
    // The whole face is checked before anything is added: corners 0, 1, 9 in a mesh of three
    // vertices add nothing, not two stray indices.
    for (unsigned c = 0; c < corners; ++c) inside = inside && face.mIndices[c] < source.mNumVertices;
    if (!inside) continue;
    for (unsigned c = 0; c < corners; ++c) indices.push_back(static_cast<Index>(face.mIndices[c]));
  }
}

void convertWeights(const aiMesh& source, const std::map<std::string, std::uint32_t>& boneByName, ModelPart& part) {
  for (unsigned b = 0; b < source.mNumBones; ++b) {
    const aiBone* bone = source.mBones[b];
    if (!bone || !bone->mWeights) continue;
    const auto found = boneByName.find(text(bone->mName));
    if (found == boneByName.end()) continue;
    for (unsigned w = 0; w < bone->mNumWeights; ++w) {
      const aiVertexWeight& weight = bone->mWeights[w];
      // Written as !(weight > 0) so that NaN is refused along with zero and negative weights.
      if (weight.mVertexId >= source.mNumVertices || !(weight.mWeight > 0) || !std::isfinite(weight.mWeight)) {
        continue;
      }
      part.weights.push_back({weight.mVertexId, found->second, weight.mWeight});
    }
  }
}

ModelPart convertPart(const aiMesh& source, const NodeEntry& entry,
                      const std::map<std::string, std::uint32_t>& boneByName, std::uint32_t materials) {
  ModelPart part;
  part.name = text(entry.node->mName);
  unsigned corners = 3;
  // Triangles win when a mesh mixes kinds, then lines; convertIndices later drops the faces of the
  // other kinds.
  if (!(source.mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) {
    const bool lines = (source.mPrimitiveTypes & aiPrimitiveType_LINE) != 0;
    corners = lines ? 2 : 1;
    part.kind = lines ? ModelPartKind::Lines : ModelPartKind::Points;
  }
  part.material = source.mMaterialIndex < materials ? source.mMaterialIndex : kNoModelMaterial;
  part.vertexCount = source.mNumVertices;
  convertVertices(source, entry.global, part);
  // Only one of the two index lists is filled, chosen by vertex count, so that each index fits its
  // type.
  if (part.vertexCount > kLargestNarrowPart) {
    convertIndices(source, corners, part.wideIndices);
  } else {
    convertIndices(source, corners, part.narrowIndices);
  }
  convertWeights(source, boneByName, part);
  return part;
}

void convertMesh(const aiScene& scene, const std::string& fileName,
                 const std::function<bool(const std::string&)>& defined, std::size_t pictureBudget,
                 const SideFileReader& sideFile, ModelData& data) {
  const std::vector<NodeEntry> entries = flattenNodes(scene);
  data.materials = convertMaterials(scene, defined);
  std::vector<int> boneOf;
  data.bones = convertSkeleton(scene, entries, boneOf);
  // A name that several bones share belongs to the first.
  std::map<std::string, std::uint32_t> boneByName;
  // try_emplace keeps the entry already there, and nameless bones stay out so that nameless
  // weights find none.
  for (std::size_t b = 0; b < data.bones.size(); ++b) {
    if (!data.bones[b].name.empty()) boneByName.try_emplace(data.bones[b].name, static_cast<std::uint32_t>(b));
  }
  for (const NodeEntry& entry : entries) {
    for (unsigned i = 0; i < entry.node->mNumMeshes; ++i) {
      const unsigned index = entry.node->mMeshes[i];
      if (index >= scene.mNumMeshes || !scene.mMeshes[index]) continue;
      const aiMesh& source = *scene.mMeshes[index];
      if (source.mNumVertices == 0 || !source.mVertices) continue;
      // Checked only for a mesh that would really become a part; references to absent or empty
      // meshes do not use up the limit.
      if (data.parts.size() >= kModelPartLimit) {
        throw std::runtime_error(fileName + " has more parts than a mesh can hold");
      }
      data.parts.push_back(convertPart(source, entry, boneByName, scene.mNumMaterials));
    }
  }
  // The engine's "defaultMaterial" shows no picture of the file.
  std::set<std::uint32_t> drawnMaterials;
  for (const ModelPart& part : data.parts) {
    // Lines and points show no picture. The range check has to precede the lookup, as a part may
    // have no material.
    if (part.kind == ModelPartKind::Triangles && part.material < data.materials.size() &&
        !data.materials[part.material].standsForDefault) {
      drawnMaterials.insert(part.material);
    }
  }
  // Also writes each material's diffusePicture, so the materials must be complete by now.
  data.pictures = decodeMaterialPictures(scene, data.materials, drawnMaterials, pictureBudget, sideFile);
  if (data.bones.empty() || !scene.mAnimations) return;
  data.animationCount = scene.mNumAnimations;
  for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
    data.animations.push_back(convertAnimation(scene.mAnimations[a]));
  }
}

// Lists each mention of a texture, so a path that two slots or materials share appears twice.
void convertTextureNames(const aiScene& scene, ModelData& data) {
  for (unsigned m = 0; m < scene.mNumMaterials; ++m) {
    const aiMaterial* material = scene.mMaterials[m];
    if (!material) continue;
    for (int type = aiTextureType_DIFFUSE; type <= aiTextureType_UNKNOWN; ++type) {
      const auto textureType = static_cast<aiTextureType>(type);
      const unsigned count = aiGetMaterialTextureCount(material, textureType);
      for (unsigned index = 0; index < count; ++index) {
        aiString path;
        if (aiGetMaterialTexture(material, textureType, index, &path) == aiReturn_SUCCESS) {
          data.texturePaths.push_back(text(path));
        }
      }
    }
  }
  for (unsigned i = 0; i < scene.mNumTextures; ++i) {
    // Null textures are passed over, so a place in this list need not be the N of a "*N"
    // reference.
    if (scene.mTextures[i]) data.embeddedTextures.push_back(text(scene.mTextures[i]->mFilename));
  }
}

std::uint32_t countDrawableMeshes(const aiScene& scene) {
  std::uint32_t count = 0;
  for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
    const aiMesh* mesh = scene.mMeshes ? scene.mMeshes[m] : nullptr;
    // Adds 1 or 0. Meshes are counted in the scene, not by use, so one that two nodes draw counts
    // once.
    count += mesh && mesh->mNumVertices > 0 && mesh->mVertices && mesh->mNumFaces > 0 && mesh->mFaces;
  }
  return count;
}

}  // namespace

ModelData convertScene(const aiScene& scene, ModelImportPurpose purpose, const std::string& fileName,
                       std::size_t pictureBudget, const std::function<bool(const std::string&)>& defined,
                       const SideFileReader& sideFile) {
  ModelData data;
  switch (purpose) {
    case ModelImportPurpose::Mesh:
      convertMesh(scene, fileName, defined, pictureBudget, sideFile, data);
      break;
    case ModelImportPurpose::Nodes:
      data.nodes = convertNodes(flattenNodes(scene));
      break;
    case ModelImportPurpose::Animation:
      data.nodes = convertNodes(flattenNodes(scene));
      // Counts all the animations but converts just the first: a file with three gives a count of
      // 3 and one record.
      data.animationCount = scene.mAnimations ? scene.mNumAnimations : 0;
      if (data.animationCount > 0) data.animations.push_back(convertAnimation(scene.mAnimations[0]));
      break;
    case ModelImportPurpose::TextureNames:
      convertTextureNames(scene, data);
      break;
  }
  // Runs for whatever purpose was asked, so the count is also there when no mesh was converted.
  data.drawableMeshes = countDrawableMeshes(scene);
  return data;
}

}  // namespace Zorvane3D
