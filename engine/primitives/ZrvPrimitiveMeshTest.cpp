// What every shape's mesh shares: counts, vertex format, 16-bit indices,
// outward faces with normals and tangents that agree with them.
#include "engine/primitives/PrimitiveTestFixture.h"
#include "engine/primitives/ZrvConePrimitive.h"
#include "engine/primitives/ZrvCylinderPrimitive.h"
#include "engine/primitives/ZrvCubePrimitive.h"
#include "engine/primitives/ZrvKnotPrimitive.h"
#include "engine/primitives/ZrvPlanePrimitive.h"
#include "engine/primitives/ZrvSpherePrimitive.h"
#include "engine/primitives/ZrvTorusPrimitive.h"

#include <OgreAxisAlignedBox.h>
#include <OgreEntity.h>
#include <OgreHardwareVertexBuffer.h>
#include <OgreMesh.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::UnorderedElementsAre;

namespace {

class PrimitiveMeshTest : public PrimitiveTest {};

// A shape as a test names it, made fresh on each call.
struct ShapeCase {
  std::string name;
  std::function<std::shared_ptr<ZrvBase3D>()> make;
};

template <class Shape>
std::shared_ptr<ZrvBase3D> defaultShape() {
  return std::make_shared<Shape>();
}

// Switches the axis after construction, so the result comes from a rebuild. The cylinder and the
// cone take their axis as a constructor argument instead.
template <class Shape>
std::shared_ptr<ZrvBase3D> zUpShape() {
  auto shape = std::make_shared<Shape>();
  shape->setYUp(0);
  return shape;
}

// The six closed shapes, with Y up and with Z up.
std::vector<ShapeCase> closedShapes() {
  // Mirroring a cube along one or three axes would turn its faces inside out if the winding were
  // not adjusted, while two mirrored axes cancel out; the three negative cubes cover these cases.
  // Names starting with \"knot\" matter: the centring test skips shapes by that prefix.
  return {
      {"cube", defaultShape<ZrvCubePrimitive>},
      {"cylinder", defaultShape<ZrvCylinderPrimitive>},
      {"cone", defaultShape<ZrvConePrimitive>},
      {"sphere", defaultShape<ZrvSpherePrimitive>},
      {"torus", defaultShape<ZrvTorusPrimitive>},
      {"knot", defaultShape<ZrvKnotPrimitive>},
      {"cylinder Z up",
       [] { return std::make_shared<ZrvCylinderPrimitive>(50, 50, 100, 16, 1, true, true, true, false); }},
      {"cone Z up", [] { return std::make_shared<ZrvConePrimitive>(50, 100, 16, 1, true, false); }},
      {"sphere Z up", zUpShape<ZrvSpherePrimitive>},
      {"torus Z up", zUpShape<ZrvTorusPrimitive>},
      {"knot Z up", zUpShape<ZrvKnotPrimitive>},
      {"cube mirrored in x", [] { return std::make_shared<ZrvCubePrimitive>(-20, 100, 100); }},
      {"cube mirrored in x and y", [] { return std::make_shared<ZrvCubePrimitive>(-20, -20, 100); }},
      {"cube mirrored in every axis", [] { return std::make_shared<ZrvCubePrimitive>(-20, -20, -20); }},
      {"segmented cube", [] { return std::make_shared<ZrvCubePrimitive>(30, 60, 90, 2, 3, 4); }},
      {"segmented cylinder", [] { return std::make_shared<ZrvCylinderPrimitive>(20, 60, 80, 6, 4); }},
  };
}

// A fresh shape with one size set by `set` (after the axis), and how to
// read that size back.
struct SizedShape {
  // Builds the shape and applies the size in one call, so the messages logged by the setter fall
  // between a caller's two readings of the log count.
  std::function<std::shared_ptr<ZrvBase3D>(float)> make;
  std::function<float(const ZrvBase3D&)> read;
};

// Owner is deduced from both member pointers, so setter and getter must be declared in the same
// class. That is why cone sizes are passed with the cylinder's accessors.
template <class Owner>
SizedShape sized(std::shared_ptr<ZrvBase3D> (*make)(), void (Owner::*set)(float), float (Owner::*get)() const) {
  // The pointers are captured by value, so the returned functions stay usable after this call
  // ends. A shape that is not an Owner makes the reference cast throw std::bad_cast.
  return {[make, set](float value) {
            std::shared_ptr<ZrvBase3D> shape = make();
            (dynamic_cast<Owner&>(*shape).*set)(value);
            return shape;
          },
          [get](const ZrvBase3D& shape) { return (dynamic_cast<const Owner&>(shape).*get)(); }};
}

std::shared_ptr<ZrvBase3D> zUpCylinder() {
  return std::make_shared<ZrvCylinderPrimitive>(50, 50, 100, 16, 1, true, true, true, false);
}

// Every vertex where a float can hold it, facing a real direction, and
// bounds OGRE can place in the world.
void expectDrawableGeometry(const ZrvBase3D& shape) {
  // A failed ASSERT leaves only this helper; the calling test goes on with its next case.
  const ShapeGeometry mesh = ShapeGeometry::of(shape);
  ASSERT_FALSE(mesh.positions.empty());
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    const Ogre::Vector3& at = mesh.positions[i];
    ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << "vertex " << i << " at " << at;
    // Catches normals that overflowed or collapsed to zero while being normalised: neither has
    // length 1.
    ASSERT_NEAR(mesh.normals[i].length(), 1.0f, 1e-4f) << "vertex " << i << " normal " << mesh.normals[i];
    ASSERT_NEAR(mesh.tangents[i].length(), 1.0f, 1e-4f) << "vertex " << i << " tangent " << mesh.tangents[i];
  }
  const Ogre::AxisAlignedBox& bounds = shape.getEntity()->getWorldBoundingBox(true);
  ASSERT_TRUE(bounds.isFinite());
  // Finite corners are not enough: from -3e38 to 3e38 the span is 6e38, more than a float can
  // hold.
  const Ogre::Vector3 size = bounds.getSize();
  EXPECT_TRUE(std::isfinite(size.x) && std::isfinite(size.y) && std::isfinite(size.z)) << size;
}

