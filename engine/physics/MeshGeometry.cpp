#include "engine/physics/MeshGeometry.h"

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
  TriangleReader(const Ogre::Vector3& position, const Ogre::Quaternion& orientation, const Ogre::Vector3& scale,
                 UnusableMeshData unusable)
      : position(position), orientation(orientation), scale(scale), unusable(unusable) {}

  // Appends the positions of `data`; false when they are left out.
  bool appendPositions(const Ogre::VertexData* data, std::vector<Ogre::Vector3>& out) const {
    if (!usable(data != nullptr, "submesh has no vertex data")) return false;
    const Ogre::VertexElement* element = data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
    if (!usable(element != nullptr, "vertex data has no position")) return false;
    if (!usable(element->getType() == Ogre::VET_FLOAT3, "vertex positions are not three floats")) return false;
    if (!usable(data->vertexBufferBinding->isBufferBound(element->getSource()), "vertex positions have no buffer")) {
      return false;
    }
    const Ogre::HardwareVertexBufferSharedPtr& buffer = data->vertexBufferBinding->getBuffer(element->getSource());
    const std::size_t stride = buffer->getVertexSize();
    if (!usable(data->vertexStart + data->vertexCount <= buffer->getNumVertices() &&
                    element->getOffset() + sizeof(float) * 3 <= stride,
                "vertex range lies outside its buffer")) {
      return false;
    }
    if (data->vertexCount == 0) return true;
    Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
    const auto* first =
        static_cast<const unsigned char*>(lock.pData) + data->vertexStart * stride + element->getOffset();
    out.reserve(out.size() + data->vertexCount);
    for (std::size_t v = 0; v < data->vertexCount; ++v) {
      float xyz[3];
      std::memcpy(xyz, first + v * stride, sizeof(xyz));
      out.push_back(position + orientation * (Ogre::Vector3(xyz[0], xyz[1], xyz[2]) * scale));
    }
    return true;
  }

  // The submesh's index sequence; without an index buffer the vertices are
  // drawn in order. False when the submesh is left out.
  bool readIndices(const Ogre::SubMesh& sub, std::size_t vertexCount, std::vector<std::uint32_t>& out) const {
    const Ogre::IndexData* data = sub.indexData;
    if (!data || !data->indexBuffer) {
      out.resize(vertexCount);
      for (std::size_t i = 0; i < vertexCount; ++i) {
        out[i] = static_cast<std::uint32_t>(i);
      }
      return true;
    }
    const Ogre::HardwareIndexBufferSharedPtr& buffer = data->indexBuffer;
    if (!usable(data->indexStart + data->indexCount <= buffer->getNumIndexes(),
                "index range lies outside its buffer")) {
      return false;
    }
    out.resize(data->indexCount);
    if (data->indexCount == 0) return true;
    {
      Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
      if (buffer->getType() == Ogre::HardwareIndexBuffer::IT_32BIT) {
        std::memcpy(out.data(), static_cast<const std::uint32_t*>(lock.pData) + data->indexStart,
                    data->indexCount * sizeof(std::uint32_t));
      } else {
        const auto* first = static_cast<const std::uint16_t*>(lock.pData) + data->indexStart;
        for (std::size_t i = 0; i < data->indexCount; ++i) {
          out[i] = first[i];
        }
      }
    }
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
  bool usable(bool condition, const char* why) const {
    if (!condition && unusable == UnusableMeshData::Refuse) throw std::runtime_error(why);
    return condition;
  }

  const Ogre::Vector3& position;
  const Ogre::Quaternion& orientation;
  const Ogre::Vector3& scale;
  UnusableMeshData unusable;
};

// Triangles whose indices reach beyond the submesh's own vertices are left
// out (a refusing read has thrown before).
void appendTriangles(Ogre::RenderOperation::OperationType operation, const std::vector<std::uint32_t>& indices,
                     std::uint32_t base, std::size_t vertexCount, std::vector<std::uint32_t>& out) {
  const auto add = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    if (a >= vertexCount || b >= vertexCount || c >= vertexCount) return;
    out.push_back(base + a);
    out.push_back(base + b);
    out.push_back(base + c);
  };
  const std::size_t n = indices.size();
  switch (operation) {
    case Ogre::RenderOperation::OT_TRIANGLE_LIST:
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

void readMeshTriangles(const Ogre::Mesh& mesh, const SubMeshVertexSource& vertexDataFor, const Ogre::Vector3& position,
                       const Ogre::Quaternion& orientation, const Ogre::Vector3& scale, UnusableMeshData unusable,
                       std::vector<Ogre::Vector3>& vertices, std::vector<std::uint32_t>& indices) {
  const TriangleReader reader(position, orientation, scale, unusable);
  std::vector<Ogre::Vector3> readVertices;
  std::vector<std::uint32_t> readTriangles;
  enum class Shared { Unread, Placed, LeftOut } shared = Shared::Unread;
  std::uint32_t sharedBase = 0;
  std::size_t sharedCount = 0;
  std::vector<std::uint32_t> subIndices;
  for (unsigned short s = 0; s < mesh.getNumSubMeshes(); ++s) {
    const Ogre::SubMesh& sub = *mesh.getSubMesh(s);
    if (sub.useSharedVertices && shared == Shared::LeftOut) continue;
    std::uint32_t base = sharedBase;
    std::size_t vertexCount = sharedCount;
    if (!sub.useSharedVertices || shared == Shared::Unread) {
      const Ogre::VertexData* data = vertexDataFor ? vertexDataFor(sub, s) : nullptr;
      base = static_cast<std::uint32_t>(readVertices.size());
      if (!reader.appendPositions(data, readVertices)) {
        if (sub.useSharedVertices) shared = Shared::LeftOut;
        continue;
      }
      vertexCount = readVertices.size() - base;
      if (sub.useSharedVertices) {
        shared = Shared::Placed;
        sharedBase = base;
        sharedCount = vertexCount;
      }
    }
    subIndices.clear();
    if (!reader.readIndices(sub, vertexCount, subIndices)) continue;
    appendTriangles(sub.operationType, subIndices, base, vertexCount, readTriangles);
  }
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
  for (const Ogre::Vector3& vertex : geometry.vertices) {
    if (!std::isfinite(vertex.x) || !std::isfinite(vertex.y) || !std::isfinite(vertex.z)) {
      throw std::runtime_error("vertex position is not finite");
    }
  }
  return geometry;
}

}  // namespace Bullet

}  // namespace Zorvane3D
