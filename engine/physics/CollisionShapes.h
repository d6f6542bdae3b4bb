#pragma once

#include "engine/physics/ColliderType.h"

#include <memory>

class btCollisionShape;

namespace Ogre {
class Entity;
}

namespace Zorvane3D::Bullet {

// A collider fitted to an entity attached to a scene node, centred on the
// node's origin and sized by the node's world scale:
// - box, sphere, cylinder and capsule from the half extents of the entity's
//   bounds (sphere: the largest half extent; cylinder and capsule lie along
//   the axis of the largest half extent, y first on ties), given the absolute
//   node scale as their local scaling (the sphere its largest component);
// - triangle mesh and convex hull from the mesh's vertices, multiplied by the
//   node scale (their local scaling stays 1). A triangle mesh owns its
//   triangles: deleting the shape releases them.
// Throws std::invalid_argument for a detached entity and std::runtime_error
// for unusable data (infinite bounds, a mesh without triangles or vertices,
// or mesh buffers that cannot be trusted).
std::unique_ptr<btCollisionShape> createCollisionShape(const Ogre::Entity& entity, ColliderType type);

}  // namespace Zorvane3D::Bullet
