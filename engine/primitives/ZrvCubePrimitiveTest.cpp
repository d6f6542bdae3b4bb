/*
 * Checks the box's mesh as it is read back from the built shape: texture coordinates, size limits,
 * segment clamping, mirroring and bounds. Each test makes its own cube, changes it through the
 * constructor or the setters, and takes a ShapeGeometry snapshot, so a new snapshot is needed
 * after each change. Many expectations index vertices directly and so depend on the order in which
 * the mesh is written: three groups of opposite faces, whose vertices alternate between the two
 * faces of a pair.
 */
#include "engine/primitives/ZrvCubePrimitive.h"

#include "engine/primitives/PrimitiveTestFixture.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class CubePrimitiveTest : public PrimitiveTest {};

constexpr float kInfinity = std::numeric_limits<float>::infinity();

}  // namespace

TEST_F(CubePrimitiveTest, frontFaceShowsTheMiddleLowerCellOfTheAtlas) {
  const auto cube = std::make_shared<ZrvCubePrimitive>();
  const ShapeGeometry mesh = ShapeGeometry::of(*cube);
  // The front face's vertices are the first of each pair: 0, 2, 4, 6.
  const Ogre::Vector2 expected[] = {{1 / 3.0f, 0}, {1 / 3.0f, 0.5f}, {2 / 3.0f, 0}, {2 / 3.0f, 0.5f}};
  // Doubling the corner skips the back face's vertices. The corners run down v first and then
  // across u, so corner 2 is vertex 4 at (2/3, 0). The depth of 100 puts the whole face at z =
  // -50.
  for (int corner = 0; corner < 4; ++corner) {
    EXPECT_NEAR(mesh.uvs[2 * corner].x, expected[corner].x, 1e-6f) << corner;
    EXPECT_NEAR(mesh.uvs[2 * corner].y, expected[corner].y, 1e-6f) << corner;
    EXPECT_EQ(mesh.positions[2 * corner].z, -50.0f);
  }
}

