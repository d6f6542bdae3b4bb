/*
 * Builds knots through their public constructor and setters and compares the resulting mesh with
 * worked numbers. ShapeGeometry::of takes the geometry from a finished shape, so a test sets
 * values first and reads the mesh afterwards. The curve formula is also checked alone, through its
 * static function, without a mesh.
 */
#include "engine/primitives/ZrvKnotPrimitive.h"

#include "engine/primitives/PrimitiveTestFixture.h"
#include "engine/scene/SceneObjectTestFixture.h"

#include <gmock/gmock.h>

#include <limits>
#include <memory>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::ElementsAre;

namespace {

class KnotPrimitiveTest : public PrimitiveTest {};

}  // namespace

TEST_F(KnotPrimitiveTest, defaultKnotStartsAtItsFirstRingsInnerSide) {
  const auto knot = std::make_shared<ZrvKnotPrimitive>();
  const ShapeGeometry mesh = ShapeGeometry::of(*knot);
  // The curve starts at x = 150; the first vertex lies 30 nearer the axis, which is why its normal
  // points along -X.
  expectNear(mesh.positions[0], {120.00f, 0.105f, -0.210f}, 0.001f);
  expectNear(mesh.normals[0], {-1, 0.0035f, -0.0070f}, 1e-4f);
  expectNear(mesh.tangents[0], {-0.0078f, -0.4472f, 0.8944f}, 1e-4f);
  EXPECT_EQ(mesh.uvs[0], Ogre::Vector2(0, 1));
  // A ring has 9 vertices, so 9 is vertex 0's neighbour on the next ring and 10 the one beside it.
  EXPECT_THAT(std::vector<std::uint32_t>(mesh.indices.begin(), mesh.indices.begin() + 6),
              ElementsAre(10, 0, 9, 10, 1, 0));
}

TEST_F(KnotPrimitiveTest, theCurveWindsPTimesAroundTheAxisAndQTimesThroughTheHole) {
  EXPECT_EQ(ZrvKnotPrimitive::calculatePositionOnCurve(0, 2, 3, 100), Ogre::Vector3(150, 0, 0));
  // Half way round the axis with windings 2 and 2 is half a turn through the
  // hole: the inner side of the loop.
  const Ogre::Vector3 point = ZrvKnotPrimitive::calculatePositionOnCurve(Ogre::Math::PI, 2, 2, 100);
  expectNear(point, {-50, 0, 0}, 1e-4f);
}

TEST_F(KnotPrimitiveTest, settersClamp) {
  const auto knot = std::make_shared<ZrvKnotPrimitive>();
  knot->setTubularSegments(1000);
  knot->setRadialSegments(2);
  knot->setPWindings(0);
  knot->setQWindings(25);
  EXPECT_EQ(knot->getTubularSegments(), 300);
  EXPECT_EQ(knot->getRadialSegments(), 3);
  EXPECT_EQ(knot->getPWindings(), 1);
  EXPECT_EQ(knot->getQWindings(), 20);
  // 300 segments need 301 rings and 3 sides need 4 vertices, because both seams are doubled.
  EXPECT_EQ(ShapeGeometry::of(*knot).positions.size(), 301u * 4);
  for (float size : {0.0f, -std::numeric_limits<float>::infinity()}) {
    knot->setTubeRadius(size);
    EXPECT_EQ(knot->getTubeRadius(), 0.001f) << size;
  }
}

TEST_F(KnotPrimitiveTest, windingsSharingAFactorOrBothOneStillBuild) {
  const auto knot = std::make_shared<ZrvKnotPrimitive>();
  for (int windings : {1, 4}) {
    knot->setPWindings(windings);
    knot->setQWindings(windings);
    const ShapeGeometry mesh = ShapeGeometry::of(*knot);
    // Windings change the curve but not the grid: 65 rings of 9 vertices remain.
    EXPECT_EQ(mesh.positions.size(), 585u) << windings;
    EXPECT_GT(mesh.signedVolume(), 0.0) << windings;
  }
}
