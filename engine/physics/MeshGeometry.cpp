/*
 * Turns the submeshes of an OGRE mesh into flat position lists and triangle indices. readGroups
 * walks the submeshes, has a TriangleReader fetch positions and indices, and lets appendTriangles
 * rewrite each draw operation as separate triangles. Its result keeps vertex data and per-submesh
 * triangles apart, so that one caller can join triangles by vertex data and the other can merge
 * everything into a single vertex list. The UnusableMeshData choice runs through all of it: bad
 * data either throws or costs only the part concerned.
 */
#include "engine/physics/MeshGeometry.h"

#include "engine/physics/VertexElements.h"

#include <OgreHardwareBuffer.h>
#include <OgreHardwareIndexBuffer.h>
#include <OgreHardwareVertexBuffer.h>
#include <OgreMesh.h>
#include <OgreQuaternion.h>
#include <OgreSubMesh.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Zorvane3D {

namespace {

// One read of a mesh: the transform applied to positions and the treatment
// of unusable data.
class TriangleReader {
 public:
  explicit TriangleReader(UnusableMeshData unusable) : unusable(unusable) {}

  // Appends the positions of `data` as they are; false when they are
  // left out.
  bool appendPositions(const Ogre::VertexData* data, std::vector<Ogre::Vector3>& out) const {
    // The exception message is built from this pointer, so the element reader has to set it
    // whenever it returns false.
    const char* why = nullptr;
    if (appendFloat3Elements(data, Ogre::VES_POSITION, out, &why)) return true;
    if (unusable == UnusableMeshData::Refuse) throw std::runtime_error(why);
    return false;
  }
  // The positions with the normals and texture coordinates the data has.
  bool appendSurface(VertexDataTriangles& read) const {
    const char* why = nullptr;
    if (appendSurfaceElements(read.data, read.positions, read.normals, read.textureCoordinates, &why)) return true;
    if (unusable == UnusableMeshData::Refuse) throw std::runtime_error(why);
    return false;
  }

  // The submesh's index sequence; without an index buffer the vertices are
  // drawn in order. False when the submesh is left out.
  bool readIndices(const Ogre::SubMesh& sub, std::size_t vertexCount, std::vector<std::uint32_t>& out) const {
    const Ogre::IndexData* data = sub.indexData;
    // The generated sequence covers the whole vertex data and ignores any index count: five
    // vertices give 0, 1, 2, 3, 4.
    if (!data || !data->indexBuffer) {
      out.resize(vertexCount);
      for (std::size_t i = 0; i < vertexCount; ++i) {
        out[i] = static_cast<std::uint32_t>(i);
      }
      return true;
    }
    const Ogre::HardwareIndexBufferSharedPtr& buffer = data->indexBuffer;
    // Checked before the buffer is locked, since the copy below relies on it. A start of 2 with a
    // count of 3 needs five indices in the buffer.
    if (!usable(data->indexStart + data->indexCount <= buffer->getNumIndexes(),
                "index range lies outside its buffer")) {
      return false;
    }
    out.resize(data->indexCount);
    // An empty range counts as read: the submesh stays and simply draws nothing, and no lock is
    // taken.
    if (data->indexCount == 0) return true;
    {
      // The whole buffer is locked, so pData is its beginning and the index start is added below,
      // counted in indices rather than bytes.
      Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
      if (buffer->getType() == Ogre::HardwareIndexBuffer::IT_32BIT) {
        std::memcpy(out.data(), static_cast<const std::uint32_t*>(lock.pData) + data->indexStart,
                    data->indexCount * sizeof(std::uint32_t));
      } else {
        // 16-bit indices are widened one by one; a plain copy would pack two of them into each
        // output entry.
        const auto* first = static_cast<const std::uint16_t*>(lock.pData) + data->indexStart;
        for (std::size_t i = 0; i < data->indexCount; ++i) {
          out[i] = first[i];
        }
      }
    }
    // A refusing read checks every index here, even those of lines or of an incomplete last
    // triangle. A skipping read leaves bad indices in the list, because appendTriangles can then
    // drop single triangles instead of the submesh.
    if (unusable == UnusableMeshData::Refuse) {
      for (std::uint32_t index : out) {
        if (index >= vertexCount) {
          throw std::runtime_error("index " + std::to_string(index) + " beyond the " + std::to_string(vertexCount) +
                                   " vertices of its data");
        }
      }
    }
    return true;
  }

