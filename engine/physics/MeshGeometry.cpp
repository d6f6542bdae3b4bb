#include "engine/physics/MeshGeometry.h"

#include <OgreHardwareBuffer.h>
#include <OgreHardwareIndexBuffer.h>
#include <OgreHardwareVertexBuffer.h>
#include <OgreMesh.h>
#include <OgreSubMesh.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

namespace Zorvane3D::Bullet {

namespace {

void appendPositions(const Ogre::VertexData& data, const Ogre::Vector3& scale, std::vector<Ogre::Vector3>& out) {
  const Ogre::VertexElement* position = data.vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
  if (!position) {
    throw std::runtime_error("vertex data has no position");
  }
  if (position->getType() != Ogre::VET_FLOAT3) {
    throw std::runtime_error("vertex positions are not three floats");
  }
  const Ogre::HardwareVertexBufferSharedPtr& buffer = data.vertexBufferBinding->getBuffer(position->getSource());
  const std::size_t stride = buffer->getVertexSize();
  if (data.vertexStart + data.vertexCount > buffer->getNumVertices() ||
      position->getOffset() + sizeof(float) * 3 > stride) {
    throw std::runtime_error("vertex range lies outside its buffer");
  }
  Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
  const auto* first = static_cast<const unsigned char*>(lock.pData) + data.vertexStart * stride + position->getOffset();
  out.reserve(out.size() + data.vertexCount);
  for (std::size_t v = 0; v < data.vertexCount; ++v) {
    float xyz[3];
    std::memcpy(xyz, first + v * stride, sizeof(xyz));
    if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2])) {
      throw std::runtime_error("vertex position is not finite");
    }
    out.emplace_back(xyz[0] * scale.x, xyz[1] * scale.y, xyz[2] * scale.z);
  }
}

// The submesh's index sequence; without an index buffer the vertices are
// drawn in order.
std::vector<std::uint32_t> readIndices(const Ogre::SubMesh& sub, std::size_t vertexCount) {
  std::vector<std::uint32_t> indices;
  const Ogre::IndexData* data = sub.indexData;
  if (!data || !data->indexBuffer) {
    indices.resize(vertexCount);
    for (std::size_t i = 0; i < vertexCount; ++i) {
      indices[i] = static_cast<std::uint32_t>(i);
    }
    return indices;
  }
  const Ogre::HardwareIndexBufferSharedPtr& buffer = data->indexBuffer;
  if (data->indexStart + data->indexCount > buffer->getNumIndexes()) {
    throw std::runtime_error("index range lies outside its buffer");
  }
  indices.resize(data->indexCount);
  if (data->indexCount == 0) {
    return indices;
  }
  Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
  if (buffer->getType() == Ogre::HardwareIndexBuffer::IT_32BIT) {
    std::memcpy(indices.data(), static_cast<const std::uint32_t*>(lock.pData) + data->indexStart,
                data->indexCount * sizeof(std::uint32_t));
  } else {
    const auto* first = static_cast<const std::uint16_t*>(lock.pData) + data->indexStart;
    for (std::size_t i = 0; i < data->indexCount; ++i) {
      indices[i] = first[i];
    }
  }
  for (std::uint32_t index : indices) {
    if (index >= vertexCount) {
      throw std::runtime_error("index " + std::to_string(index) + " beyond the " + std::to_string(vertexCount) +
                               " vertices of its data");
    }
  }
  return indices;
}

void appendTriangles(Ogre::RenderOperation::OperationType operation, const std::vector<std::uint32_t>& indices,
                     std::uint32_t base, std::vector<std::uint32_t>& out) {
  const auto add = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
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

MeshGeometry MeshGeometry::read(const Ogre::Mesh& mesh, const Ogre::Vector3& scale) {
  MeshGeometry geometry;
  std::optional<std::uint32_t> sharedBase;
  for (unsigned short s = 0; s < mesh.getNumSubMeshes(); ++s) {
    const Ogre::SubMesh& sub = *mesh.getSubMesh(s);
    const Ogre::VertexData* data = sub.useSharedVertices ? mesh.sharedVertexData : sub.vertexData;
    if (!data) {
      throw std::runtime_error("submesh " + std::to_string(s) + " has no vertex data");
    }
    std::uint32_t base = static_cast<std::uint32_t>(geometry.vertices.size());
    if (sub.useSharedVertices && sharedBase) {
      base = *sharedBase;
    } else {
      appendPositions(*data, scale, geometry.vertices);
      if (sub.useSharedVertices) {
        sharedBase = base;
      }
    }
    appendTriangles(sub.operationType, readIndices(sub, data->vertexCount), base, geometry.triangles);
  }
  return geometry;
}

}  // namespace Zorvane3D::Bullet
