#pragma once

namespace Ogre {
class Affine3;
class Camera;
class Plane;
}  // namespace Ogre

namespace Zorvane3D {

// Gives a camera a view mirrored about a plane (planar reflections of water).
class ZrvReflectionHelper {
 public:
  // The usual planar reflection about n·p + d = 0 (unit normal n).
  static Ogre::Affine3 buildStandardReflectionMatrix(const Ogre::Plane& plane);
  // The same with row 2, column 2 equal to -2·nz² - 1.
  static Ogre::Affine3 buildZInvertedReflectionMatrix(const Ogre::Plane& plane);

  // Installs view × reflection as the camera's custom view matrix, the view
  // being the camera's own from its derived position and orientation. A null
  // camera is ignored.
  static void applyStandardReflection(Ogre::Camera* camera, const Ogre::Plane& plane);
  static void applyZInvertedReflection(Ogre::Camera* camera, const Ogre::Plane& plane);
  static void disableReflection(Ogre::Camera* camera);
};

}  // namespace Zorvane3D
