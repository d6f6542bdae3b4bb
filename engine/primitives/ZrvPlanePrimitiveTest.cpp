/*
 * Checks the plane's grid against small cases whose vertices and indices can be worked out by
 * hand, then the rules of its setters. The order of vertices and indices is part of what is
 * tested, so changing the loops in buildMesh changes these expectations even if the plane looks
 * the same.
 */
#include "engine/primitives/ZrvPlanePrimitive.h"

#include "engine/primitives/PrimitiveTestFixture.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <gmock/gmock.h>

#include <limits>
#include <memory>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

class PlanePrimitiveTest : public PrimitiveTest {};

}  // namespace

TEST_F(PlanePrimitiveTest, fourByTwoPlaneHasItsVerticesAndTrianglesInOrder) {
  const auto plane = std::make_shared<ZrvPlanePrimitive>(4, 2, 2, 1, true);
  const ShapeGeometry mesh = ShapeGeometry::of(*plane);
  EXPECT_THAT(mesh.positions, ElementsAre(Ogre::Vector3(-2, 0, -1), Ogre::Vector3(0, 0, -1), Ogre::Vector3(2, 0, -1),
                                          Ogre::Vector3(-2, 0, 1), Ogre::Vector3(0, 0, 1), Ogre::Vector3(2, 0, 1)));
  // The front row holds vertices 0 to 2 and the next row 3 to 5; each cell is split along the
  // diagonal from its first corner, 0 to 4 and 1 to 5.
  EXPECT_THAT(mesh.indices, ElementsAreArray({0u, 3u, 4u, 0u, 4u, 1u, 1u, 4u, 5u, 1u, 5u, 2u}));
  // Texture coordinates from (0, 0) at the -X, -Z corner to (1, 1).
  EXPECT_EQ(mesh.uvs.front(), Ogre::Vector2(0, 0));
  EXPECT_EQ(mesh.uvs.back(), Ogre::Vector2(1, 1));
}

TEST_F(PlanePrimitiveTest, withZUpThePlaneStandsInXYFacingMinusZ) {
  const auto plane = std::make_shared<ZrvPlanePrimitive>(4, 2, 2, 1, false);
  const ShapeGeometry mesh = ShapeGeometry::of(*plane);
  EXPECT_EQ(mesh.positions.front(), Ogre::Vector3(-2, -1, 0));
  EXPECT_EQ(mesh.positions.back(), Ogre::Vector3(2, 1, 0));
  EXPECT_EQ(mesh.normals.front(), Ogre::Vector3::NEGATIVE_UNIT_Z);
}

TEST_F(PlanePrimitiveTest, sizesKeepTheirSignButBuildByMagnitude) {
  struct Case {
    float argument;
    float stored;
    float built;
  };
  // -0.0005 is too small and becomes +0.001, losing its sign, while -8 is stored as -8 and built 8
  // wide.
  const Case cases[] = {
      {-0.0005f, 0.001f, 0.001f}, {0, 0.001f, 0.001f}, {-8, -8, 8}, {8, 8, 8},
      {std::numeric_limits<float>::infinity(), 0.001f, 0.001f},
      {std::numeric_limits<float>::quiet_NaN(), 0.001f, 0.001f},
  };
  const auto plane = std::make_shared<ZrvPlanePrimitive>();
  for (const Case& c : cases) {
    plane->setWidth(c.argument);
    EXPECT_EQ(plane->getWidth(), c.stored) << c.argument;
    // The entity is fetched again for each case, since setWidth replaces it.
    EXPECT_FLOAT_EQ(plane->getEntity()->getMesh()->getBounds().getSize().x, c.built) << c.argument;
  }
}

TEST_F(PlanePrimitiveTest, segmentCountsClampToOneToAHundred) {
  const auto plane = std::make_shared<ZrvPlanePrimitive>();
  plane->setSegmentsH(0);
  plane->setSegmentsW(101);
  EXPECT_EQ(plane->getSegmentsH(), 1);
  EXPECT_EQ(plane->getSegmentsW(), 100);
  // 100 columns by 1 row, 6 indices per cell.
  EXPECT_EQ(ShapeGeometry::of(*plane).indices.size(), 600u);
}