// A torus or knot of the given sizes, sizes set after the axis.
template <class Ring>
std::shared_ptr<ZrvBase3D> ring(float radius, float tube, int yUp) {
  auto shape = std::make_shared<Ring>();
  shape->setYUp(yUp);
  shape->setRadius(radius);
  shape->setTubeRadius(tube);
  return shape;
}

}  // namespace

TEST_F(PrimitiveMeshTest, countsOfTheDefaultShapesWithSixteenBitIndices) {
  struct Case {
    ShapeCase shape;
    std::size_t vertices;
    std::size_t indices;
  };
  // The counts follow from the grids. A cube has 6 faces that share no vertices: 6 * 101 * 101 =
  // 61206 at 100 segments. A torus has 33 * 17 = 561 vertices. A sphere of 16 by 12 segments has
  // 17 * 13 = 221, and its 1152 grid indices lose 96 because cells at the poles need one triangle,
  // not two.
  const Case cases[] = {
      {{"cube", defaultShape<ZrvCubePrimitive>}, 24, 36},
      {{"cube at 100 segments each way",
        [] {
          auto cube = std::make_shared<ZrvCubePrimitive>();
          cube->setSegmentsW(100);
          cube->setSegmentsH(100);
          cube->setSegmentsD(100);
          return cube;
        }},
       61206,
       360000},
      {{"cylinder", defaultShape<ZrvCylinderPrimitive>}, 102, 192},
      {{"cone", defaultShape<ZrvConePrimitive>}, 68, 144},
      {{"sphere", defaultShape<ZrvSpherePrimitive>}, 221, 1056},
      {{"plane", defaultShape<ZrvPlanePrimitive>}, 4, 6},
      {{"torus", defaultShape<ZrvTorusPrimitive>}, 561, 3072},
      {{"knot", defaultShape<ZrvKnotPrimitive>}, 585, 3072},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape.name);
    const auto shape = c.shape.make();
    const ShapeGeometry mesh = ShapeGeometry::of(*shape);
    EXPECT_EQ(mesh.positions.size(), c.vertices);
    EXPECT_EQ(mesh.indices.size(), c.indices);
    // Holds for the large cube too, whose highest index is 61205.
    EXPECT_TRUE(mesh.sixteenBitIndices);
    EXPECT_EQ(shape->getEntity()->getMesh()->getNumSubMeshes(), 1u);
  }
}

