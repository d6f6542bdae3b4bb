#pragma once

#include <OgrePrerequisites.h>
#include <OgreVector.h>

namespace Zorvane3D {

// Where the user sees the scene from, in scene coordinates: the eye and the
// directions of the picture, read from the view matrix the camera renders
// with. The editor and the player start with the camera mirrored in z = 0
// (the z flip); OGRE's derived position already holds that mirror and the
// camera node's own position does not, so code that took one and mirrored
// it again put things behind the mirror. Every computation that turns the
// camera into a scene position, a distance or a facing starts here, and the
// mirror is applied exactly once, whatever reflection the camera has.
struct ZrvViewpoint {
  Ogre::Vector3 eye = Ogre::Vector3::ZERO;
  // Unit directions in the scene: into the picture, and those that show
  // towards the screen's right and top.
  Ogre::Vector3 forward = Ogre::Vector3::NEGATIVE_UNIT_Z;
  Ogre::Vector3 right = Ogre::Vector3::UNIT_X;
  Ogre::Vector3 up = Ogre::Vector3::UNIT_Y;
  // The picture is the mirror image of the scene (right x up is forward):
  // something that must read left to right on screen is laid out the other
  // way round in the scene.
  bool mirrored = false;

  static ZrvViewpoint of(const Ogre::Camera& camera);
};

}  // namespace Zorvane3D
