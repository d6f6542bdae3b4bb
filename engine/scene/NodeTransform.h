#pragma once

#include <OgreQuaternion.h>
#include <OgreVector.h>

namespace Ogre {
class Node;
}  // namespace Ogre

namespace Zorvane3D {

// A node's transform in world space, computed from the local transforms of
// the node and its ancestors. OGRE refreshes a node's own derived transform
// only in the scene-graph update, so after an ancestor moved it is stale
// until the next frame; scene objects place bodies and aim in between.
struct NodeTransform {
  Ogre::Vector3 position = Ogre::Vector3::ZERO;
  Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
  Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;

  static NodeTransform worldOf(const Ogre::Node& node);

  Ogre::Vector3 toWorld(const Ogre::Vector3& local) const { return orientation * (scale * local) + position; }
  // A scale of zero on an axis flattens it: that component comes back 0.
  Ogre::Vector3 toLocal(const Ogre::Vector3& world) const;
};

}  // namespace Zorvane3D
