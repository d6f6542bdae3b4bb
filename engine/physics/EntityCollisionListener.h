#pragma once

namespace Ogre {
class MovableObject;
}

namespace Zorvane3D::Bullet {

class CollisionListener;

// What the user pointer of every collision object in the world points to,
// so that contact reports and ray tests find the scene entity behind it.
// Either pointer may be null.
struct EntityCollisionListener {
  const Ogre::MovableObject* entity = nullptr;
  CollisionListener* listener = nullptr;
};

}  // namespace Zorvane3D::Bullet
