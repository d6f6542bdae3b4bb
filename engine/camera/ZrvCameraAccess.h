#pragma once

// What the script camera objects share: the live engine's camera, its node
// and flip, asked for at each call so a rebuilt engine is always the one used.

#include <OgreMatrix3.h>
#include <OgreNode.h>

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
// Moves `node` by `move` in `space`, unless the move would take it off the
// float range (a script's huge or not finite distance): then it stays.
void translateWithin(Ogre::SceneNode& node, const Ogre::Vector3& move, Ogre::Node::TransformSpace space);

}  // namespace Zorvane3D::CameraAccess
