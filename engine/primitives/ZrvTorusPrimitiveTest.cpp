/*
 * Pins the torus's first vertex for both axes and the limits its setters enforce, reading the mesh
 * back through ShapeGeometry.
 */
#include "engine/primitives/ZrvTorusPrimitive.h"

#include "engine/primitives/PrimitiveTestFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class TorusPrimitiveTest : public PrimitiveTest {};

}  // namespace

TEST_F(TorusPrimitiveTest, vertexZeroLiesOnTheOuterEquatorWhicheverTheAxis) {
  for (int yUp : {1, 0}) {
    SCOPED_TRACE(yUp ? "Y up" : "Z up");
    const auto torus = std::make_shared<ZrvTorusPrimitive>();
    torus->setYUp(yUp);
    const ShapeGeometry mesh = ShapeGeometry::of(*torus);
    // At i = 0 and j = 0 both angles are zero, so x is 100 + 50 and, of the values checked here,
    // only the tangent depends on the axis.
    EXPECT_EQ(mesh.positions[0], Ogre::Vector3(150, 0, 0));
    EXPECT_EQ(mesh.normals[0], Ogre::Vector3::UNIT_X);
    EXPECT_EQ(mesh.tangents[0], yUp ? Ogre::Vector3::UNIT_Z : Ogre::Vector3::UNIT_Y);
    EXPECT_EQ(mesh.uvs[0], Ogre::Vector2(0, 1));
  }
}

TEST_F(TorusPrimitiveTest, settersClamp) {
  const auto torus = std::make_shared<ZrvTorusPrimitive>();
  torus->setSegmentsT(2);
  torus->setSegmentsR(500);
  EXPECT_EQ(torus->getSegmentsT(), 3);
  EXPECT_EQ(torus->getSegmentsR(), 100);
  for (float size : {0.0f, std::numeric_limits<float>::infinity()}) {
    torus->setTubeRadius(size);
    torus->setRadius(size);
    EXPECT_EQ(torus->getTubeRadius(), 0.001f) << size;
    EXPECT_EQ(torus->getRadius(), 0.001f) << size;
  }
  // A tube wider than the ring is kept.
  torus->setRadius(10);
  torus->setTubeRadius(40);
  EXPECT_EQ(torus->getTubeRadius(), 40.0f);
  // 101 columns for 100 segments and 4 rows for 3, since the seam is doubled both ways: 404
  // vertices.
  EXPECT_EQ(ShapeGeometry::of(*torus).positions.size(), 101u * 4);
}
