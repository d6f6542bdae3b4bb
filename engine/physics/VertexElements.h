#pragma once

#include <OgreHardwareVertexBuffer.h>
#include <OgreVector.h>

#include <cstddef>
#include <vector>

namespace Ogre {
class VertexData;
}  // namespace Ogre

namespace Zorvane3D {

// Where the three-float element of one semantic lies in the buffer of a
// vertex data: the byte offset of the first vertex's element, the vertex
// size and the vertex count. Mesh data comes from asset files, so the
// element's type and range are checked before any access.
struct Float3ElementLocation {
  Ogre::HardwareVertexBufferSharedPtr buffer;
  std::size_t first = 0;
  std::size_t stride = 0;
  std::size_t count = 0;
};

// Null on success; otherwise why the element cannot be used.
const char* locateFloat3Element(const Ogre::VertexData* data, Ogre::VertexElementSemantic semantic,
                                Float3ElementLocation& out);

// Appends every vertex's element; false (nothing appended) when the
// element cannot be used, with `why` set.
bool appendFloat3Elements(const Ogre::VertexData* data, Ogre::VertexElementSemantic semantic,
                          std::vector<Ogre::Vector3>& out, const char** why = nullptr);

// Appends every vertex's position, and its normal (three floats) and
// texture coordinates (set 0, two floats) where the data has them in that
// form, locking each buffer once: a buffer the renderer draws from may cost
// a wait on every lock. False (nothing appended) when the positions cannot
// be used, with `why` set; unusable normals or texture coordinates are left
// out.
bool appendSurfaceElements(const Ogre::VertexData* data, std::vector<Ogre::Vector3>& positions,
                           std::vector<Ogre::Vector3>& normals, std::vector<Ogre::Vector2>& textureCoordinates,
                           const char** why = nullptr);

// Reads or writes one vertex's element; false when the element cannot be
// used or the index lies outside the data.
bool readFloat3Element(const Ogre::VertexData* data, Ogre::VertexElementSemantic semantic, std::size_t vertex,
                       Ogre::Vector3& out);

// One value to write into one vertex's element.
struct Float3Write {
  std::size_t vertex = 0;
  Ogre::Vector3 value = Ogre::Vector3::ZERO;
};

// Writes under one lock, in list order, so a later write of a vertex wins;
// writes beyond the data's vertices are skipped. False when the element
// cannot be used.
bool writeFloat3Elements(const Ogre::VertexData* data, Ogre::VertexElementSemantic semantic,
                         const std::vector<Float3Write>& writes);

}  // namespace Zorvane3D
