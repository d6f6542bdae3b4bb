/*
 * Checks a default sphere's vertices against values worked out by hand, then the limits its
 * setters enforce. Each case builds its own sphere and reads the mesh back through ShapeGeometry.
 */
#include "engine/primitives/ZrvSpherePrimitive.h"

#include "engine/primitives/PrimitiveTestFixture.h"
#include "engine/scene/SceneObjectTestFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class SpherePrimitiveTest : public PrimitiveTest {};

}  // namespace

TEST_F(SpherePrimitiveTest, vertexSeventeenStartsTheFirstRingAboveTheLowerPole) {
  const auto sphere = std::make_shared<ZrvSpherePrimitive>();
  const ShapeGeometry mesh = ShapeGeometry::of(*sphere);
  // With 16 segments around, a ring has 17 vertices because the seam is doubled, so index 17 opens
  // ring 1. It lies 180 / 12 = 15 degrees from the pole: 50 * sin 15 = 12.94 out and 50 * cos 15 =
  // 48.30 down.
  expectNear(mesh.positions[17], {12.94f, -48.30f, 0}, 0.005f);
  expectNear(mesh.normals[17], {0.2588f, -0.9659f, 0}, 1e-4f);
  EXPECT_NEAR(mesh.uvs[17].x, 0.0f, 1e-6f);
  EXPECT_NEAR(mesh.uvs[17].y, 1 / 12.0f, 1e-6f);
  EXPECT_EQ(mesh.positions[0], Ogre::Vector3(0, -50, 0));
  EXPECT_EQ(mesh.tangents[0], Ogre::Vector3::UNIT_X) << "a pole's tangent";
}

TEST_F(SpherePrimitiveTest, settersClampAndYUpTakesAnyNonZero) {
  const auto sphere = std::make_shared<ZrvSpherePrimitive>();
  sphere->setSegmentsH(1);
  sphere->setSegmentsW(500);
  EXPECT_EQ(sphere->getSegmentsH(), 2);
  EXPECT_EQ(sphere->getSegmentsW(), 100);
  // Two fans meeting at the equator.
  EXPECT_EQ(ShapeGeometry::of(*sphere).indices.size(), 6u * 100 * 1);
  sphere->setYUp(5);
  EXPECT_TRUE(sphere->getYUp());
  sphere->setYUp(0);
  EXPECT_FALSE(sphere->getYUp());
  EXPECT_EQ(ShapeGeometry::of(*sphere).positions[0], Ogre::Vector3(0, 0, -50));
}

TEST_F(SpherePrimitiveTest, aRadiusNotAboveAThousandthOrNotFiniteBecomesAThousandth) {
  const auto sphere = std::make_shared<ZrvSpherePrimitive>();
  // NaN needs its own entry: it compares false with every number, so a plain less-than test would
  // let it through.
  for (float radius : {0.0f, -3.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    sphere->setRadius(radius);
    EXPECT_EQ(sphere->getRadius(), 0.001f) << radius;
  }
  // So small a sphere has no ring far enough from the axis for a tangent.
  for (const Ogre::Vector3& tangent : ShapeGeometry::of(*sphere).tangents) EXPECT_EQ(tangent, Ogre::Vector3::UNIT_X);
}
