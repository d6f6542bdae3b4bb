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
  if (!data) return "submesh has no vertex data";
  const Ogre::VertexElement* element = data->vertexDeclaration->findElementBySemantic(semantic);
  if (!element) return "vertex data has no such element";
  if (element->getType() != type) return wrongType;
  if (!data->vertexBufferBinding->isBufferBound(element->getSource())) return "vertex element has no buffer";
  const Ogre::HardwareVertexBufferSharedPtr& buffer = data->vertexBufferBinding->getBuffer(element->getSource());
  const std::size_t stride = buffer->getVertexSize();
  if (data->vertexStart + data->vertexCount > buffer->getNumVertices() || element->getOffset() + size > stride) {
    return "vertex range lies outside its buffer";
  }
  out.buffer = buffer;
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
  if (why) *why = problem;
  if (problem) return false;
  if (at.count == 0) return true;
  Ogre::HardwareBufferLockGuard lock(at.buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
  const auto* first = static_cast<const unsigned char*>(lock.pData) + at.first;
  out.reserve(out.size() + at.count);
  for (std::size_t v = 0; v < at.count; ++v) {
    float xyz[3];
    std::memcpy(xyz, first + v * at.stride, sizeof(xyz));
    out.emplace_back(xyz[0], xyz[1], xyz[2]);
  }
  return true;
}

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
  const bool wanted[3] = {true, withNormals, withUvs};
  float* targets[3] = {nullptr, nullptr, nullptr};
  positions.resize(positions.size() + count);
  targets[0] = &positions[positions.size() - count].x;
  if (withNormals) {
    normals.resize(normals.size() + count);
    targets[1] = &normals[normals.size() - count].x;
  }
  if (withUvs) {
    textureCoordinates.resize(textureCoordinates.size() + count);
    targets[2] = &textureCoordinates[textureCoordinates.size() - count].x;
  }
  const std::size_t components[3] = {3, 3, 2};
  bool read[3] = {false, false, false};
  for (int first = 0; first < 3; ++first) {
    if (!wanted[first] || read[first]) continue;
    // Every wanted element of this buffer under the one lock.
    Ogre::HardwareBufferLockGuard lock(at[first].buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
    for (int element = first; element < 3; ++element) {
      if (!wanted[element] || read[element] || at[element].buffer != at[first].buffer) continue;
      const auto* source = static_cast<const unsigned char*>(lock.pData) + at[element].first;
      const std::size_t bytes = components[element] * sizeof(float);
      for (std::size_t v = 0; v < count; ++v) {
        std::memcpy(targets[element] + v * components[element], source + v * at[element].stride, bytes);
      }
      read[element] = true;
    }
  }
  return true;
}

bool readFloat3Element(const Ogre::VertexData* data, Ogre::VertexElementSemantic semantic, std::size_t vertex,
                       Ogre::Vector3& out) {
  Float3ElementLocation at;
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