TEST_F(PrimitiveMeshTest, verticesCarryPositionNormalTangentAndTextureCoordinates) {
  for (const ShapeCase& shape : closedShapes()) {
    SCOPED_TRACE(shape.name);
    const ShapeGeometry mesh = ShapeGeometry::of(*shape.make());
    // OGRE's ManualObject lays texture coordinates out before the tangent,
    // whatever order a vertex gives them in.
    EXPECT_THAT(mesh.semantics, UnorderedElementsAre(Ogre::VES_POSITION, Ogre::VES_NORMAL, Ogre::VES_TANGENT,
                                                     Ogre::VES_TEXTURE_COORDINATES));
    // The shared vertex format promises one value of each kind per position, so the arrays must be
    // equally long for the indexed checks in the other tests.
    EXPECT_EQ(mesh.normals.size(), mesh.positions.size());
    EXPECT_EQ(mesh.tangents.size(), mesh.positions.size());
    EXPECT_EQ(mesh.uvs.size(), mesh.positions.size());
  }
}

TEST_F(PrimitiveMeshTest, closedShapesFaceOutwards) {
  for (const ShapeCase& shape : closedShapes()) {
    SCOPED_TRACE(shape.name);
    // The signed volume is positive when the triangles run counter-clockwise seen from outside and
    // negative when the shape is inside out. Only the sign is tested, as the sizes differ from
    // shape to shape.
    EXPECT_GT(ShapeGeometry::of(*shape.make()).signedVolume(), 0.0);
  }
}

TEST_F(PrimitiveMeshTest, normalsAgreeWithTheWindingAndTangentsLieInTheSurface) {
  for (const ShapeCase& shape : closedShapes()) {
    SCOPED_TRACE(shape.name);
    const ShapeGeometry mesh = ShapeGeometry::of(*shape.make());
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
      ASSERT_NEAR(mesh.normals[v].length(), 1.0f, 1e-4f) << "normal of vertex " << v;
      ASSERT_NEAR(mesh.tangents[v].length(), 1.0f, 1e-4f) << "tangent of vertex " << v;
      // A tangent at right angles to its normal lies in the surface.
      ASSERT_NEAR(mesh.normals[v].dotProduct(mesh.tangents[v]), 0.0f, 1e-4f) << "vertex " << v;
    }
    for (std::size_t t = 0; t < mesh.triangleCount(); ++t) {
      const Ogre::Vector3 face = mesh.faceNormal(t);
      // The cone's apex triangles have no area.
      if (face.length() < 1e-3f) continue;
      // Smooth normals lean away from the flat face, so each corner's normal only has to be on the
      // same side as the face, not parallel to it.
      for (int corner = 0; corner < 3; ++corner) {
        ASSERT_GT(face.dotProduct(mesh.normals[mesh.indices[3 * t + corner]]), 0.0f)
            << "triangle " << t << " corner " << corner;
      }
    }
  }
}

TEST_F(PrimitiveMeshTest, everyPlaneTriangleFacesUpOrTowardsMinusZ) {
  struct Case {
    bool yUp;
    Ogre::Vector3 facing;
  };
  for (const Case& c : {Case{true, Ogre::Vector3::UNIT_Y}, Case{false, Ogre::Vector3::NEGATIVE_UNIT_Z}}) {
    SCOPED_TRACE(c.yUp ? "Y up" : "Z up");
    const auto plane = std::make_shared<ZrvPlanePrimitive>(40, 30, 3, 2, c.yUp);
    const ShapeGeometry mesh = ShapeGeometry::of(*plane);
    // 3 * 2 cells with two triangles each.
    ASSERT_EQ(mesh.triangleCount(), 12u);
    for (std::size_t t = 0; t < mesh.triangleCount(); ++t) {
      // The face normal's length depends on the triangle's size, so it is normalised before the
      // comparison.
      EXPECT_GT(mesh.faceNormal(t).normalisedCopy().dotProduct(c.facing), 0.999f) << "triangle " << t;
    }
    for (const Ogre::Vector3& normal : mesh.normals) EXPECT_EQ(normal, c.facing);
  }
}

TEST_F(PrimitiveMeshTest, shapesAreCentredOnTheirOrigin) {
  for (const ShapeCase& shape : closedShapes()) {
    // The knot's lobes turn about its axis, but its box is lopsided.
    if (shape.name.rfind("knot", 0) == 0) continue;
    SCOPED_TRACE(shape.name);
    // Held in a variable because the bounds below are a reference into the shape's mesh and would
    // dangle with a temporary shape.
    const auto object = shape.make();
    const Ogre::AxisAlignedBox& bounds = object->getEntity()->getMesh()->getBounds();
    const float tolerance = 1e-3f;
    EXPECT_NEAR(bounds.getCenter().x, 0.0f, tolerance);
    EXPECT_NEAR(bounds.getCenter().y, 0.0f, tolerance);
    EXPECT_NEAR(bounds.getCenter().z, 0.0f, tolerance);
  }
}

