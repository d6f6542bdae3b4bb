#pragma once

#include <OgreVector.h>

#include <cstdint>
#include <vector>

namespace Zorvane3D {

// Smooth normals of one vertex data. Each triangle adds its unnormalised
// cross product (larger triangles weigh more) to its three vertices; then
// vertices whose positions round to the same multiple of 1/10000 share the
// normalised sum, so hard edges and texture seams leave the shading. A
// vertex whose sum is near zero (used by no triangle, alone at its place)
// gets (0, 0, 1). `triangles` holds three indices per triangle; indices
// beyond the positions are skipped. O(n log n) in the vertex count.
std::vector<Ogre::Vector3> computeSmoothNormals(const std::vector<Ogre::Vector3>& positions,
                                                const std::vector<std::uint32_t>& triangles);

}  // namespace Zorvane3D
