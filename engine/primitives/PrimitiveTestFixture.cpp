/*
 * Supports the tests of the procedural shapes: it reads a built mesh back into plain vectors,
 * measures it, and counts or marks engine objects. ShapeGeometry::of fills the vectors from the
 * entity's mesh, and the measuring methods work on that copy alone, so later rebuilds of the shape
 * do not affect it. The fixture's counts and marks let a test compare the engine's state before
 * and after an operation.
 */
#include "engine/primitives/PrimitiveTestFixture.h"

#include "engine/physics/MeshGeometry.h"

#include <OgreEntity.h>
#include <OgreHardwareBuffer.h>
#include <OgreHardwareIndexBuffer.h>
#include <OgreHardwareVertexBuffer.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubMesh.h>

#include <array>
#include <cstring>

namespace Zorvane3D::Testing {

namespace {

constexpr const char* kMarker = "testMarker";

// The float components of one vertex element, vertex after vertex.
template <std::size_t Components>
std::vector<std::array<float, Components>> readElement(const Ogre::VertexData& data,
                                                       Ogre::VertexElementSemantic semantic) {
  std::vector<std::array<float, Components>> values;
  const Ogre::VertexElement* element = data.vertexDeclaration->findElementBySemantic(semantic);
  // The size in bytes must match exactly: a tangent stored as four floats has 16 bytes, not 12,
  // and gives an empty result rather than a cut one.
  if (!element || element->getSize() != Components * sizeof(float) || data.vertexCount == 0) return values;
  const Ogre::HardwareVertexBufferSharedPtr& buffer = data.vertexBufferBinding->getBuffer(element->getSource());
  Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
  const auto* first =
      static_cast<const unsigned char*>(lock.pData) + data.vertexStart * buffer->getVertexSize() + element->getOffset();
  values.resize(data.vertexCount);
  for (std::size_t v = 0; v < data.vertexCount; ++v) {
    std::memcpy(values[v].data(), first + v * buffer->getVertexSize(), sizeof(float) * Components);
  }
  return values;
}

}  // namespace

ShapeGeometry ShapeGeometry::of(const ZrvBase3D& object) {
  ShapeGeometry geometry;
  const Ogre::MeshPtr& mesh = object.getEntity()->getMesh();
  const Bullet::MeshGeometry read = Bullet::MeshGeometry::read(*mesh, Ogre::Vector3::UNIT_SCALE);
  geometry.positions = read.vertices;
  geometry.indices = read.triangles;
  // A mesh without sections has no index buffer or declaration to look at, so the remaining fields
  // keep their defaults.
  if (mesh->getNumSubMeshes() == 0) return geometry;
  const Ogre::SubMesh& sub = *mesh->getSubMesh(0);
  geometry.sixteenBitIndices = sub.indexData->indexBuffer->getType() == Ogre::HardwareIndexBuffer::IT_16BIT;
  for (const Ogre::VertexElement& element : sub.vertexData->vertexDeclaration->getElements()) {
    geometry.semantics.push_back(element.getSemantic());
  }
  for (const auto& n : readElement<3>(*sub.vertexData, Ogre::VES_NORMAL))
    geometry.normals.emplace_back(n[0], n[1], n[2]);
  for (const auto& t : readElement<3>(*sub.vertexData, Ogre::VES_TANGENT)) {
    geometry.tangents.emplace_back(t[0], t[1], t[2]);
  }
  for (const auto& uv : readElement<2>(*sub.vertexData, Ogre::VES_TEXTURE_COORDINATES)) {
    geometry.uvs.emplace_back(uv[0], uv[1]);
  }
  return geometry;
}

Ogre::Vector3 ShapeGeometry::extent() const {
  // Without positions there is no first corner to start from, so the extent is zero.
  if (positions.empty()) return Ogre::Vector3::ZERO;
  Ogre::Vector3 low = positions.front();
  Ogre::Vector3 high = positions.front();
  for (const Ogre::Vector3& position : positions) {
    low.makeFloor(position);
    high.makeCeil(position);
  }
  return high - low;
}

// Each triangle forms a tetrahedron with the origin. For a = (1, 0, 0), b = (0, 1, 0), c = (0, 0,
// 1), b × c is (1, 0, 0) and the share is 1/6; swapping b and c gives -1/6. Over a closed surface
// the sum does not depend on where the origin lies; over an open one it does.
double ShapeGeometry::signedVolume() const {
  double volume = 0;
  // Written as `i + 2 < size` because subtracting from an unsigned size would wrap for an empty
  // list.
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const Ogre::Vector3& a = positions[indices[i]];
    const Ogre::Vector3& b = positions[indices[i + 1]];
    const Ogre::Vector3& c = positions[indices[i + 2]];
    // Worked in double, since shares of opposite sign cancel and float rounding would show in the
    // sum.
    const double cross[3] = {static_cast<double>(b.y) * c.z - static_cast<double>(b.z) * c.y,
                             static_cast<double>(b.z) * c.x - static_cast<double>(b.x) * c.z,
                             static_cast<double>(b.x) * c.y - static_cast<double>(b.y) * c.x};
    volume += (a.x * cross[0] + a.y * cross[1] + a.z * cross[2]) / 6.0;
  }
  return volume;
}

// Triangle 2 uses indices 6, 7 and 8. The length of the result is twice the triangle's area, so a
// degenerate triangle gives zero. `t` must be below triangleCount(), as nothing is checked here.
Ogre::Vector3 ShapeGeometry::faceNormal(std::size_t t) const {
  const Ogre::Vector3& a = positions[indices[3 * t]];
  return (positions[indices[3 * t + 1]] - a).crossProduct(positions[indices[3 * t + 2]] - a);
}

void PrimitiveTest::SetUp() {
  // The base and the scene come first, because getSingleton() needs a material manager that
  // already exists.
  TimedEngineTest::SetUp();
  setupScene();
  Ogre::MaterialManager::getSingleton().create("defaultMaterial", Ogre::RGN_DEFAULT);
}

std::size_t PrimitiveTest::meshCount() {
  std::size_t count = 0;
  for (auto it = Ogre::MeshManager::getSingleton().getResourceIterator(); it.hasMoreElements(); it.moveNext()) ++count;
  return count;
}

namespace {

// Reads the place a node has in its scene manager's list of every node.
struct NodeIndex : Ogre::SceneNode {
  // The member is protected, but a pointer to it may be formed through a derived class. Its type
  // belongs to the class that declares it, so it applies to any scene node and no NodeIndex is
  // ever made.
  static std::size_t of(const Ogre::SceneNode& node) { return node.*(&NodeIndex::mGlobalIndex); }
};

}  // namespace

std::size_t PrimitiveTest::sceneNodeCount(Ogre::SceneManager& scene) {
  // The scene manager lists every node it made, in the graph or not; a new
  // node goes last.
  Ogre::SceneNode* probe = scene.createSceneNode();
  // Indices start at 0, so with five nodes present the probe gets 5, the count without itself.
  // Destroying it keeps the next count unchanged.
  const std::size_t count = NodeIndex::of(*probe);
  scene.destroySceneNode(probe);
  return count;
}

void PrimitiveTest::mark(Ogre::Entity& entity) { entity.getUserObjectBindings().setUserAny(kMarker, Ogre::Any(true)); }

bool PrimitiveTest::isMarked(const Ogre::Entity& entity) {
  // Only the presence of a value is tested. The mark lives on the entity, so one made by a rebuild
  // starts without it.
  return entity.getUserObjectBindings().getUserAny(kMarker).has_value();
}

}  // namespace Zorvane3D::Testing
