/*
 * Checks reading, queued editing, smoothing and offsetting of vertices on two meshes built in
 * code. The cube has separate vertices for each face, which shows whether vertices at one place
 * end up with one normal. The other mesh has two submeshes on shared vertices and one index
 * buffer, which shows whether index starts are honoured and shared data is changed just once. Each
 * test hands a mesh to a placed object, calls the function under test and reads the result back
 * through the object's accessors or the mesh's bounds.
 */
#include "engine/scene/LookTestFixture.h"

#include <OgreHardwareBufferManager.h>
#include <OgreManualObject.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSubMesh.h>

#include <array>
#include <cmath>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A cube of side 100 centred on the origin: four vertices of its own per
// face (24 in all), face normals, two triangles per face.
Ogre::MeshPtr makeCube(const std::string& name) {
  Ogre::ManualObject builder("builder_" + name);
  builder.begin("defaultMaterial", Ogre::RenderOperation::OT_TRIANGLE_LIST);
  const std::array<Ogre::Vector3, 6> normals = {Ogre::Vector3::UNIT_X,         Ogre::Vector3::NEGATIVE_UNIT_X,
                                                Ogre::Vector3::UNIT_Y,         Ogre::Vector3::NEGATIVE_UNIT_Y,
                                                Ogre::Vector3::UNIT_Z,         Ogre::Vector3::NEGATIVE_UNIT_Z};
  Ogre::uint32 base = 0;
  for (const Ogre::Vector3& n : normals) {
    // u, v and n form a right-handed frame: u cross v is n again. The corners listed below
    // therefore run counter-clockwise seen from outside, and the triangles' cross products point
    // outward along n.
    const Ogre::Vector3 u = n.perpendicular();
    const Ogre::Vector3 v = n.crossProduct(u);
    // As n, u and v lie along three different axes, each component of a corner is close to 1 or
    // -1. Its sign alone picks 50 or -50, and the results are exact enough to compare with ==.
    const std::array<Ogre::Vector3, 4> corners = {n - u - v, n + u - v, n + u + v, n - u + v};
    for (const Ogre::Vector3& corner : corners) {
      // perpendicular() is a unit vector: round to the cube's corners.
      builder.position(Ogre::Vector3(std::copysign(50.0f, corner.x), std::copysign(50.0f, corner.y),
                                     std::copysign(50.0f, corner.z)));
      builder.normal(n);
    }
    builder.quad(base, base + 1, base + 2, base + 3);
    // Each face adds four vertices, so face f starts at index 4 * f; the smoothing test relies on
    // this layout.
    base += 4;
  }
  builder.end();
  return builder.convertToMesh(name);
}

// Two submeshes on shared vertices and one index buffer, told apart only by
// their index starts: a triangle facing +z, then one facing +x.
Ogre::MeshPtr makeSharedIndexMesh(const std::string& name) {
  Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, Ogre::RGN_DEFAULT);
  auto* data = new Ogre::VertexData();
  // The mesh owns the vertex data from here on and deletes it.
  mesh->sharedVertexData = data;
  data->vertexCount = 6;
  data->vertexDeclaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
  // The normal starts after the three 4-byte floats of the position, which makes 24 bytes per
  // vertex, the size given to the buffer below.
  data->vertexDeclaration->addElement(0, 12, Ogre::VET_FLOAT3, Ogre::VES_NORMAL);
  // All normals start as zero, so a test sees a unit normal only if smoothing wrote it. The first
  // triangle's edges are +x and +y, whose cross product is +z; the second's are +y and +z, which
  // gives +x.
  const float vertices[6][6] = {{0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0},
                                {5, 0, 0, 0, 0, 0}, {5, 1, 0, 0, 0, 0}, {5, 0, 1, 0, 0, 0}};
  Ogre::HardwareVertexBufferSharedPtr buffer = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
      24, 6, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
  buffer->writeData(0, sizeof(vertices), vertices);
  data->vertexBufferBinding->setBinding(0, buffer);
  const Ogre::uint16 indices[6] = {0, 1, 2, 3, 4, 5};
  Ogre::HardwareIndexBufferSharedPtr indexBuffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
      Ogre::HardwareIndexBuffer::IT_16BIT, 6, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
  indexBuffer->writeData(0, sizeof(indices), indices);
  for (int s = 0; s < 2; ++s) {
    Ogre::SubMesh* sub = mesh->createSubMesh();
    sub->useSharedVertices = true;
    sub->indexData->indexBuffer = indexBuffer;
    // Submesh 0 reads indices 0 to 2 and submesh 1 reads 3 to 5. Code that ignored the start would
    // read the first triangle twice and never reach vertices 3 to 5.
    sub->indexData->indexStart = 3 * s;
    sub->indexData->indexCount = 3;
  }
  // A mesh made by hand gets no bounds from its buffers, so they are given here to match the
  // positions above.
  mesh->_setBounds(Ogre::AxisAlignedBox(0, 0, 0, 5, 1, 1));
  return mesh;
}

