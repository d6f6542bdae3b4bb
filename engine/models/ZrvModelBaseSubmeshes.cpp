// Meshes derived from a model file: the whole mesh with every part moved
// back into its own node's space ("car.obj#rawSubmodels"), and a mesh of one
// part alone ("car.obj#submesh2"). Both are built once per name and shared.
#include "engine/models/NodeTransforms.h"
#include "engine/models/ZrvModelBase.h"

#include "engine/physics/VertexElements.h"
#include "utils/core/ZrvLog.h"

#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSubMesh.h>

#include <cmath>
#include <set>
#include <vector>

namespace Zorvane3D {

namespace {

// Whether a file's nodes carry any transform; known files are not read again.
std::map<std::string, bool>& fileHasBakedTransforms() {
  // Made on first use and shared by all models, with the file name alone as key. Entries are
  // written by getOrCreateRawSubmodelMesh and stay until the program ends.
  static std::map<std::string, bool> flags;
  return flags;
}

// Drops the last row, which is 0 0 0 1 for any product of moves, turns and scales, so nothing is
// lost for such matrices.
Ogre::Affine3 firstThreeRows(const Ogre::Matrix4& m) {
  return Ogre::Affine3(m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3], m[2][0], m[2][1],
                       m[2][2], m[2][3]);
}

// Checks all sixteen values, because a single NaN or infinity spreads through every later product.
bool finite(const Ogre::Matrix4& m) {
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
  // Frees the name, as a clone cannot be made under one that is taken. Whoever still holds the old
  // mesh keeps it alive through the pointer.
  if (existing) meshes.remove(existing);
  return {};
}

// OGRE's boxes refuse NaN; a mesh read from a file may hold some.
void mergeFinite(Ogre::AxisAlignedBox& box, const Ogre::Vector3& point) {
  // One bad coordinate drops the whole point. If every point is dropped the box stays null, which
  // setOwnBounds expects.
  if (std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z)) box.merge(point);
}

void setOwnBounds(Ogre::Mesh& mesh, const Ogre::AxisAlignedBox& box) {
  // Without a usable point the mesh keeps the bounds it was cloned with.
  if (box.isNull()) return;
  mesh._setBounds(box, false);
  mesh._setBoundingSphereRadius(box.isInfinite() ? Ogre::Math::POS_INFINITY : box.getSize().length() / 2);
}

}  // namespace

// The sixteen values lie row by row, so the translation is at 3, 7 and 11.
Ogre::Matrix4 nodeTransform(const ModelNode& node) {
  const auto& m = node.transform;
  return Ogre::Matrix4(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14],
                       m[15]);
}

// Fills the table with rootTransform * local * ... * local * rightFactor for each node, keyed by
// name. The transform of a node without a parent is not read, as rootTransform stands in for it. A
// parent must come earlier in the list than its children, or its matrix would be used before it is
// set.
void collectNodeDerivedTransforms(const std::vector<ModelNode>& nodes, const Ogre::Matrix4& rootTransform,
                                  const Ogre::Matrix4& rightFactor, std::map<std::string, Ogre::Affine3>& table) {
  // Parents come before their children: one pass in order.
  std::vector<Ogre::Matrix4> transforms(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const std::int32_t parent = nodes[i].parent;
    transforms[i] = parent < 0 ? rootTransform
                               : transforms[static_cast<std::size_t>(parent)] * nodeTransform(nodes[i]);
    // Of several nodes with one name the first in the list is kept.
    table.try_emplace(nodes[i].name, firstThreeRows(transforms[i] * rightFactor));
  }
}

