/*
 * Checks the cylinder primitive, and the cone class through the same mesh layout: clamped counts,
 * limited sizes, the apex, side normals, the Z axis and missing parts. Shapes are built or
 * changed, then read back through ShapeGeometry. Fixed vertex numbers rely on the caps coming
 * before the side and on 16 segments with one ring, where each cap and the side take 34 vertices.
 */
#include "engine/primitives/ZrvCylinderPrimitive.h"

#include "engine/primitives/PrimitiveTestFixture.h"
#include "engine/primitives/ZrvConePrimitive.h"

#include <OgreEntity.h>
#include <OgreMath.h>
#include <OgreMesh.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class CylinderPrimitiveTest : public PrimitiveTest {};

// Infinity, not the largest finite float.
constexpr float kHugeFloat = std::numeric_limits<float>::infinity();

}  // namespace

TEST_F(CylinderPrimitiveTest, segmentsAroundClampToThreeAndRingsToOne) {
  const auto cylinder = std::make_shared<ZrvCylinderPrimitive>();
  struct Case {
    int argument;
    int around;
    int rings;
  };
  // One argument goes to both setters, which differ only in their lower limit: 2 becomes 3
  // segments around but stays 2 rings.
  const Case cases[] = {{2, 3, 2}, {1, 3, 1}, {0, 3, 1}, {1000, 100, 100}, {7, 7, 7}};
  for (const Case& c : cases) {
    cylinder->setSegmentsW(c.argument);
    cylinder->setSegmentsH(c.argument);
    EXPECT_EQ(cylinder->getSegmentsW(), c.around) << c.argument;
    EXPECT_EQ(cylinder->getSegmentsH(), c.rings) << c.argument;
    const auto w = static_cast<std::size_t>(c.around);
    const auto h = static_cast<std::size_t>(c.rings);
    // Two caps of 2 * (w + 1) vertices plus the side's grid. For 3 segments and 1 ring that is 16
    // + 8 = 24.
    EXPECT_EQ(ShapeGeometry::of(*cylinder).positions.size(), 4 * (w + 1) + (w + 1) * (h + 1)) << c.argument;
  }
}

TEST_F(CylinderPrimitiveTest, sizeSettersKeepRadiiAtZeroOrAboveAndTheHeightAboveAThousandth) {
  struct Case {
    float argument;
    float radius;
    float height;
  };
  // Radii may reach 0 but the height may not, so 0.0005 is kept as a radius and raised to 0.001 as
  // a height. Infinities and NaN fall to the lower limit instead of the upper end of the range.
  const Case cases[] = {
      {-5, 0, 0.001f},           {0, 0, 0.001f}, {0.0005f, 0.0005f, 0.001f}, {30, 30, 30},
      {kHugeFloat, 0, 0.001f},   {-kHugeFloat, 0, 0.001f},
      {std::numeric_limits<float>::quiet_NaN(), 0, 0.001f},
  };
  const auto cylinder = std::make_shared<ZrvCylinderPrimitive>();
  for (const Case& c : cases) {
    cylinder->setTopRadius(c.argument);
    cylinder->setRadius(c.argument);
    cylinder->setHeight(c.argument);
    EXPECT_EQ(cylinder->getTopRadius(), c.radius) << c.argument;
    EXPECT_EQ(cylinder->getBottomRadius(), c.radius) << c.argument;
    EXPECT_EQ(cylinder->getRadius(), c.radius) << c.argument;
    EXPECT_EQ(cylinder->getHeight(), c.height) << c.argument;
    // The mesh reader refuses positions that are not finite; the shape
    // takes the stored sizes, standing along y.
    const Ogre::Vector3 extent = ShapeGeometry::of(*cylinder).extent();
    EXPECT_NEAR(extent.y, c.height, c.height * 1e-4f) << c.argument;
    // The full diameter shows on both x and z because 16 segments put vertices on both axes; a
    // count not divisible by 4 would measure less. At radius 0 the tolerance is 0 too, so the
    // extent must be exactly 0.
    EXPECT_NEAR(extent.x, 2 * c.radius, c.radius * 1e-4f) << c.argument;
    EXPECT_NEAR(extent.z, 2 * c.radius, c.radius * 1e-4f) << c.argument;
  }
}

