// Meshes derived from a model file: the whole mesh with every part moved
// back into its own node's space ("car.obj#rawSubmodels"), and a mesh of one
// part alone ("car.obj#submesh2"). Both are built once per name and shared.
#include "engine/models/NodeTransforms.h"
#include "engine/models/ZrvModelBase.h"

#include "utils/core/ZrvLog.h"

#include <OgreHardwareBuffer.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSubMesh.h>
#include <assimp/scene.h>

#include <cmath>
#include <set>
#include <vector>

namespace Zorvane3D {

namespace {

// Whether a file's nodes carry any transform; known files are not read again.
std::map<std::string, bool>& fileHasBakedTransforms() {
  static std::map<std::string, bool> flags;
  return flags;
}

Ogre::Affine3 firstThreeRows(const aiMatrix4x4& m) {
  return Ogre::Affine3(m.a1, m.a2, m.a3, m.a4, m.b1, m.b2, m.b3, m.b4, m.c1, m.c2, m.c3, m.c4);
}

bool finite(const aiMatrix4x4& m) {
  for (unsigned r = 0; r < 4; ++r) {
    for (unsigned c = 0; c < 4; ++c) {
      if (!std::isfinite(m[r][c])) return false;
    }
  }
  return true;
}

// A loaded derived mesh of that name, or null after removing one that is
// not loaded.
Ogre::MeshPtr loadedDerivedMesh(const std::string& name, const std::string& group) {
  auto& meshes = Ogre::MeshManager::getSingleton();
  Ogre::MeshPtr existing = meshes.getByName(name, group);
  if (existing && existing->isLoaded()) return existing;
  if (existing) meshes.remove(existing);
  return {};
}

void setOwnBounds(Ogre::Mesh& mesh, const Ogre::AxisAlignedBox& box) {
  if (box.isNull()) return;
  mesh._setBounds(box, false);
  mesh._setBoundingSphereRadius(box.isInfinite() ? Ogre::Math::POS_INFINITY : box.getSize().length() / 2);
}

}  // namespace

void collectNodeDerivedTransforms(const aiNode* node, const aiMatrix4x4& parentTransform,
                                  const aiMatrix4x4& rightFactor, std::map<std::string, Ogre::Affine3>& table) {
  if (!node) return;
  std::vector<std::pair<const aiNode*, aiMatrix4x4>> pending{{node, parentTransform}};
  while (!pending.empty()) {
    const auto [current, transform] = pending.back();
    pending.pop_back();
    table.try_emplace(current->mName.C_Str(), firstThreeRows(transform * rightFactor));
    for (unsigned i = current->mNumChildren; i-- > 0;) {
      const aiNode* child = current->mChildren[i];
      if (child) pending.emplace_back(child, transform * child->mTransformation);
    }
  }
}

std::map<std::string, Ogre::Affine3> ZrvModelBase::readNodeDerivedTransforms(const std::string& file) {
  std::map<std::string, Ogre::Affine3> table;
  try {
    const ImportedModel model = importAnimationFromResource(file);
    if (!model || !model.scene()->mRootNode) return table;
    const aiNode* root = model.scene()->mRootNode;
    aiMatrix4x4 rootTransform = root->mTransformation;
    aiMatrix4x4 inverse = rootTransform;
    inverse.Inverse();
    // A root of scale 0 (or NaN) has no inverse: every entry would be NaN
    // and every vertex taken back through it too.
    if (!finite(rootTransform) || !finite(inverse)) {
      static std::set<std::string> reported;
      if (reported.insert(file).second) {
        ZrvLog::message("readNodeDerivedTransforms: the root transform of '" + file +
                        "' cannot be inverted; the identity is used");
      }
      rootTransform = aiMatrix4x4();
      inverse = aiMatrix4x4();
    }
    collectNodeDerivedTransforms(root, rootTransform, inverse, table);
  } catch (const std::exception& error) {
    ZrvLog::message("readNodeDerivedTransforms: Error parsing '" + file + "': " + error.what());
  } catch (...) {
    ZrvLog::message("readNodeDerivedTransforms: Unknown error parsing '" + file + "'");
  }
  return table;
}

const Ogre::Affine3* ZrvModelBase::findNodeTransformForSubmesh(const std::map<std::string, Ogre::Affine3>& table,
                                                               const std::string& submeshName) {
  if (submeshName.empty()) return nullptr;
  std::size_t length = submeshName.size();
  while (true) {
    const auto found = table.find(submeshName.substr(0, length));
    if (found != table.end()) return &found->second;
    if (length <= 1) return nullptr;
    const char last = submeshName[length - 1];
    if (last < '0' || last > '9') return nullptr;
    --length;
  }
}

bool ZrvModelBase::isIdentityTransform(const Ogre::Affine3& transform) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      const Ogre::Real expected = r == c ? 1.0f : 0.0f;
      if (!(std::abs(transform[r][c] - expected) <= 0.00001f)) return false;
    }
  }
  return true;
}

bool ZrvModelBase::isSingleSubmeshMeshName(const std::string& meshName) {
  return meshName.find(SINGLE_SUBMESH_MESH_SUFFIX) != std::string::npos;
}