// Gives each node's transform relative to the root, or an empty table if the file cannot be read
// or has no nodes. Exceptions are logged here and do not reach the caller.
std::map<std::string, Ogre::Affine3> ZrvModelBase::readNodeDerivedTransforms(const std::string& file) {
  std::map<std::string, Ogre::Affine3> table;
  try {
    const ModelImport model = importAnimationFromResource(file, ModelImportPurpose::Nodes);
    if (!model || model.data->nodes.empty()) return table;
    const std::vector<ModelNode>& nodes = model.data->nodes;
    Ogre::Matrix4 rootTransform = nodeTransform(nodes.front());
    Ogre::Matrix4 inverse = rootTransform.inverse();
    // A root of scale 0 (or NaN) has no inverse: every entry would be NaN
    // and every vertex taken back through it too.
    if (!finite(rootTransform) || !finite(inverse)) {
      // Outlives the call, so a file read again does not log the same line twice.
      static std::set<std::string> reported;
      if (reported.insert(file).second) {
        ZrvLog::message("readNodeDerivedTransforms: the root transform of '" + file +
                        "' cannot be inverted; the identity is used");
      }
      rootTransform = Ogre::Matrix4::IDENTITY;
      inverse = Ogre::Matrix4::IDENTITY;
    }
    // With root R and a child's local transform L the entry is R * L * R^-1. The root's own entry
    // becomes R * R^-1, the identity, so a file that is only turned or scaled as a whole does not
    // count as baked.
    collectNodeDerivedTransforms(nodes, rootTransform, inverse, table);
  } catch (const std::exception& error) {
    ZrvLog::message("readNodeDerivedTransforms: Error parsing '" + file + "': " + error.what());
  } catch (...) {
    ZrvLog::message("readNodeDerivedTransforms: Unknown error parsing '" + file + "'");
  }
  return table;
}

// Tries the full name, then drops trailing digits one at a time, so the longest match wins:
// "Wheel12" looks for Wheel12, Wheel1 and Wheel in turn. The result points into the table and is
// valid only as long as the table lives.
const Ogre::Affine3* ZrvModelBase::findNodeTransformForSubmesh(const std::map<std::string, Ogre::Affine3>& table,
                                                               const std::string& submeshName) {
  if (submeshName.empty()) return nullptr;
  std::size_t length = submeshName.size();
  while (true) {
    const auto found = table.find(submeshName.substr(0, length));
    if (found != table.end()) return &found->second;
    // Comes after the lookup, so a name of one character is still tried, but never cut down to an
    // empty one.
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
      // Written as a negated "<=" because every comparison with NaN is false: a NaN entry thus
      // counts as not identity.
      if (!(std::abs(transform[r][c] - expected) <= 0.00001f)) return false;
    }
  }
  return true;
}

bool ZrvModelBase::isSingleSubmeshMeshName(const std::string& meshName) {
  // Searches the whole name, since the part's number follows the suffix.
  return meshName.find(SINGLE_SUBMESH_MESH_SUFFIX) != std::string::npos;
}

// The box stays null when there are no positions or none of them is finite. Shared vertices belong
// to the mesh, so owner must be the mesh that holds submesh.
Ogre::AxisAlignedBox ZrvModelBase::computeSubmeshVertexBounds(Ogre::Mesh* owner, Ogre::SubMesh* submesh) {
  Ogre::AxisAlignedBox box;
  std::vector<Ogre::Vector3> positions;
  appendFloat3Elements(submesh->useSharedVertices ? owner->sharedVertexData : submesh->vertexData, Ogre::VES_POSITION,
                       positions);
  for (const Ogre::Vector3& position : positions) mergeFinite(box, position);
  return box;
}

// Takes a part's vertices back through the inverse of its node's transform and adds the result to
// bounds. With a move of (90, -10, 150) the vertex (90.5, -9.5, 150.5) becomes (0.5, 0.5, 0.5).
// The vertex buffers are changed in place, so the submesh must belong to a clone.
void ZrvModelBase::unbakeSubmeshVertices(Ogre::SubMesh* submesh, const Ogre::Affine3& transform,
                                         Ogre::AxisAlignedBox& bounds) {
  // Shared vertices may serve parts with other nodes, so no single transform can be undone in
  // them.
  if (submesh->useSharedVertices || !submesh->vertexData) return;
  const Ogre::VertexData* data = submesh->vertexData;
  std::vector<Ogre::Vector3> positions;
  if (!appendFloat3Elements(data, Ogre::VES_POSITION, positions)) return;
  const Ogre::Affine3 inverse = transform.inverse();
  // A node of scale 0 cannot be undone: its part stays where it is.
  bool invertible = true;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) invertible = invertible && std::isfinite(inverse[r][c]);
  }
  // Nothing is written here, but the points still count, because bounds covers all parts of the
  // mesh together.
  if (isIdentityTransform(transform) || !invertible) {
    for (const Ogre::Vector3& position : positions) mergeFinite(bounds, position);
    return;
  }
  std::vector<Float3Write> moved;
  moved.reserve(positions.size());
  for (std::size_t v = 0; v < positions.size(); ++v) {
    moved.push_back({v, inverse * positions[v]});
    mergeFinite(bounds, moved.back().value);
  }
  writeFloat3Elements(data, Ogre::VES_POSITION, moved);
  std::vector<Ogre::Vector3> normals;
  if (!appendFloat3Elements(data, Ogre::VES_NORMAL, normals)) return;
  // Positions go through the inverse, and normals need the inverse transpose of that, which is the
  // plain transpose. If the node doubled x, positions are halved in x and the normals' x is
  // doubled, which keeps them at right angles to the surface.
  const Ogre::Matrix3 turn = transform.linear().Transpose();
  std::vector<Float3Write> turned;
  turned.reserve(normals.size());
  for (std::size_t v = 0; v < normals.size(); ++v) {
    Ogre::Vector3 normal = turn * normals[v];
    const Ogre::Real length = normal.length();
    // A normal of length 0 stays 0, where dividing would give NaN.
    if (length > 0) normal /= length;
    turned.push_back({v, normal});
  }
  writeFloat3Elements(data, Ogre::VES_NORMAL, turned);
}