TEST_F(CylinderPrimitiveTest, aTopRadiusOfZeroDropsTheTopCapAndEndsTheSideAtAnApex) {
  const auto cylinder = std::make_shared<ZrvCylinderPrimitive>();
  // The setter turns -5 into 0, and the cap goes because of the radius, although its flag is still
  // set.
  cylinder->setTopRadius(-5);
  const ShapeGeometry mesh = ShapeGeometry::of(*cylinder);
  // Bottom cap and side only.
  EXPECT_EQ(mesh.positions.size(), 68u);
  // 48 for the bottom cap and 96 for the side. The side keeps its full count even though half of
  // its triangles have no area at the apex.
  EXPECT_EQ(mesh.indices.size(), 144u);
  // The side starts after the bottom cap's 34 vertices, and its first row of 17 is the top end.
  for (std::size_t i = 0; i <= 16; ++i) EXPECT_EQ(mesh.positions[34 + i], Ogre::Vector3(0, 50, 0)) << i;
  EXPECT_GT(mesh.signedVolume(), 0.0);
}

TEST_F(CylinderPrimitiveTest, coneHasItsApexUpItsBaseFacingDownAndSideNormalsTiltedUp) {
  const auto cone = std::make_shared<ZrvConePrimitive>();
  const ShapeGeometry mesh = ShapeGeometry::of(*cone);
  // Base cap first: centre and rim pairs at y = -50 facing down.
  EXPECT_EQ(mesh.positions[0], Ogre::Vector3(0, -50, 0));
  EXPECT_EQ(mesh.normals[1], Ogre::Vector3::NEGATIVE_UNIT_Y);
  EXPECT_EQ(mesh.positions[34], Ogre::Vector3(0, 50, 0));
  // The normal tilts by the angle whose tangent is the radius change over the height, 50 / 100. It
  // is the same all over the side, including the vertices at the apex.
  const float tilt = std::atan(50.0f / 100.0f) * Ogre::Math::fRad2Deg;
  EXPECT_NEAR(tilt, 26.565f, 1e-3f);
  for (std::size_t v = 34; v < mesh.positions.size(); ++v) {
    EXPECT_NEAR(std::asin(mesh.normals[v].y) * Ogre::Math::fRad2Deg, tilt, 1e-3f) << v;
  }
}

TEST_F(CylinderPrimitiveTest, withZUpTheTopEndLiesAtMinusZFacingMinusZ) {
  for (bool cone : {false, true}) {
    SCOPED_TRACE(cone ? "cone" : "cylinder");
    const std::shared_ptr<ZrvCylinderPrimitive> shape =
        cone ? std::make_shared<ZrvConePrimitive>(50, 100, 16, 1, true, false)
             : std::make_shared<ZrvCylinderPrimitive>(50, 50, 100, 16, 1, true, true, true, false);
    const ShapeGeometry mesh = ShapeGeometry::of(*shape);
    // The side's first row is the top end.
    const std::size_t sideStart = mesh.positions.size() - 34;
    EXPECT_EQ(mesh.positions[sideStart].z, -50.0f);
    // Only the cylinder starts with a top cap; the cone's first vertices belong to its base at the
    // other end.
    if (!cone) {
      EXPECT_EQ(mesh.positions[0], Ogre::Vector3(0, 0, -50));
      EXPECT_EQ(mesh.normals[0], Ogre::Vector3::NEGATIVE_UNIT_Z);
    }
  }
}

TEST_F(CylinderPrimitiveTest, capsAndSideAreEachLeftOutOnRequest) {
  struct Case {
    bool top;
    bool bottom;
    bool side;
    std::size_t vertices;
    std::size_t indices;
  };
  // With 17 columns a cap has 2 * 17 vertices and 3 * 16 indices, the side 17 * 2 vertices and 6 *
  // 16 indices.
  const Case cases[] = {
      {true, false, false, 34, 48}, {false, true, false, 34, 48}, {false, false, true, 34, 96},
      {false, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    const auto cylinder = std::make_shared<ZrvCylinderPrimitive>(50, 50, 100, 16, 1, c.top, c.bottom, c.side, true);
    // Even a shape with no parts must have an entity, with an empty mesh.
    ASSERT_NE(cylinder->getEntity(), nullptr);
    const ShapeGeometry mesh = ShapeGeometry::of(*cylinder);
    EXPECT_EQ(mesh.positions.size(), c.vertices) << c.top << c.bottom << c.side;
    EXPECT_EQ(mesh.indices.size(), c.indices) << c.top << c.bottom << c.side;
  }
}
