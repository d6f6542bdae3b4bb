/*
 * Exercises the mesh readers on small meshes built in code by PhysicsTestScene. Most tests read
 * through MeshGeometry::read, which refuses bad data; the last two call the readers beneath it, to
 * reach skipping and the shading attributes. Several tests first build a valid mesh and then alter
 * its ranges or vertex declaration in place, so the same mesh can be read again after each change.
 */
#include "engine/physics/MeshGeometry.h"

#include "engine/physics/PhysicsTestScene.h"

#include <OgreHardwareBufferManager.h>
#include <OgreQuaternion.h>
#include <OgreSubMesh.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using namespace Zorvane3D;
using Bullet::MeshGeometry;
using Testing::PhysicsTestScene;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using V = Ogre::Vector3;

namespace {

// GoogleTest creates a new fixture for each test, so every test gets its own scene and meshes
// altered in one cannot reach another.
class MeshGeometryTest : public ::testing::Test {
 protected:
  PhysicsTestScene scene;
};

}  // namespace

TEST_F(MeshGeometryTest, sharedVerticesAreReadOnceAndScaled) {
  const std::vector<V> shared{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  PhysicsTestScene::SubMeshSpec first{{}, {0, 1, 2}};
  PhysicsTestScene::SubMeshSpec second{{}, {0, 2, 3}, true};
  PhysicsTestScene::SubMeshSpec own{{{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, {2, 1, 0}, true};
  // The submesh with its own vertices sits between the two that share, so the result shows that
  // the shared group is reused after another group has been added.
  const auto mesh = scene.makeMesh(shared, {first, own, second});

  const MeshGeometry geometry = MeshGeometry::read(*mesh, V(2, 3, -1));

  // The four shared vertices come first and appear once, followed by the three of the middle
  // submesh. Scaling is per axis: (5, 5, 5) times (2, 3, -1) is (10, 15, -5).
  EXPECT_THAT(geometry.vertices, ElementsAre(V(0, 0, 0), V(2, 0, 0), V(0, 3, 0), V(0, 0, -1), V(10, 15, -5),
                                             V(12, 15, -5), V(10, 18, -5)));
  // The middle submesh's vertices start at 4, so its 2, 1, 0 becomes 6, 5, 4, while the last
  // submesh again uses the shared vertices from 0.
  EXPECT_THAT(geometry.triangles, ElementsAre(0, 1, 2, 6, 5, 4, 0, 2, 3));
}

TEST_F(MeshGeometryTest, stripsAndFansBecomeTriangleLists) {
  const std::vector<V> five{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
  PhysicsTestScene::SubMeshSpec strip{five, {0, 1, 2, 3, 4}};
  strip.operation = Ogre::RenderOperation::OT_TRIANGLE_STRIP;
  PhysicsTestScene::SubMeshSpec fan{five, {}};
  fan.operation = Ogre::RenderOperation::OT_TRIANGLE_FAN;
  PhysicsTestScene::SubMeshSpec lines{five, {0, 1, 1, 2}};
  lines.operation = Ogre::RenderOperation::OT_LINE_LIST;
  const auto mesh = scene.makeMesh({}, {strip, fan, lines});

  const MeshGeometry geometry = MeshGeometry::read(*mesh, V::UNIT_SCALE);

  // Three submeshes with five vertices each: the lines add no triangles, but their vertices are
  // still in the list.
  EXPECT_EQ(geometry.vertices.size(), 15u);
  // The fan has no index buffer: its vertices are taken in order.
  EXPECT_THAT(geometry.triangles, ElementsAreArray<std::uint32_t>({0, 1, 2, 1, 2, 3, 2, 3, 4,  //
                                                                   5, 6, 7, 5, 7, 8, 5, 8, 9}));
}

TEST_F(MeshGeometryTest, indexBeyondTheVertexDataIsRefused) {
  // Three vertices allow indices 0 to 2, so 3 is the smallest index that must be refused.
  const auto mesh = scene.makeMesh({}, {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 3}}});
  EXPECT_THROW(MeshGeometry::read(*mesh, V::UNIT_SCALE), std::runtime_error);
}

TEST_F(MeshGeometryTest, rangesBeyondTheirBuffersAreRefused) {
  const auto vertexOverrun = scene.makeMesh({}, {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}}});
  // The count stays 3, so the range now ends at vertex 4 of a buffer that holds 3.
  vertexOverrun->getSubMesh(0)->vertexData->vertexStart = 1;
  EXPECT_THROW(MeshGeometry::read(*vertexOverrun, V::UNIT_SCALE), std::runtime_error);

  const auto indexOverrun = scene.makeMesh({}, {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}}});
  // Start 2 plus count 3 asks for five indices where the buffer has three.
  indexOverrun->getSubMesh(0)->indexData->indexStart = 2;
  EXPECT_THROW(MeshGeometry::read(*indexOverrun, V::UNIT_SCALE), std::runtime_error);
}

