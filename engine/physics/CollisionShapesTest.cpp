/*
 * Checks the shapes that createCollisionShape builds by reading their measurements back through
 * Bullet's own getters. A test makes a mesh in the test scene, places an entity with a chosen
 * scale and casts the returned shape to the Bullet class it expects; the cast gives null for
 * another class, so ASSERT_NE ends the test before the pointer is used. Small helpers turn Bullet
 * vectors into Ogre ones and collect the triangles of a mesh shape. The last test covers input
 * that must throw.
 */
#include "engine/physics/CollisionShapes.h"

#include "engine/physics/PhysicsTestScene.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btStridingMeshInterface.h>
#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <stdexcept>

using namespace Zorvane3D;
using namespace Zorvane3D::Bullet;
using Testing::PhysicsTestScene;
using ::testing::UnorderedElementsAreArray;
using V = Ogre::Vector3;

namespace {

constexpr float tolerance = 1e-5f;

V toOgre(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// Compares component by component within an absolute tolerance, so values that went through float
// products or the hull computation need not match bit for bit.
MATCHER_P(Near, expected, "") { return arg.positionEquals(expected, tolerance); }

class CollisionShapesTest : public ::testing::Test {
 protected:
  PhysicsTestScene scene;

  // Each call makes its own mesh and entity at the origin, so one test can build several shapes
  // that differ only in size, scale and type.
  std::unique_ptr<btCollisionShape> shapeFor(const V& halfExtents, const V& scale, ColliderType type) {
    return createCollisionShape(*scene.place(scene.makeBoxMesh(halfExtents), V::ZERO, scale), type);
  }
};

// Copies the corners on each call, because Bullet fills the same local array again for the next
// triangle.
struct Triangles : btInternalTriangleIndexCallback {
  std::vector<std::array<V, 3>> seen;
  void internalProcessTriangleIndex(btVector3* triangle, int, int) override {
    seen.push_back({toOgre(triangle[0]), toOgre(triangle[1]), toOgre(triangle[2])});
  }
};

}  // namespace

TEST_F(CollisionShapesTest, boxHasTheBoundsHalfExtentsTimesTheNodeScale) {
  // The y scale is negative: 2 * |-0.5| gives 1, where the signed product would give -1. The half
  // extents read back include the local scaling.
  const auto shape = shapeFor(V(1, 2, 3), V(2, -0.5f, 1), CT_BOX);
  const auto* box = dynamic_cast<const btBoxShape*>(shape.get());
  ASSERT_NE(box, nullptr);
  EXPECT_THAT(toOgre(box->getHalfExtentsWithMargin()), Near(V(2, 1, 3)));
  // The node scale stays the box's local scaling, positive.
  EXPECT_THAT(toOgre(box->getLocalScaling()), Near(V(2, 0.5f, 1)));
}

TEST_F(CollisionShapesTest, sphereTakesTheLargestHalfExtentAndTheLargestScale) {
  // The largest half extent is on z and the largest scale on y, so 3 * 2 = 6 shows that the two
  // are picked separately. The largest product along a single axis would be 3 * 1.5 = 4.5.
  const auto shape = shapeFor(V(1, 2, 3), V(1, 2, 1.5f), CT_SPHERE);
  const auto* sphere = dynamic_cast<const btSphereShape*>(shape.get());
  ASSERT_NE(sphere, nullptr);
  EXPECT_NEAR(sphere->getRadius(), 6, tolerance);
}

TEST_F(CollisionShapesTest, cylinderAndCapsuleLieAlongTheLongestAxis) {
  struct Case {
    V half;
    int upAxis;
  };
  // The last two cases are ties: the cube takes y, while x and z tied at 3 give x.
  const Case cases[] = {
      {V(3, 1, 2), 0}, {V(1, 3, 2), 1}, {V(1, 2, 3), 2}, {V(2, 2, 2), 1}, {V(3, 1, 3), 0},
  };
  for (const Case& c : cases) {
    const auto cylinderShape = shapeFor(c.half, V(2, 2, 2), CT_CYLINDER);
    const auto* cylinder = dynamic_cast<const btCylinderShape*>(cylinderShape.get());
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->getUpAxis(), c.upAxis) << c.half;
    EXPECT_THAT(toOgre(cylinder->getHalfExtentsWithMargin()), Near(c.half * 2)) << c.half;

    const auto capsuleShape = shapeFor(c.half, V(2, 2, 2), CT_CAPSULE);
    const auto* capsule = dynamic_cast<const btCapsuleShape*>(capsuleShape.get());
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(capsule->getUpAxis(), c.upAxis) << c.half;
    const float longest = c.half[c.upAxis];
    // The modulo wraps round to the two axes across the long one. For (3, 1, 2) the radius is
    // max(1, 2) = 2, doubled to 4 by the scale, and the half height is 2 * (3 - 2) = 2. For the
    // cube the straight part is 0, which leaves a sphere.
    const float radius = std::max(c.half[(c.upAxis + 1) % 3], c.half[(c.upAxis + 2) % 3]);
    EXPECT_NEAR(capsule->getRadius(), 2 * radius, tolerance) << c.half;
    // Half the length of the straight part: the caps fill the rest.
    EXPECT_NEAR(capsule->getHalfHeight(), 2 * (longest - radius), tolerance) << c.half;
  }
}