class VertexTest : public LookTest {
 protected:
  std::shared_ptr<TestSceneObject> cube() {
    auto object = place("cube", Ogre::Vector3(10, 20, 30));
    // Mesh names must be unique in the mesh manager, hence the object's id in the name.
    object->giveMesh(makeCube(object->getName() + object->getId()));
    return object;
  }
};

}  // namespace

TEST_F(VertexTest, smoothingGivesACornersVerticesOneNormal) {
  auto object = cube();
  ASSERT_EQ(object->getVertexCount(0), 24);
  std::vector<Ogre::Vector3> positions;
  ASSERT_TRUE(object->readSubmeshLocalPositions(0, positions));
  object->generateSmoothNormals();

  // The corner (50, 50, 50): the sum of the cross products of every
  // triangle that uses one of its three vertices.
  const Ogre::Vector3 corner(50, 50, 50);
  // Each triangle's cross product has length 100 * 100 = 10000 and points along its face's normal.
  // A face counts twice when its diagonal meets the corner and once otherwise, so the expected
  // normal need not be the plain mean of the three face normals.
  Ogre::Vector3 sum = Ogre::Vector3::ZERO;
  for (int face = 0; face < 6; ++face) {
    const int b = face * 4;
    for (const std::array<int, 3>& t : {std::array<int, 3>{b, b + 1, b + 2}, std::array<int, 3>{b, b + 2, b + 3}}) {
      const bool uses = positions[t[0]] == corner || positions[t[1]] == corner || positions[t[2]] == corner;
      if (uses) sum += (positions[t[1]] - positions[t[0]]).crossProduct(positions[t[2]] - positions[t[0]]);
    }
  }
  int atCorner = 0;
  for (int v = 0; v < 24; ++v) {
    if (positions[v] != corner) continue;
    Ogre::Vector3 normal;
    ASSERT_TRUE(object->getVertexNormal(0, v, normal));
    EXPECT_TRUE(normal.positionEquals(sum.normalisedCopy(), 1e-5f)) << v << ": " << normal;
    ++atCorner;
  }
  // One vertex from each of the three faces that meet there; the count also proves that the loop
  // compared something.
  EXPECT_EQ(atCorner, 3);
}