TEST_F(MeshGeometryTest, positionsOtherThanThreeFiniteFloatsAreRefused) {
  const auto mesh = scene.makeMesh({}, {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}}});
  Ogre::VertexData* data = mesh->getSubMesh(0)->vertexData;
  const float notANumber[3] = {0, std::numeric_limits<float>::quiet_NaN(), 0};
  // Byte 12 is the start of the second vertex, each position being three 4-byte floats, so its y
  // becomes NaN. The reader passes such values on; the check at the end of MeshGeometry::read
  // refuses them.
  data->vertexBufferBinding->getBuffer(0)->writeData(12, sizeof(notANumber), notANumber);
  EXPECT_THROW(MeshGeometry::read(*mesh, V::UNIT_SCALE), std::runtime_error);

  data->vertexDeclaration->modifyElement(0, 0, 0, Ogre::VET_FLOAT2, Ogre::VES_POSITION);
  EXPECT_THROW(MeshGeometry::read(*mesh, V::UNIT_SCALE), std::runtime_error);
  data->vertexDeclaration->removeAllElements();
  EXPECT_THROW(MeshGeometry::read(*mesh, V::UNIT_SCALE), std::runtime_error);
}

TEST_F(MeshGeometryTest, rangesStartWhereTheirDataSays) {
  // The leading vertex and the first three indices are decoys. Index 9 would be refused for a
  // range of three vertices, so the read succeeds only if it stays within the index range.
  const auto mesh = scene.makeMesh({}, {{{{9, 9, 9}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {9, 9, 9, 2, 1, 0}}});
  Ogre::SubMesh* sub = mesh->getSubMesh(0);
  sub->vertexData->vertexStart = 1;
  sub->vertexData->vertexCount = 3;
  sub->indexData->indexStart = 3;
  sub->indexData->indexCount = 3;

  const MeshGeometry geometry = MeshGeometry::read(*mesh, V::UNIT_SCALE);

  EXPECT_THAT(geometry.vertices, ElementsAre(V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)));
  // Indices count from the start of the vertex range, not of the buffer: index 0 is the vertex at
  // (0, 0, 0), the second one stored.
  EXPECT_THAT(geometry.triangles, ElementsAre(2, 1, 0));
}

