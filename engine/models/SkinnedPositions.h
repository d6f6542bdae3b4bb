#pragma once

#include <OgreAxisAlignedBox.h>

namespace Ogre {
class Entity;
}

namespace Zorvane3D {

// The bounds of an entity's vertices as its enabled animation states pose
// its skeleton now, blended on the CPU from the mesh's bone assignments.
// OGRE's own software skinning runs at most once per rendered frame, so it
// cannot give several poses within one. The null box without a skeleton or
// vertices.
Ogre::AxisAlignedBox posedVertexBounds(Ogre::Entity& entity);

}  // namespace Zorvane3D
