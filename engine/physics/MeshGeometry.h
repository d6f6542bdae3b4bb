#pragma once

#include <OgreVector.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace Ogre {
class Mesh;
class SubMesh;
class VertexData;
}  // namespace Ogre

namespace Zorvane3D {

// Where the vertices of a submesh are read from, given the submesh and its
// index in the mesh: the mesh's own data, or an entity's animated copy of it.
// Null when there are none.
using SubMeshVertexSource = std::function<const Ogre::VertexData*(const Ogre::SubMesh&, unsigned short)>;

// The mesh's own vertex data of a submesh: the shared data when it uses it.
const Ogre::VertexData* meshVertexData(const Ogre::Mesh& mesh, const Ogre::SubMesh& subMesh);

// What a read does with data it cannot use: vertex data that is missing or
// whose positions are not three floats, vertex or index ranges beyond their
// buffers, indices beyond their submesh's vertices. Mesh data comes from
// asset files, so none of it is trusted.
enum class UnusableMeshData {
  // Refuse the whole mesh with std::runtime_error.
  Refuse,
  // Leave out the submesh (or, for a bad index, the triangle) concerned.
  Skip,
};

// Whether a read also gathers what shading needs beside the positions.
enum class VertexAttributes {
  Positions,
  PositionsNormalsAndTextureCoordinates,
};

// The triangles of one vertex data of a mesh: its positions as they are, and
// three indices into them per triangle, from every submesh that draws from
// it. Normals (three floats) and texture coordinates (two floats, set 0)
// hold one entry per position when asked for and present in a usable form,
// and are empty otherwise.
struct VertexDataTriangles {
  const Ogre::VertexData* data = nullptr;
  std::vector<Ogre::Vector3> positions;
  std::vector<Ogre::Vector3> normals;
  std::vector<Ogre::Vector2> textureCoordinates;
  std::vector<std::uint32_t> triangles;
};

// The mesh's triangles grouped by vertex data, in submesh order; index
// starts are honoured, strips and fans become lists, and points and lines
// add no triangles. Data left out by `unusable` has no group.
std::vector<VertexDataTriangles> readTrianglesByVertexData(
    const Ogre::Mesh& mesh, const SubMeshVertexSource& vertexDataFor, UnusableMeshData unusable,
    VertexAttributes attributes = VertexAttributes::Positions);

// Reads the triangles of a mesh: vertex positions scaled per axis, then
// rotated, then moved, and three indices into them per triangle. Shared
// vertex data appears once however many submeshes use it; strips and fans
// become lists, and points and lines add no triangles. The lists are
// replaced. Positions are read as they are, finite or not.
void readMeshTriangles(const Ogre::Mesh& mesh, const SubMeshVertexSource& vertexDataFor, const Ogre::Vector3& position,
                       const Ogre::Quaternion& orientation, const Ogre::Vector3& scale, UnusableMeshData unusable,
                       std::vector<Ogre::Vector3>& vertices, std::vector<std::uint32_t>& indices);

namespace Bullet {

// The vertex positions and triangles of a mesh, scaled per axis, as the
// polygon colliders need them. Anything the reader cannot trust (positions
// other than three finite floats, ranges beyond a buffer, indices beyond the
// vertex data) is refused with std::runtime_error.
struct MeshGeometry {
  std::vector<Ogre::Vector3> vertices;
  // Three indices into `vertices` per triangle.
  std::vector<std::uint32_t> triangles;

  static MeshGeometry read(const Ogre::Mesh& mesh, const Ogre::Vector3& scale);
};

}  // namespace Bullet

}  // namespace Zorvane3D
