/*
 * Builds the Bullet collision shape for an Ogre entity, sized from its bounding box or from its
 * mesh. createCollisionShape takes the world scale from the entity's scene node and picks the
 * builder by collider type. Shapes from bounds are built unscaled and then scaled by Bullet, while
 * for mesh shapes the scale goes into reading the geometry. Failures are thrown as exceptions, and
 * the caller owns the returned shape.
 */
#include "engine/physics/CollisionShapes.h"

#include "engine/physics/BulletConversions.h"
#include "engine/physics/MeshGeometry.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Zorvane3D::Bullet {

namespace {

// Bullet's triangle-mesh shape only refers to its triangles; this one keeps
// them, so whoever deletes the shape releases everything.
struct TriangleStorage {
  explicit TriangleStorage(std::unique_ptr<btTriangleMesh> triangles) : triangles(std::move(triangles)) {}
  std::unique_ptr<btTriangleMesh> triangles;
};

// The order of the bases matters: TriangleStorage is built first, so the triangles exist when
// Bullet's constructor builds its tree from them, and it is destroyed last.
class OwningTriangleMeshShape : private TriangleStorage, public btBvhTriangleMeshShape {
 public:
  explicit OwningTriangleMeshShape(std::unique_ptr<btTriangleMesh> mesh)
      : TriangleStorage(std::move(mesh)), btBvhTriangleMeshShape(triangles.get(), true) {}
};

enum class Axis { X, Y, Z };

// The axis of the largest half extent; y wins ties, then x.
Axis longestAxis(const Ogre::Vector3& half) {
  const float longest = std::max({half.x, half.y, half.z});
  // Testing y first settles ties: (1, 1, 1) gives Y, and (2, 1, 2) gives X.
  if (half.y == longest) {
    return Axis::Y;
  }
  return half.x == longest ? Axis::X : Axis::Z;
}

std::unique_ptr<btCollisionShape> cylinder(const Ogre::Vector3& half) {
  switch (longestAxis(half)) {
    case Axis::X:
      return std::make_unique<btCylinderShapeX>(toBullet(half));
    case Axis::Z:
      return std::make_unique<btCylinderShapeZ>(toBullet(half));
    default:
      return std::make_unique<btCylinderShape>(toBullet(half));
  }
}

std::unique_ptr<btCollisionShape> capsule(const Ogre::Vector3& half) {
  // Half the full length, caps included. Bullet wants only the distance between the cap centres,
  // hence 2 * (height - radius): half extents (1, 3, 1) give radius 1 and distance 4, and with
  // both caps the length is 6. A cube gives distance 0, a sphere.
  const float height = std::max({half.x, half.y, half.z});
  switch (longestAxis(half)) {
    case Axis::X: {
      const float radius = std::max(half.y, half.z);
      return std::make_unique<btCapsuleShapeX>(radius, 2 * (height - radius));
    }
    case Axis::Z: {
      const float radius = std::max(half.x, half.y);
      return std::make_unique<btCapsuleShapeZ>(radius, 2 * (height - radius));
    }
    default: {
      const float radius = std::max(half.x, half.z);
      return std::make_unique<btCapsuleShape>(radius, 2 * (height - radius));
    }
  }
}

std::unique_ptr<btCollisionShape> fromBounds(const Ogre::Entity& entity, ColliderType type,
                                             const Ogre::Vector3& scale) {
  const Ogre::AxisAlignedBox& bounds = entity.getBoundingBox();
  // Infinite bounds have no half size to build a shape from.
  if (bounds.isInfinite()) {
    throw std::runtime_error("entity '" + entity.getName() + "' has infinite bounds");
  }
  const Ogre::Vector3 half = bounds.getHalfSize();
  // A mirrored node has negative scale, but a shape's extent must be positive.
  const Ogre::Vector3 absScale(std::abs(scale.x), std::abs(scale.y), std::abs(scale.z));
  std::unique_ptr<btCollisionShape> shape;
  switch (type) {
    case CT_SPHERE: {
      // A sphere cannot stretch: it takes the largest scale on every axis.
      shape = std::make_unique<btSphereShape>(std::max({half.x, half.y, half.z}));
      // Half extents (1, 2, 3) and scale (1, 2, 1) give radius 3 times 2, so 6.
      const float uniform = std::max({absScale.x, absScale.y, absScale.z});
      shape->setLocalScaling(btVector3(uniform, uniform, uniform));
      return shape;
    }
    case CT_CYLINDER:
      shape = cylinder(half);
      break;
    case CT_CAPSULE:
      shape = capsule(half);
      break;
    default:
      shape = std::make_unique<btBoxShape>(toBullet(half));
      break;
  }
  // The long axis was chosen from the unscaled bounds and stays as it is, even if the scale makes
  // another axis longer.
  shape->setLocalScaling(toBullet(absScale));
  return shape;
}

std::unique_ptr<btCollisionShape> triangleMesh(const Ogre::Entity& entity, const Ogre::Vector3& scale) {
  const MeshGeometry geometry = MeshGeometry::read(*entity.getMesh(), scale);
  if (geometry.triangles.empty()) {
    throw std::runtime_error("mesh of entity '" + entity.getName() + "' has no triangles");
  }
  // The flags select 32-bit indices and vertices of three components.
  auto triangles = std::make_unique<btTriangleMesh>(true, false);
  triangles->preallocateVertices(static_cast<int>(geometry.vertices.size()));
  triangles->preallocateIndices(static_cast<int>(geometry.triangles.size()));
  for (const Ogre::Vector3& vertex : geometry.vertices) {
    // False turns off the merging of equal vertices. Each one must keep its position, because the
    // triangle indices below refer to it.
    triangles->findOrAddVertex(toBullet(vertex), false);
  }
  // Every three indices form one triangle, so their number must be a multiple of three.
  for (std::size_t i = 0; i < geometry.triangles.size(); i += 3) {
    triangles->addTriangleIndices(static_cast<int>(geometry.triangles[i]), static_cast<int>(geometry.triangles[i + 1]),
                                  static_cast<int>(geometry.triangles[i + 2]));
  }
  return std::make_unique<OwningTriangleMeshShape>(std::move(triangles));
}

std::unique_ptr<btCollisionShape> convexHull(const Ogre::Entity& entity, const Ogre::Vector3& scale) {
  const MeshGeometry geometry = MeshGeometry::read(*entity.getMesh(), scale);
  if (geometry.vertices.empty()) {
    throw std::runtime_error("mesh of entity '" + entity.getName() + "' has no vertices");
  }
  auto hull = std::make_unique<btConvexHullShape>();
  for (const Ogre::Vector3& vertex : geometry.vertices) {
    // False puts off the bounding box update, which would otherwise run for every point.
    hull->addPoint(toBullet(vertex), false);
  }
  // Keeps only the hull's corners: collision tests visit every point.
  hull->optimizeConvexHull();
  // Needed because the points were added without updating the box.
  hull->recalcLocalAabb();
  return hull;
}

}  // namespace

std::unique_ptr<btCollisionShape> createCollisionShape(const Ogre::Entity& entity, ColliderType type) {
  const Ogre::SceneNode* node = entity.getParentSceneNode();
  if (!node) {
    throw std::invalid_argument("entity '" + entity.getName() + "' is not attached to a scene node");
  }
  // The derived scale includes that of all parent nodes.
  const Ogre::Vector3& scale = node->_getDerivedScale();
  switch (type) {
    case CT_TRIMESH:
      return triangleMesh(entity, scale);
    case CT_HULL:
      return convexHull(entity, scale);
    case CT_BOX:
    case CT_SPHERE:
    case CT_CYLINDER:
    case CT_CAPSULE:
      return fromBounds(entity, type, scale);
  }
  // Reached when a stored int outside the enum, such as 6, was cast to ColliderType.
  throw std::invalid_argument("unknown collider type " + std::to_string(static_cast<int>(type)));
}

}  // namespace Zorvane3D::Bullet