TEST_F(CubePrimitiveTest, withoutTheAtlasEveryFaceShowsTheWholeTexture) {
  const auto cube = std::make_shared<ZrvCubePrimitive>(100, 100, 100, 1, 1, 1, false);
  const ShapeGeometry mesh = ShapeGeometry::of(*cube);
  // Grid point (1, 0) of each group: the first face's vertex and the
  // opposite face's, mirrored in u (back, right) or v (bottom).
  struct Case {
    const char* face;
    std::size_t vertex;
    Ogre::Vector2 uv;
  };
  // With one segment a group has 4 grid points of 2 vertices each, so the groups start at 0, 8 and
  // 16. Point (1, 0) is the third of its group: 8 + 4 = 12 for the top and 13 for the bottom.
  const Case cases[] = {
      {"front", 4, {1, 0}}, {"back", 5, {0, 0}},   {"top", 12, {1, 0}},
      {"bottom", 13, {1, 1}}, {"left", 20, {1, 0}}, {"right", 21, {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(mesh.uvs[c.vertex], c.uv) << c.face;
}

TEST_F(CubePrimitiveTest, sizeSettersKeepAMagnitudeAboveAThousandthWithTheArgumentsSign) {
  struct Case {
    float argument;
    float stored;
  };
  // The sign survives only on a finite, non-zero argument: -0.0005 becomes -0.001, while -0.0 and
  // negative infinity become +0.001.
  const Case cases[] = {
      {0, 0.001f},        {-0.0f, 0.001f}, {-0.0005f, -0.001f}, {0.0005f, 0.001f},
      {-20, -20},         {250, 250},      {kInfinity, 0.001f}, {-kInfinity, 0.001f},
      {std::numeric_limits<float>::quiet_NaN(), 0.001f},
  };
  const auto cube = std::make_shared<ZrvCubePrimitive>();
  for (const Case& c : cases) {
    cube->setWidth(c.argument);
    cube->setHeight(c.argument);
    cube->setDepth(c.argument);
    EXPECT_EQ(cube->getWidth(), c.stored) << c.argument;
    EXPECT_EQ(cube->getHeight(), c.stored) << c.argument;
    EXPECT_EQ(cube->getDepth(), c.stored) << c.argument;
    // The mesh reader refuses positions that are not finite; the box takes
    // the stored size.
    const Ogre::Vector3 extent = ShapeGeometry::of(*cube).extent();
    // The extent has no sign, so a stored -20 must measure 20. The tolerance scales with the size,
    // as a fixed one would hide errors at 0.001 or be too strict at 250.
    const float size = std::abs(c.stored);
    for (const float along : {extent.x, extent.y, extent.z}) EXPECT_NEAR(along, size, size * 1e-4f) << c.argument;
  }
}

TEST_F(CubePrimitiveTest, segmentCountsClampToOneToAHundred) {
  const auto cube = std::make_shared<ZrvCubePrimitive>();
  cube->setSegmentsW(250);
  cube->setSegmentsH(0);
  cube->setSegmentsD(-3);
  EXPECT_EQ(cube->getSegmentsW(), 100);
  EXPECT_EQ(cube->getSegmentsH(), 1);
  EXPECT_EQ(cube->getSegmentsD(), 1);
  // Each pair of faces has a grid one point larger than its segment counts: 101 x 2 for front and
  // back, 101 x 2 for top and bottom, 2 x 2 for left and right. That is 2 * 408 = 816 vertices.
  EXPECT_EQ(ShapeGeometry::of(*cube).positions.size(), 2u * (101 * 2 + 101 * 2 + 2 * 2));
}

TEST_F(CubePrimitiveTest, aNegativeWidthMirrorsTheBoxAndItsTextureButItStillFacesOutwards) {
  const auto cube = std::make_shared<ZrvCubePrimitive>();
  const ShapeGeometry plain = ShapeGeometry::of(*cube);
  cube->setWidth(-20);
  const ShapeGeometry mirrored = ShapeGeometry::of(*cube);

  EXPECT_EQ(cube->getWidth(), -20.0f);
  // The sign matters here: mirroring alone would turn the triangles inside out and give -200000.
  EXPECT_NEAR(mirrored.signedVolume(), 20.0 * 100 * 100, 1.0);
  // Stops the test on a mismatch, since the loop indexes both meshes by the same vertex.
  ASSERT_EQ(mirrored.positions.size(), plain.positions.size());
  for (std::size_t v = 0; v < plain.positions.size(); ++v) {
    // Same texture coordinates on the mirrored corner.
    EXPECT_EQ(mirrored.positions[v].x, plain.positions[v].x * -0.2f) << v;
    EXPECT_EQ(mirrored.uvs[v], plain.uvs[v]) << v;
    EXPECT_EQ(mirrored.normals[v], plain.normals[v] * Ogre::Vector3(-1, 1, 1)) << v;
  }
  // The left face (normal -X) now lies at +10 and faces +X.
  EXPECT_EQ(mirrored.positions[20].x, 10.0f);
  EXPECT_EQ(mirrored.normals[20], Ogre::Vector3::UNIT_X);
}

TEST_F(CubePrimitiveTest, boundsAreTheBoxWhateverTheSigns) {
  // The signs come in through the constructor, and each half size must still end up as a positive
  // maximum: width -20 gives -10 to 10.
  const auto cube = std::make_shared<ZrvCubePrimitive>(-20, 40, -60, 2, 2, 2);
  const Ogre::AxisAlignedBox& bounds = cube->getEntity()->getMesh()->getBounds();
  EXPECT_EQ(bounds.getMinimum(), Ogre::Vector3(-10, -20, -30));
  EXPECT_EQ(bounds.getMaximum(), Ogre::Vector3(10, 20, 30));
}
