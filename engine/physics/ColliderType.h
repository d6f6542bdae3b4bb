#pragma once

namespace Zorvane3D::Bullet {

// How a collider is fitted to an entity: the first four from its bounds,
// the last two from its mesh vertices. Stored as plain ints by callers.
enum ColliderType {
  CT_BOX = 0,
  CT_SPHERE = 1,
  CT_CYLINDER = 2,
  CT_CAPSULE = 3,
  CT_TRIMESH = 4,
  CT_HULL = 5,
};

}  // namespace Zorvane3D::Bullet