TEST_F(CollisionShapesTest, triangleMeshHoldsTheScaledTrianglesOfEverySubmesh) {
  // The first and third submeshes index this shared list and the middle one brings its own
  // vertices, so the same indices 0, 1, 2 name different points in the first two.
  const std::vector<V> shared{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  PhysicsTestScene::SubMeshSpec first{{}, {0, 1, 2}};
  PhysicsTestScene::SubMeshSpec own{{{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, {0, 1, 2}, true};
  PhysicsTestScene::SubMeshSpec second{{}, {0, 2, 3}};
  // The node's position must not show up in the vertices: a body places the shape, so the expected
  // corners carry the scale but no offset of 100.
  Ogre::Entity* entity = scene.place(scene.makeMesh(shared, {first, own, second}), V(100, 0, 0), V(2, 3, 4));

  const auto shape = createCollisionShape(*entity, CT_TRIMESH);

  auto* mesh = dynamic_cast<btBvhTriangleMeshShape*>(shape.get());
  ASSERT_NE(mesh, nullptr);
  EXPECT_THAT(toOgre(mesh->getLocalScaling()), Near(V::UNIT_SCALE));
  Triangles triangles;
  mesh->getMeshInterface()->InternalProcessAllTriangles(&triangles, btVector3(-1e9, -1e9, -1e9),
                                                        btVector3(1e9, 1e9, 1e9));
  using T = std::array<V, 3>;
  // Exact comparison works because the products are small whole numbers that floats hold exactly,
  // such as (5, 5, 5) by (2, 3, 4) = (10, 15, 20). Triangles may come in any order, but a missing
  // or repeated one fails.
  EXPECT_THAT(triangles.seen, UnorderedElementsAreArray({T{V(0, 0, 0), V(2, 0, 0), V(0, 3, 0)},
                                                         T{V(10, 15, 20), V(12, 15, 20), V(10, 18, 20)},
                                                         T{V(0, 0, 0), V(0, 3, 0), V(0, 0, 4)}}));
}

TEST_F(CollisionShapesTest, hullKeepsTheScaledCornersOfTheMesh) {
  auto vertices = PhysicsTestScene::boxCorners(V(1, 1, 1));
  vertices.push_back(V(0, 0, 0));  // inside: not a corner of the hull
  Ogre::Entity* entity = scene.place(scene.makeMesh({}, {{vertices, PhysicsTestScene::boxTriangles()}}), V::ZERO,
                                     V(2, 3, 4));

  const auto shape = createCollisionShape(*entity, CT_HULL);

  const auto* hull = dynamic_cast<const btConvexHullShape*>(shape.get());
  ASSERT_NE(hull, nullptr);
  std::vector<V> points;
  for (int i = 0; i < hull->getNumPoints(); ++i) {
    // These points leave out the local scaling, so a scale that was not multiplied into the
    // vertices would show here as corners at 1 instead of 2, 3 and 4.
    points.push_back(toOgre(hull->getUnscaledPoints()[i]));
  }
  std::vector<::testing::Matcher<V>> corners;
  for (const V& corner : PhysicsTestScene::boxCorners(V(2, 3, 4))) {
    corners.push_back(Near(corner));
  }
  EXPECT_THAT(points, UnorderedElementsAreArray(corners));
}

TEST_F(CollisionShapesTest, hullOfAFlatMeshStillHasItsCorners) {
  // With y = 0 throughout, the points span no volume.
  const std::vector<V> quad{{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  Ogre::Entity* entity = scene.place(scene.makeMesh({}, {{quad, {0, 1, 2, 0, 2, 3}}}), V::ZERO);

  const auto shape = createCollisionShape(*entity, CT_HULL);

  const auto* hull = dynamic_cast<const btConvexHullShape*>(shape.get());
  ASSERT_NE(hull, nullptr);
  btVector3 min, max;
  hull->getAabb(btTransform::getIdentity(), min, max);
  // Inequalities, because the bounds include the collision margin and may reach beyond the
  // corners.
  EXPECT_LE(min.x(), -1);
  EXPECT_GE(max.z(), 1);
}

TEST_F(CollisionShapesTest, unusableInputIsRefused) {
  Ogre::Entity* detached = scene.scene().createEntity(scene.makeBoxMesh(V(1, 1, 1)));
  EXPECT_THROW(createCollisionShape(*detached, CT_BOX), std::invalid_argument);

  // Without submeshes there is neither a triangle nor a vertex to build from.
  Ogre::Entity* empty = scene.place(scene.makeMesh({}, {}), V::ZERO);
  EXPECT_THROW(createCollisionShape(*empty, CT_TRIMESH), std::runtime_error);
  EXPECT_THROW(createCollisionShape(*empty, CT_HULL), std::runtime_error);

  const auto infinite = scene.makeBoxMesh(V(1, 1, 1));
  Ogre::Entity* unbounded = scene.place(infinite, V::ZERO);
  infinite->_setBounds(Ogre::AxisAlignedBox(Ogre::AxisAlignedBox::EXTENT_INFINITE), false);
  EXPECT_THROW(createCollisionShape(*unbounded, CT_BOX), std::runtime_error);

  // The entity itself is usable here, so the type value is what has to cause the throw.
  EXPECT_THROW(createCollisionShape(*scene.place(scene.makeBoxMesh(V(1, 1, 1)), V::ZERO), ColliderType(9)),
               std::invalid_argument);
}
