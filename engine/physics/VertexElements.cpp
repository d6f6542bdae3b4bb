/*
 * Reads and writes single vertex elements in hardware buffers by byte offset. Each public function
 * first has locateElement check the declaration, type, binding and range, and only then locks a
 * buffer and copies bytes. The resulting location holds a shared pointer to the buffer and the
 * numbers for the address of vertex v, `first + v * stride`. Locks are scoped guards, so every
 * return path releases them.
 */
#include "engine/physics/VertexElements.h"

#include <OgreHardwareBuffer.h>
#include <OgreVertexIndexData.h>

#include <cstring>

namespace Zorvane3D {

namespace {

// The element of `semantic` (index 0) when it has `type`, its `size` bytes
// lie within the vertex and the data's range within its buffer; else why
// not, `wrongType` when only the type differs.
const char* locateElement(const Ogre::VertexData* data, Ogre::VertexElementSemantic semantic,
                          Ogre::VertexElementType type, std::size_t size, const char* wrongType,
                          Float3ElementLocation& out) {
  // The checks build on each other: the element gives the source index, the source gives the
  // buffer, and the buffer gives the stride and size for the range test. `out` is filled only
  // after the last one, so a failure leaves it as it was.
  if (!data) return "submesh has no vertex data";
  const Ogre::VertexElement* element = data->vertexDeclaration->findElementBySemantic(semantic);
  if (!element) return "vertex data has no such element";
  if (element->getType() != type) return wrongType;
  if (!data->vertexBufferBinding->isBufferBound(element->getSource())) return "vertex element has no buffer";
  const Ogre::HardwareVertexBufferSharedPtr& buffer = data->vertexBufferBinding->getBuffer(element->getSource());
  const std::size_t stride = buffer->getVertexSize();
  // A 12-byte element at offset 24 of a 32-byte vertex would end at 36 and is refused, since its
  // last bytes would belong to the next vertex.
  if (data->vertexStart + data->vertexCount > buffer->getNumVertices() || element->getOffset() + size > stride) {
    return "vertex range lies outside its buffer";
  }
  out.buffer = buffer;
  // With a start of 10, a stride of 32 and an offset of 12, the first element lies at byte 332.
  // Later indices therefore count from vertexStart, not from the start of the buffer.
  out.first = data->vertexStart * stride + element->getOffset();
  out.stride = stride;
  out.count = data->vertexCount;
  return nullptr;
}

}  // namespace

const char* locateFloat3Element(const Ogre::VertexData* data, Ogre::VertexElementSemantic semantic,
                                Float3ElementLocation& out) {
  return locateElement(data, semantic, Ogre::VET_FLOAT3, sizeof(float) * 3, "vertex element is not three floats",
                       out);
}

bool appendFloat3Elements(const Ogre::VertexData* data, Ogre::VertexElementSemantic semantic,
                          std::vector<Ogre::Vector3>& out, const char** why) {
  Float3ElementLocation at;
  const char* problem = locateFloat3Element(data, semantic, at);
  // Also written on success, when it becomes null, so the caller need not clear it beforehand.
  if (why) *why = problem;
  if (problem) return false;
  if (at.count == 0) return true;
  Ogre::HardwareBufferLockGuard lock(at.buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
  const auto* first = static_cast<const unsigned char*>(lock.pData) + at.first;
  out.reserve(out.size() + at.count);
  for (std::size_t v = 0; v < at.count; ++v) {
    float xyz[3];
    // Copied as bytes because nothing here guarantees that the offset and stride are aligned for a
    // float.
    std::memcpy(xyz, first + v * at.stride, sizeof(xyz));
    out.emplace_back(xyz[0], xyz[1], xyz[2]);
  }
  return true;
}

// Only the positions decide success. When normals or texture coordinates are unusable, their
// vector keeps its old size, so after appending several submeshes it can be shorter than
// `positions` and the indices need not match.
bool appendSurfaceElements(const Ogre::VertexData* data, std::vector<Ogre::Vector3>& positions,
                           std::vector<Ogre::Vector3>& normals, std::vector<Ogre::Vector2>& textureCoordinates,
                           const char** why) {
  Float3ElementLocation at[3];
  const char* problem = locateFloat3Element(data, Ogre::VES_POSITION, at[0]);
  if (why) *why = problem;
  if (problem) return false;
  const bool withNormals = !locateFloat3Element(data, Ogre::VES_NORMAL, at[1]);
  const bool withUvs = !locateElement(data, Ogre::VES_TEXTURE_COORDINATES, Ogre::VET_FLOAT2, sizeof(float) * 2,
                                      "vertex element is not two floats", at[2]);
  const std::size_t count = at[0].count;
  if (count == 0) return true;
  const std::size_t positionsBefore = positions.size();
  const std::size_t normalsBefore = normals.size();
  const std::size_t uvsBefore = textureCoordinates.size();
  // Sized before any lock is taken; the copies below then assign by index and allocate nothing
  // while a buffer is locked.
  positions.resize(positionsBefore + count);
  if (withNormals) normals.resize(normalsBefore + count);
  if (withUvs) textureCoordinates.resize(uvsBefore + count);
  // Copies one element of every vertex out of a locked buffer.
  const auto copy = [count](const void* locked, const Float3ElementLocation& from, std::size_t components,
                            const auto& store) {
    const auto* first = static_cast<const unsigned char*>(locked) + from.first;
    for (std::size_t v = 0; v < count; ++v) {
      float value[3] = {0, 0, 0};
      std::memcpy(value, first + v * from.stride, components * sizeof(float));
      store(v, value);
    }
  };
  const bool wanted[3] = {true, withNormals, withUvs};
  bool read[3] = {false, false, false};
  // Takes the first unread element and, under its lock, every later one in the same buffer. With
  // positions and texture coordinates in buffer A and normals in B, pass 0 locks A for elements 0
  // and 2, pass 1 locks B, and pass 2 is skipped.
  for (int first = 0; first < 3; ++first) {
    if (!wanted[first] || read[first]) continue;
    // Every wanted element of this buffer under the one lock.
    Ogre::HardwareBufferLockGuard lock(at[first].buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
    for (int element = first; element < 3; ++element) {
      // `wanted` is tested before the buffers are compared, because an element that failed its
      // check has no buffer in `at`.
      if (!wanted[element] || read[element] || at[element].buffer != at[first].buffer) continue;
      read[element] = true;
      if (element == 0) {
        copy(lock.pData, at[0], 3, [&](std::size_t v, const float* xyz) {
          positions[positionsBefore + v] = Ogre::Vector3(xyz[0], xyz[1], xyz[2]);
        });
      } else if (element == 1) {
        copy(lock.pData, at[1], 3, [&](std::size_t v, const float* xyz) {
          normals[normalsBefore + v] = Ogre::Vector3(xyz[0], xyz[1], xyz[2]);
        });
      } else {
        copy(lock.pData, at[2], 2, [&](std::size_t v, const float* uv) {
          textureCoordinates[uvsBefore + v] = Ogre::Vector2(uv[0], uv[1]);
        });
      }
    }
  }
  return true;
}

bool readFloat3Element(const Ogre::VertexData* data, Ogre::VertexElementSemantic semantic, std::size_t vertex,
                       Ogre::Vector3& out) {
  Float3ElementLocation at;
  // The count is meaningful only once the element has been located, hence the order. With no
  // vertices, every index is refused. Each call takes its own lock, so appendFloat3Elements suits
  // reading many vertices better.
  if (locateFloat3Element(data, semantic, at) || vertex >= at.count) return false;
  Ogre::HardwareBufferLockGuard lock(at.buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
  float xyz[3];
  std::memcpy(xyz, static_cast<const unsigned char*>(lock.pData) + at.first + vertex * at.stride, sizeof(xyz));
  out = Ogre::Vector3(xyz[0], xyz[1], xyz[2]);
  return true;
}

bool writeFloat3Elements(const Ogre::VertexData* data, Ogre::VertexElementSemantic semantic,
                         const std::vector<Float3Write>& writes) {
  Float3ElementLocation at;
  if (locateFloat3Element(data, semantic, at)) return false;
  // True means that the element is usable, not that something was written: an empty list or one
  // with only skipped vertices also succeeds.
  if (at.count == 0 || writes.empty()) return true;
  // Other elements may share the buffer, so the lock keeps its contents.
  Ogre::HardwareBufferLockGuard lock(at.buffer, Ogre::HardwareBuffer::HBL_NORMAL);
  auto* first = static_cast<unsigned char*>(lock.pData) + at.first;
  for (const Float3Write& write : writes) {
    if (write.vertex >= at.count) continue;
    const float xyz[3] = {write.value.x, write.value.y, write.value.z};
    std::memcpy(first + write.vertex * at.stride, xyz, sizeof(xyz));
  }
  return true;
}

}  // namespace Zorvane3D