 private:
  // Either returns the condition or throws, so a false result reaches the caller only on a
  // skipping read.
  bool usable(bool condition, const char* why) const {
    if (!condition && unusable == UnusableMeshData::Refuse) throw std::runtime_error(why);
    return condition;
  }

  UnusableMeshData unusable;
};

// Triangles whose indices reach beyond the submesh's own vertices are left
// out (a refusing read has thrown before).
void appendTriangles(Ogre::RenderOperation::OperationType operation, const std::vector<std::uint32_t>& indices,
                     std::size_t vertexCount, std::vector<std::uint32_t>& out) {
  // All three corners are tested before the first is stored, which keeps the output length a
  // multiple of three.
  const auto add = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    if (a >= vertexCount || b >= vertexCount || c >= vertexCount) return;
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
  };
  const std::size_t n = indices.size();
  switch (operation) {
    case Ogre::RenderOperation::OT_TRIANGLE_LIST:
      // Written as i + 2 < n because n - 2 would wrap around for fewer than two unsigned indices.
      // One or two left-over indices are ignored: five indices give one triangle.
      for (std::size_t i = 0; i + 2 < n; i += 3) {
        add(indices[i], indices[i + 1], indices[i + 2]);
      }
      break;
    case Ogre::RenderOperation::OT_TRIANGLE_STRIP:
      for (std::size_t i = 2; i < n; ++i) {
        add(indices[i - 2], indices[i - 1], indices[i]);
      }
      break;
    case Ogre::RenderOperation::OT_TRIANGLE_FAN:
      for (std::size_t i = 2; i < n; ++i) {
        // Every triangle shares the first index: 0, 1, 2, 3 gives (0, 1, 2) and (0, 2, 3).
        add(indices[0], indices[i - 1], indices[i]);
      }
      break;
    default:
      break;
  }
}

}  // namespace

const Ogre::VertexData* meshVertexData(const Ogre::Mesh& mesh, const Ogre::SubMesh& subMesh) {
  return subMesh.useSharedVertices ? mesh.sharedVertexData : subMesh.vertexData;
}

namespace {

// The triangles one submesh draws, as indices into its group's positions.
struct SubMeshTriangles {
  // Position in the vector readGroups returns. The triangle indices count from that group's first
  // vertex, so a caller that merges groups must add an offset.
  std::size_t group = 0;
  std::vector<std::uint32_t> triangles;
};

// The groups of vertex data in the order submeshes first use them, and each
// submesh's triangles in submesh order.
std::vector<VertexDataTriangles> readGroups(const Ogre::Mesh& mesh, const SubMeshVertexSource& vertexDataFor,
                                            UnusableMeshData unusable, VertexAttributes attributes,
                                            std::vector<SubMeshTriangles>& bySubMesh) {
  const TriangleReader reader(unusable);
  std::vector<VertexDataTriangles> groups;
  // Shared vertex data is fetched at most once. Its outcome is remembered here, so later submeshes
  // reuse the group or, if the data was left out, are skipped without another attempt.
  enum class Shared { Unread, Placed, LeftOut } shared = Shared::Unread;
  std::size_t sharedGroup = 0;
  std::vector<std::uint32_t> subIndices;
  for (unsigned short s = 0; s < mesh.getNumSubMeshes(); ++s) {
    const Ogre::SubMesh& sub = *mesh.getSubMesh(s);
    if (sub.useSharedVertices && shared == Shared::LeftOut) continue;
    std::size_t group = sharedGroup;
    if (!sub.useSharedVertices || shared == Shared::Unread) {
      VertexDataTriangles read;
      // An empty source function acts like one that finds no vertices: the null goes to the reader
      // and is handled as unusable data.
      read.data = vertexDataFor ? vertexDataFor(sub, s) : nullptr;
      const bool usable = attributes == VertexAttributes::PositionsNormalsAndTextureCoordinates
                              ? reader.appendSurface(read)
                              : reader.appendPositions(read.data, read.positions);
      if (!usable) {
        if (sub.useSharedVertices) shared = Shared::LeftOut;
        continue;
      }
      // The group is remembered by index, not by reference, because a later push_back can move the
      // vector's elements.
      group = groups.size();
      groups.push_back(std::move(read));
      if (sub.useSharedVertices) {
        shared = Shared::Placed;
        sharedGroup = group;
      }
    }
    const std::size_t vertexCount = groups[group].positions.size();
    subIndices.clear();
    // The group was stored before the indices were read, so a submesh left out here still leaves
    // its vertices in the result, without triangles.
    if (!reader.readIndices(sub, vertexCount, subIndices)) continue;
    SubMeshTriangles drawn{group, {}};
    appendTriangles(sub.operationType, subIndices, vertexCount, drawn.triangles);
    bySubMesh.push_back(std::move(drawn));
  }
  return groups;
}

}  // namespace

