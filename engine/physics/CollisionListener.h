#pragma once

class btManifoldPoint;

namespace Ogre {
class MovableObject;
}

namespace Zorvane3D::Bullet {

// Told about the contacts of the body it was registered with, once per
// contact point after every internal step of the world.
class CollisionListener {
 public:
  virtual ~CollisionListener() = default;
  // `other` is the entity of the body touched, null when it has none.
  virtual void contact(const Ogre::MovableObject* other, const btManifoldPoint& point) = 0;
};

}  // namespace Zorvane3D::Bullet