Ogre::AxisAlignedBox ZrvModelBase::computeSubmeshVertexBounds(Ogre::Mesh* owner, Ogre::SubMesh* submesh) {
  Ogre::AxisAlignedBox box;
  const Ogre::VertexData* data = submesh->useSharedVertices ? owner->sharedVertexData : submesh->vertexData;
  if (!data) return box;
  const Ogre::VertexElement* position = data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
  if (!position) return box;
  auto buffer = data->vertexBufferBinding->getBuffer(position->getSource());
  Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
  auto* bytes = static_cast<unsigned char*>(lock.pData) + data->vertexStart * buffer->getVertexSize();
  for (std::size_t v = 0; v < data->vertexCount; ++v, bytes += buffer->getVertexSize()) {
    float* p = nullptr;
    position->baseVertexPointerToElement(bytes, &p);
    box.merge(Ogre::Vector3(p[0], p[1], p[2]));
  }
  return box;
}

void ZrvModelBase::unbakeSubmeshVertices(Ogre::SubMesh* submesh, const Ogre::Affine3& transform,
                                         Ogre::AxisAlignedBox& bounds) {
  if (submesh->useSharedVertices || !submesh->vertexData) return;
  Ogre::VertexData* data = submesh->vertexData;
  const Ogre::VertexElement* position = data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
  if (!position) return;
  const Ogre::Affine3 inverse = transform.inverse();
  // A node of scale 0 cannot be undone: its part stays where it is.
  bool invertible = true;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) invertible = invertible && std::isfinite(inverse[r][c]);
  }
  if (isIdentityTransform(transform) || !invertible) {
    bounds.merge(computeSubmeshVertexBounds(submesh->parent, submesh));
    return;
  }
  {
    auto buffer = data->vertexBufferBinding->getBuffer(position->getSource());
    Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_NORMAL);
    auto* bytes = static_cast<unsigned char*>(lock.pData) + data->vertexStart * buffer->getVertexSize();
    for (std::size_t v = 0; v < data->vertexCount; ++v, bytes += buffer->getVertexSize()) {
      float* p = nullptr;
      position->baseVertexPointerToElement(bytes, &p);
      const Ogre::Vector3 moved = inverse * Ogre::Vector3(p[0], p[1], p[2]);
      p[0] = moved.x;
      p[1] = moved.y;
      p[2] = moved.z;
      bounds.merge(moved);
    }
  }
  const Ogre::VertexElement* normal = data->vertexDeclaration->findElementBySemantic(Ogre::VES_NORMAL);
  if (!normal) return;
  const Ogre::Matrix3 turn = transform.linear().Transpose();
  auto buffer = data->vertexBufferBinding->getBuffer(normal->getSource());
  Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_NORMAL);
  auto* bytes = static_cast<unsigned char*>(lock.pData) + data->vertexStart * buffer->getVertexSize();
  for (std::size_t v = 0; v < data->vertexCount; ++v, bytes += buffer->getVertexSize()) {
    float* n = nullptr;
    normal->baseVertexPointerToElement(bytes, &n);
    Ogre::Vector3 turned = turn * Ogre::Vector3(n[0], n[1], n[2]);
    const Ogre::Real length = turned.length();
    if (length > 0) turned /= length;
    n[0] = turned.x;
    n[1] = turned.y;
    n[2] = turned.z;
  }
}

Ogre::MeshPtr ZrvModelBase::getOrCreateRawSubmodelMesh(const Ogre::MeshPtr& source, const std::string& group) {
  if (source->hasSkeleton()) return source;
  auto& flags = fileHasBakedTransforms();
  const auto known = flags.find(fileName);
  if (known != flags.end() && !known->second) return source;
  const std::string name = fileName + RAW_SUBMODELS_MESH_SUFFIX;
  if (Ogre::MeshPtr existing = loadedDerivedMesh(name, group)) return existing;
  const auto table = readNodeDerivedTransforms(fileName);
  bool baked = false;
  for (const auto& [node, transform] : table) baked = baked || !isIdentityTransform(transform);
  flags[fileName] = baked;
  if (!baked) return source;
  Ogre::MeshPtr clone = source->clone(name, source->getGroup());
  std::map<Ogre::ushort, std::string> names;
  for (const auto& [submeshName, index] : clone->getSubMeshNameMap()) {
    auto [at, added] = names.try_emplace(index, submeshName);
    if (!added && submeshName < at->second) at->second = submeshName;
  }
  Ogre::AxisAlignedBox box;
  for (unsigned i = 0; i < clone->getNumSubMeshes(); ++i) {
    const auto named = names.find(static_cast<Ogre::ushort>(i));
    const Ogre::Affine3* transform =
        named == names.end() ? nullptr : findNodeTransformForSubmesh(table, named->second);
    unbakeSubmeshVertices(clone->getSubMesh(i), transform ? *transform : Ogre::Affine3::IDENTITY, box);
  }
  setOwnBounds(*clone, box);
  return clone;
}

Ogre::MeshPtr ZrvModelBase::getOrCreateSingleSubmeshMesh(const Ogre::MeshPtr& source, int index,
                                                         const std::string& group) {
  const std::string name = source->getName() + SINGLE_SUBMESH_MESH_SUFFIX + std::to_string(index);
  if (Ogre::MeshPtr existing = loadedDerivedMesh(name, group)) return existing;
  Ogre::MeshPtr clone = source->clone(name, source->getGroup());
  for (int i = static_cast<int>(clone->getNumSubMeshes()); i-- > 0;) {
    if (i != index) clone->destroySubMesh(static_cast<Ogre::ushort>(i));
  }
  setOwnBounds(*clone, computeSubmeshVertexBounds(clone.get(), clone->getSubMesh(0)));
  return clone;
}

}  // namespace Zorvane3D