std::vector<VertexDataTriangles> readTrianglesByVertexData(const Ogre::Mesh& mesh,
                                                          const SubMeshVertexSource& vertexDataFor,
                                                          UnusableMeshData unusable, VertexAttributes attributes) {
  std::vector<SubMeshTriangles> bySubMesh;
  std::vector<VertexDataTriangles> groups = readGroups(mesh, vertexDataFor, unusable, attributes, bySubMesh);
  // Submeshes are visited in mesh order, so the triangles within a group keep that order even when
  // submeshes with other vertex data come between them.
  for (const SubMeshTriangles& drawn : bySubMesh) {
    std::vector<std::uint32_t>& triangles = groups[drawn.group].triangles;
    triangles.insert(triangles.end(), drawn.triangles.begin(), drawn.triangles.end());
  }
  return groups;
}

void readMeshTriangles(const Ogre::Mesh& mesh, const SubMeshVertexSource& vertexDataFor, const Ogre::Vector3& position,
                       const Ogre::Quaternion& orientation, const Ogre::Vector3& scale, UnusableMeshData unusable,
                       std::vector<Ogre::Vector3>& vertices, std::vector<std::uint32_t>& indices) {
  std::vector<SubMeshTriangles> bySubMesh;
  const std::vector<VertexDataTriangles> groups =
      readGroups(mesh, vertexDataFor, unusable, VertexAttributes::Positions, bySubMesh);
  std::vector<Ogre::Vector3> readVertices;
  // The place of each group's first vertex in the merged list. Groups of 4 and 3 vertices get
  // bases 0 and 4, so index 2 of the second group becomes 6.
  std::vector<std::uint32_t> bases;
  for (const VertexDataTriangles& group : groups) {
    bases.push_back(static_cast<std::uint32_t>(readVertices.size()));
    for (const Ogre::Vector3& local : group.positions) {
      // The scale acts along the mesh's own axes, so it has to come before the rotation.
      readVertices.push_back(position + orientation * (local * scale));
    }
  }
  std::vector<std::uint32_t> readTriangles;
  for (const SubMeshTriangles& drawn : bySubMesh) {
    for (std::uint32_t index : drawn.triangles) readTriangles.push_back(bases[drawn.group] + index);
  }
  // The caller's lists are replaced only once everything has been read; an exception before this
  // point leaves them as they were.
  vertices = std::move(readVertices);
  indices = std::move(readTriangles);
}

namespace Bullet {

MeshGeometry MeshGeometry::read(const Ogre::Mesh& mesh, const Ogre::Vector3& scale) {
  MeshGeometry geometry;
  readMeshTriangles(
      mesh, [&mesh](const Ogre::SubMesh& sub, unsigned short) { return meshVertexData(mesh, sub); },
      Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, scale, UnusableMeshData::Refuse, geometry.vertices,
      geometry.triangles);
  // Runs on the scaled positions, so it also catches finite input that overflows: 1e30 scaled by
  // 1e30 is infinite as a float.
  for (const Ogre::Vector3& vertex : geometry.vertices) {
    if (!std::isfinite(vertex.x) || !std::isfinite(vertex.y) || !std::isfinite(vertex.z)) {
      throw std::runtime_error("vertex position is not finite");
    }
  }
  return geometry;
}

}  // namespace Bullet

}  // namespace Zorvane3D
