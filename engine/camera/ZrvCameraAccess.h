#pragma once

// What the script camera objects share: the live engine's camera, its node
// and flip, asked for at each call so a rebuilt engine is always the one used.

#include <OgreMatrix3.h>

namespace Ogre {
class Camera;
class SceneNode;
}  // namespace Ogre

namespace Zorvane3D::CameraAccess {

Ogre::SceneNode* camNode();
Ogre::Camera* camera();
bool zAxisFlip();
float adjustZForFlip(float z);
// Whether the camera in charge (the game's while running, else the
// editor's) is of the first-person kind.
bool isFirstPersonController();
// A rotation seen in the mirror about the plane z = 0: F·R·F with
// F = diag(1, 1, -1).
Ogre::Matrix3 mirrored(const Ogre::Matrix3& rotation);

}  // namespace Zorvane3D::CameraAccess