TEST_F(PrimitiveMeshTest, aMeshTooLargeForSixteenBitIndicesTakesThirtyTwo) {
  // Constructor arguments are not clamped: 150 segments each way give
  // 136,806 vertices, past the 16-bit index range.
  const auto cube = std::make_shared<ZrvCubePrimitive>(100, 100, 100, 150, 150, 150);
  const ShapeGeometry mesh = ShapeGeometry::of(*cube);
  // 6 faces of 151 * 151 vertices.
  EXPECT_EQ(mesh.positions.size(), 136806u);
  EXPECT_FALSE(mesh.sixteenBitIndices);
  EXPECT_GT(mesh.signedVolume(), 0.0);
}

TEST_F(PrimitiveMeshTest, theIndexWidthFollowsTheLargestIndexAroundTheRestartIndex) {
  // 0xFFFF restarts a 16-bit primitive under GL, so the vertex it would name
  // needs 32-bit indices; the index below it still fits.
  struct Case {
    int segmentsW;
    int segmentsH;
    std::size_t vertices;
    bool sixteenBit;
  };
  // 255 * 257 = 65535 vertices end at index 65534, which still fits. 256 * 256 = 65536 vertices
  // end at index 65535, the restart value, and OGRE's ManualObject alone would not widen for it;
  // beginMesh does.
  const Case cases[] = {{254, 256, 65535, true}, {255, 255, 65536, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertices);
    const auto plane = std::make_shared<ZrvPlanePrimitive>(100, 100, c.segmentsW, c.segmentsH);
    const ShapeGeometry mesh = ShapeGeometry::of(*plane);
    ASSERT_EQ(mesh.positions.size(), c.vertices);
    // Confirms that the last vertex is really used by a triangle, so the case does reach the index
    // it is about.
    EXPECT_EQ(*std::max_element(mesh.indices.begin(), mesh.indices.end()), c.vertices - 1);
    EXPECT_EQ(mesh.sixteenBitIndices, c.sixteenBit);
  }
}

TEST_F(PrimitiveMeshTest, ringsNearTheFloatMaximumStayFiniteAndSayWhenTheyShrink) {
  constexpr float kMax = std::numeric_limits<float>::max();
  // How far out the farthest vertex lies: the ring plus the tube.
  struct Case {
    std::string name;
    std::function<std::shared_ptr<ZrvBase3D>(float radius, float tube, int yUp)> make;
    double reach;
  };
  // A knot's curve swings out to 1.5 times its radius, 150 for a radius of 100, while the centre
  // of a torus tube stays at the radius.
  const Case cases[] = {{"torus", ring<ZrvTorusPrimitive>, 1.0}, {"knot", ring<ZrvKnotPrimitive>, 1.5}};
  // The two classes are reached through their concrete types here; a shape that is not a torus
  // must be a knot, or the reference cast throws.
  auto sizesOf = [](const ZrvBase3D& shape) -> std::pair<float, float> {
    if (const auto* torus = dynamic_cast<const ZrvTorusPrimitive*>(&shape)) {
      return {torus->getRadius(), torus->getTubeRadius()};
    }
    const auto& knot = dynamic_cast<const ZrvKnotPrimitive&>(shape);
    return {knot.getRadius(), knot.getTubeRadius()};
  };
  for (const Case& c : cases) {
    for (int yUp : {1, 0}) {
      SCOPED_TRACE(c.name + (yUp ? " Y up" : " Z up"));
      // Both sizes at the maximum: each is made smaller, and says so.
      const long before = logCount("would put vertices beyond the float range");
      // ring sets the radius and then the tube, and each setter is expected to log once, which
      // gives the two messages.
      const auto huge = c.make(kMax, kMax, yUp);
      EXPECT_EQ(logCount("would put vertices beyond the float range"), before + 2);
      const auto [radius, tube] = sizesOf(*huge);
      // The reach is a double, so the sum is computed in double and cannot overflow as a float
      // would. The small margin allows for rounding of the stored sizes.
      EXPECT_LE(2 * (c.reach * radius + tube), static_cast<double>(kMax) * (1 + 1e-6));
      expectDrawableGeometry(*huge);
      // Sizes whose shape fits are kept as they are, however large.
      const float fitting = static_cast<float>(kMax / (4 * c.reach));
      // The radius part reaches kMax / 4 and the tube adds kMax / 8, so the span is twice their
      // sum, 0.75 * kMax, and nothing has to shrink.
      const auto large = c.make(fitting, kMax / 8, yUp);
      EXPECT_EQ(sizesOf(*large), std::make_pair(fitting, kMax / 8));
      EXPECT_EQ(logCount("would put vertices beyond the float range"), before + 2);
      expectDrawableGeometry(*large);
    }
  }
}