TEST_F(VertexTest, queuedEditsMoveVerticesAndBoundsButNotTheNode) {
  auto object = cube();
  std::vector<Ogre::Vector3> positions;
  ASSERT_TRUE(object->readSubmeshLocalPositions(0, positions));
  for (int v = 0; v < 24; ++v) {
    // Moves all three vertices of the corner, so the cube stays closed and three edits are queued.
    if (positions[v] == Ogre::Vector3(50, 50, 50)) object->setCustomVertex(0, v, 100, 50, 50);
  }
  object->setCustomVertex(-1, 0, 1, 1, 1);
  object->setCustomVertex(0, -1, 1, 1, 1);
  EXPECT_EQ(object->getCustomVertices().size(), 3u) << "negative indices are ignored";
  // These two pass the check for negative indices and are queued. They name a vertex and a submesh
  // that do not exist, and applying them must leave the bounds expected below untouched.
  object->setCustomVertex(0, 99999, 1, 1, 1);
  object->setCustomVertex(7, 0, 1, 1, 1);
  object->updateCustomVertices();
  EXPECT_TRUE(object->getCustomVertices().empty());

  const Ogre::MeshPtr& mesh = object->getEntity()->getMesh();
  EXPECT_FLOAT_EQ(mesh->getBounds().getMaximum().x, 100.0f);
  EXPECT_FLOAT_EQ(mesh->getBounds().getMinimum().x, -50.0f);
  // The box now runs from -50 to 100 in x and from -50 to 50 in y and z, so its size is (150, 100,
  // 100).
  EXPECT_FLOAT_EQ(mesh->getBoundingSphereRadius(), 0.5f * Ogre::Vector3(150, 100, 100).length());
  EXPECT_EQ(object->getNode()->getPosition(), Ogre::Vector3(10, 20, 30));
  Ogre::Vector3 moved;
  ASSERT_TRUE(object->getVertexLocalPosition(0, 0, moved));
  // Vertex 24 is one past the last of the 24, and submesh 1 does not exist.
  EXPECT_FALSE(object->getVertexLocalPosition(0, 24, moved));
  EXPECT_FALSE(object->getVertexLocalPosition(1, 0, moved));
}

TEST_F(VertexTest, worldPositionsIncludeThePivotTheEntityHangsOn) {
  auto object = cube();
  // Shifts the pivot, so the entity no longer sits at the object's own node. A result taken from
  // that node alone would be 10 short in x.
  object->setAxisX(10);
  updateGraph();
  Ogre::Vector3 local;
  Ogre::Vector3 world;
  ASSERT_TRUE(object->getVertexLocalPosition(0, 0, local));
  ASSERT_TRUE(object->getVertexWorldPosition(0, 0, world));
  expectNear(world, Ogre::Vector3(10, 20, 30) + Ogre::Vector3(10, 0, 0) + local, 1e-3f);
}

TEST_F(VertexTest, smoothingHonoursEachSubmeshsIndexStart) {
  auto object = place("shared", Ogre::Vector3::ZERO);
  object->giveMesh(makeSharedIndexMesh("sharedIndexMesh"));
  object->generateSmoothNormals();
  Ogre::Vector3 normal;
  ASSERT_TRUE(object->getVertexNormal(0, 0, normal));
  EXPECT_TRUE(normal.positionEquals(Ogre::Vector3::UNIT_Z, 1e-6f)) << normal;
  // Vertex 4 counts through the shared block, not from the submesh's first index, and belongs to
  // the triangle facing +x.
  ASSERT_TRUE(object->getVertexNormal(1, 4, normal));
  EXPECT_TRUE(normal.positionEquals(Ogre::Vector3::UNIT_X, 1e-6f)) << normal;
}

TEST_F(VertexTest, meshOffsetMovesEveryPositionOnce) {
  auto object = place("shared", Ogre::Vector3::ZERO);
  object->giveMesh(makeSharedIndexMesh("offsetMesh"));
  ZrvBase3D::offsetMeshVertices(object->getEntity()->getMesh(), Ogre::Vector3(1, 2, 3));
  Ogre::Vector3 position;
  ASSERT_TRUE(object->getVertexLocalPosition(1, 3, position));
  // Vertex 3 starts at (5, 0, 0). An offset applied once per submesh would have taken it to (7, 4,
  // 6).
  EXPECT_EQ(position, Ogre::Vector3(6, 2, 3));
  EXPECT_EQ(object->getEntity()->getMesh()->getBounds().getMaximum(), Ogre::Vector3(6, 3, 4));
}
