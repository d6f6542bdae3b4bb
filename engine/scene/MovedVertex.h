#pragma once

#include <OgreVector.h>

#include <cstdint>

namespace Zorvane3D {

// One vertex moved by the vertex gizmo: which vertex (submesh index, vertex
// index within that submesh's vertex data) and its new local position.
struct MovedVertex {
  std::int32_t submeshIndex = 0;
  std::int32_t vertexIndex = 0;
  Ogre::Vector3 position = Ogre::Vector3::ZERO;
};

}  // namespace Zorvane3D