TEST_F(PrimitiveMeshTest, spheresCylindersAndConesNearTheFloatMaximumStayFiniteAndSayWhenTheyShrink) {
  constexpr float kMax = std::numeric_limits<float>::max();
  using Sphere = ZrvSpherePrimitive;
  using Cylinder = ZrvCylinderPrimitive;
  using Cone = ZrvConePrimitive;
  struct Size {
    std::string name;
    SizedShape shape;
    // The vertices' span along one axis per unit of the size.
    double span;
  };
  // A radius counts twice, since the vertices lie on both sides of the axis; a height is itself
  // the whole span.
  const Size sizes[] = {
      {"sphere radius", sized(defaultShape<Sphere>, &Sphere::setRadius, &Sphere::getRadius), 2},
      {"Z-up sphere radius", sized(zUpShape<Sphere>, &Sphere::setRadius, &Sphere::getRadius), 2},
      {"cylinder top radius", sized(defaultShape<Cylinder>, &Cylinder::setTopRadius, &Cylinder::getTopRadius), 2},
      {"cylinder bottom radius", sized(defaultShape<Cylinder>, &Cylinder::setBottomRadius, &Cylinder::getBottomRadius),
       2},
      {"cylinder height", sized(defaultShape<Cylinder>, &Cylinder::setHeight, &Cylinder::getHeight), 1},
      {"Z-up cylinder radius", sized(zUpCylinder, &Cylinder::setRadius, &Cylinder::getRadius), 2},
      {"Z-up cylinder height", sized(zUpCylinder, &Cylinder::setHeight, &Cylinder::getHeight), 1},
      {"cone radius", sized(defaultShape<Cone>, &Cylinder::setRadius, &Cylinder::getRadius), 2},
      {"cone top radius", sized(defaultShape<Cone>, &Cylinder::setTopRadius, &Cylinder::getTopRadius), 2},
      {"cone height", sized(defaultShape<Cone>, &Cylinder::setHeight, &Cylinder::getHeight), 1},
  };
  for (const Size& size : sizes) {
    // kMax is too large for any row. kMax / 2 fits as a height, but as a radius it spans exactly
    // kMax and fails by the margin. kMax / 4 and 1e30 fit everywhere.
    for (float value : {kMax, kMax / 2, kMax / 4, 1e30f}) {
      SCOPED_TRACE(size.name + " " + std::to_string(value));
      // With a margin for the rounding of float vertices.
      const bool fits = size.span * value <= kMax * (1 - 1e-6);
      const long before = logCount("would put vertices beyond the float range");
      const auto shape = size.shape.make(value);
      EXPECT_EQ(logCount("would put vertices beyond the float range"), before + (fits ? 0 : 1));
      const float stored = size.shape.read(*shape);
      if (fits) {
        // Exact equality: a size that fits must not be rounded or adjusted on its way through the
        // limit.
        EXPECT_EQ(stored, value);
      } else {
        EXPECT_LE(size.span * stored, kMax);
        // The lower bound keeps the limit tight, so that a size is not cut further than the float
        // range requires.
        EXPECT_GT(size.span * stored, kMax * 0.99);
      }
      expectDrawableGeometry(*shape);
    }
  }
}

TEST_F(PrimitiveMeshTest, aCylinderOrConeFarWiderThanTallKeepsUnitNormals) {
  // The slope of the side, radius over height, is beyond what a float holds.
  const auto cone = std::make_shared<ZrvConePrimitive>();
  // The height is set first, to the smallest size allowed. The radius of 1e36 fits the float
  // range, but 1e36 / 0.001 = 1e39 exceeds the float maximum of about 3.4e38.
  cone->setHeight(0.001f);
  cone->setRadius(1e36f);
  expectDrawableGeometry(*cone);
  const auto cylinder = std::make_shared<ZrvCylinderPrimitive>();
  cylinder->setHeight(0.001f);
  // Here the slope comes from the difference of two radii. 1e30 is negligible beside 1e36, so the
  // quotient is again about 1e39, this time with both ends of the cylinder open to a size of their
  // own.
  cylinder->setTopRadius(1e30f);
  cylinder->setBottomRadius(1e36f);
  expectDrawableGeometry(*cylinder);
}