// Returns the source itself when there is nothing to undo, otherwise a clone named after the file
// with each part in its own node's space. The cheap answers come first: skeleton, remembered flag,
// existing clone, and only then reading the file again.
Ogre::MeshPtr ZrvModelBase::getOrCreateRawSubmodelMesh(const Ogre::MeshPtr& source, const std::string& group) {
  // Skinned vertices have to fit the bind pose of their bones, so they cannot be moved on their
  // own.
  if (source->hasSkeleton()) return source;
  auto& flags = fileHasBakedTransforms();
  const auto known = flags.find(fileName);
  if (known != flags.end() && !known->second) return source;
  const std::string name = fileName + RAW_SUBMODELS_MESH_SUFFIX;
  if (Ogre::MeshPtr existing = loadedDerivedMesh(name, group)) return existing;
  const auto table = readNodeDerivedTransforms(fileName);
  bool baked = false;
  for (const auto& [node, transform] : table) baked = baked || !isIdentityTransform(transform);
  // An empty table leaves baked false, so a file that could not be read is remembered as having no
  // transforms.
  flags[fileName] = baked;
  if (!baked) return source;
  // Other objects draw the source, so only a copy may have its vertices moved.
  Ogre::MeshPtr clone = source->clone(name, source->getGroup());
  std::map<Ogre::ushort, std::string> names;
  for (const auto& [submeshName, index] : clone->getSubMeshNameMap()) {
    auto [at, added] = names.try_emplace(index, submeshName);
    // Several names may stand for one index and the map has no fixed order. Taking the
    // alphabetically first makes the choice the same on every run.
    if (!added && submeshName < at->second) at->second = submeshName;
  }
  Ogre::AxisAlignedBox box;
  for (unsigned i = 0; i < clone->getNumSubMeshes(); ++i) {
    const auto named = names.find(static_cast<Ogre::ushort>(i));
    const Ogre::Affine3* transform =
        named == names.end() ? nullptr : findNodeTransformForSubmesh(table, named->second);
    // A part without a name or a matching node gets the identity: it is not moved but still counts
    // in the box.
    unbakeSubmeshVertices(clone->getSubMesh(i), transform ? *transform : Ogre::Affine3::IDENTITY, box);
  }
  setOwnBounds(*clone, box);
  return clone;
}

// Clones source and destroys every part but one. The index must be that of a part in source, or
// the loop would leave no part for getSubMesh(0).
Ogre::MeshPtr ZrvModelBase::getOrCreateSingleSubmeshMesh(const Ogre::MeshPtr& source, int index,
                                                         const std::string& group) {
  // Built on the source's name, not the file's, so a part of the raw submodel mesh and the same
  // part of the plain mesh do not share a name.
  const std::string name = source->getName() + SINGLE_SUBMESH_MESH_SUFFIX + std::to_string(index);
  if (Ogre::MeshPtr existing = loadedDerivedMesh(name, group)) return existing;
  Ogre::MeshPtr clone = source->clone(name, source->getGroup());
  // Runs from the last part down, because destroying one shifts those after it. With three parts
  // and index 1 it destroys 2, then 0, and the kept part ends up as 0.
  for (int i = static_cast<int>(clone->getNumSubMeshes()); i-- > 0;) {
    if (i != index) clone->destroySubMesh(static_cast<Ogre::ushort>(i));
  }
  setOwnBounds(*clone, computeSubmeshVertexBounds(clone.get(), clone->getSubMesh(0)));
  return clone;
}

}  // namespace Zorvane3D
