#pragma once
// The editor's panels cover the left and the top of the window and its
// bottom bar the bottom (while a game runs, the bars that stay): the 3D view
// is centred on what they leave free, and sized as if that part were the
// whole window. The projection still covers the whole window, so the scene
// goes on under the panels.
#include "engine/core/ZrvViewInsets.h"

namespace Ogre {
class Camera;
}

namespace Zorvane3D {

struct ZrvFrustumExtents {
  float left = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;
};

namespace ZrvEditViewFrustum {

// The near-plane extents for a window of width x height pixels of which
// `free` is left uncovered, a vertical field of view of `fovY` radians over
// the free part and a near distance `near`. False when too little is free
// (then the plain projection stays).
bool extentsFor(float width, float height, const ZrvFreeRegion& free, float fovY, float near, ZrvFrustumExtents& out);

// Sets the camera's extents for the free region, or gives the camera back
// its own projection when `centreOnFree` is false or nothing usable is free
// (only once: a camera whose extents it did not set is left as it is).
void apply(Ogre::Camera& camera, float width, float height, const ZrvFreeRegion& free, bool centreOnFree);

}  // namespace ZrvEditViewFrustum
}  // namespace Zorvane3D
