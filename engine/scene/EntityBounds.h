#pragma once

#include <OgreAxisAlignedBox.h>

namespace Ogre {
class Entity;
class SceneNode;
}  // namespace Ogre

namespace Zorvane3D {

// World bounds of the entity's visible submeshes; the null box for a null
// entity, one not on a node, or one with nothing visible to read.
Ogre::AxisAlignedBox getEntityVisibleWorldBounds(Ogre::Entity* entity);

// The visible world bounds of every pickable entity (query flags not 0) on
// the node and the nodes below it, merged. A node whose walk fails is
// logged and left with its subtree; the rest is still collected.
Ogre::AxisAlignedBox computeLocalBoundsFromNodeSubtree(Ogre::SceneNode* node);

}  // namespace Zorvane3D
