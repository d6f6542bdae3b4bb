#pragma once

#include <LinearMath/btMotionState.h>

namespace Ogre {
class Node;
}

namespace Zorvane3D::Bullet {

// Binds a body to a scene node: the body starts at the node's world
// transform, and every step writes the body's position and orientation back
// into the node (scale is left alone), unless it is not finite. The node
// must outlive the body's time in the world.
class RigidBodyState : public btMotionState {
 public:
  explicit RigidBodyState(Ogre::Node* node);

  void getWorldTransform(btTransform& transform) const override;
  void setWorldTransform(const btTransform& transform) override;

 private:
  static bool isUntransformedRoot(const Ogre::Node& parent);

  Ogre::Node* node;
};

}  // namespace Zorvane3D::Bullet