TEST_F(MeshGeometryTest, aSkippingReadLeavesOutOnlyWhatItCannotUse) {
  const std::vector<V> triangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // In order: one to lose its positions, one to get a bad index range, one with a bad index in its
  // second triangle, two on the shared vertices, and an intact one last to show that reading
  // carries on.
  const std::vector<PhysicsTestScene::SubMeshSpec> subMeshes{
      {triangle, {0, 1, 2}}, {triangle, {0, 1, 2}}, {triangle, {0, 1, 2, 0, 1, 7}},
      {{}, {2, 1, 0}},       {{}, {0, 1, 2}},       {triangle, {1, 2, 0}},
  };
  const auto mesh = scene.makeMesh({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, subMeshes);
  mesh->getSubMesh(0)->vertexData->vertexDeclaration->removeAllElements();
  mesh->getSubMesh(1)->indexData->indexStart = 2;
  // The shared data is not offered at all.
  const auto source = [&mesh](const Ogre::SubMesh& sub, unsigned short) -> const Ogre::VertexData* {
    return sub.useSharedVertices ? nullptr : meshVertexData(*mesh, sub);
  };
  std::vector<V> vertices;
  std::vector<std::uint32_t> triangles;

  readMeshTriangles(*mesh, source, V::ZERO, Ogre::Quaternion::IDENTITY, V::UNIT_SCALE, UnusableMeshData::Skip, vertices,
                    triangles);

  // The second submesh fails only at its indices, after its vertices were stored, so they stay and
  // take places 0 to 2.
  ASSERT_EQ(vertices.size(), 9u) << "the second, third and last submeshes' vertices";
  // The third submesh starts at vertex 3 and keeps its first triangle as 3, 4, 5. The last starts
  // at 6, which turns 1, 2, 0 into 7, 8, 6.
  EXPECT_THAT(triangles, ElementsAre(3, 4, 5, 7, 8, 6)) << "no position, an index range beyond its buffer, an "
                                                           "index beyond its vertices and no vertex data: left out";
  EXPECT_THROW(readMeshTriangles(*mesh, source, V::ZERO, Ogre::Quaternion::IDENTITY, V::UNIT_SCALE,
                                 UnusableMeshData::Refuse, vertices, triangles),
               std::runtime_error);
}

TEST_F(MeshGeometryTest, normalsAndTextureCoordinatesAreReadOnlyInTheFormTheyAreTrustedIn) {
  const auto mesh = scene.makeMesh({}, {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}}});
  Ogre::VertexData* data = mesh->getSubMesh(0)->vertexData;
  // Normal and texture coordinates interleaved in a buffer of their own.
  const float shading[] = {0, 0, 1, 0.25f, 0.5f, 0, 1, 0, 0.75f, 1, 1, 0, 0, 1, 0};
  const auto buffer = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
      5 * sizeof(float), 3, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
  buffer->writeData(0, sizeof(shading), shading);
  data->vertexBufferBinding->setBinding(1, buffer);
  data->vertexDeclaration->addElement(1, 0, Ogre::VET_FLOAT3, Ogre::VES_NORMAL);
  data->vertexDeclaration->addElement(1, 12, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES);
  const auto read = [&mesh](VertexAttributes attributes) {
    return readTrianglesByVertexData(
        *mesh, [&mesh](const Ogre::SubMesh& sub, unsigned short) { return meshVertexData(*mesh, sub); },
        UnusableMeshData::Refuse, attributes);
  };

  // front() refers into a temporary vector, so the group is copied before that vector goes away.
  const VertexDataTriangles full = read(VertexAttributes::PositionsNormalsAndTextureCoordinates).front();
  EXPECT_THAT(full.normals, ElementsAre(V(0, 0, 1), V(0, 1, 0), V(1, 0, 0)));
  EXPECT_THAT(full.textureCoordinates,
              ElementsAre(Ogre::Vector2(0.25f, 0.5f), Ogre::Vector2(0.75f, 1), Ogre::Vector2(1, 0)));
  EXPECT_TRUE(read(VertexAttributes::Positions).front().normals.empty()) << "only when asked for";

  // Packed normals and coordinates reaching past the vertex are left out;
  // the positions still serve.
  data->vertexDeclaration->modifyElement(1, 1, 0, Ogre::VET_UBYTE4_NORM, Ogre::VES_NORMAL);
  // Two floats from byte 16 end at byte 24, past the 20 bytes of a vertex.
  data->vertexDeclaration->modifyElement(2, 1, 16, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES);
  const VertexDataTriangles packed = read(VertexAttributes::PositionsNormalsAndTextureCoordinates).front();
  EXPECT_EQ(packed.positions.size(), 3u);
  EXPECT_TRUE(packed.normals.empty());
  EXPECT_TRUE(packed.textureCoordinates.empty());
}
