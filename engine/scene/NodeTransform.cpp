/*
 * Folds the local transforms along a node's parent chain into one world transform, and maps world
 * points back to local ones. Each step places a node through its parent's finished result.
 */
#include "engine/scene/NodeTransform.h"

#include <OgreNode.h>

#include <vector>

namespace Zorvane3D {

NodeTransform NodeTransform::worldOf(const Ogre::Node& node) {
  std::vector<const Ogre::Node*> chain;
  for (const Ogre::Node* current = &node; current; current = current->getParent()) chain.push_back(current);
  // From the top ancestor down, as OGRE derives a child from its parent.
  NodeTransform world;
  bool first = true;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Ogre::Node& current = **it;
    // The top node has no parent, so its inherit flags are not consulted.
    if (first) {
      world = {current.getPosition(), current.getOrientation(), current.getScale()};
      first = false;
      continue;
    }
    // Copied because `world` is overwritten before the position, computed last, needs the parent's
    // values.
    const NodeTransform parent = world;
    world.orientation = current.getInheritOrientation() ? parent.orientation * current.getOrientation()
                                                        : current.getOrientation();
    world.scale = current.getInheritScale() ? parent.scale * current.getScale() : current.getScale();
    world.position = parent.toWorld(current.getPosition());
  }
  return world;
}

Ogre::Vector3 NodeTransform::toLocal(const Ogre::Vector3& world) const {
  // Undoes toWorld in reverse: with position 10 and scale 2 on x, unrotated, world x 16 gives 6,
  // then 3.
  const Ogre::Vector3 turned = orientation.Inverse() * (world - position);
  Ogre::Vector3 local;
  for (int axis = 0; axis < 3; ++axis) local[axis] = scale[axis] == 0.0f ? 0.0f : turned[axis] / scale[axis];
  return local;
}

}  // namespace Zorvane3D
