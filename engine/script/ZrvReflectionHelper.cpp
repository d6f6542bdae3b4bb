/*
 * Builds reflection matrices from a plane and installs them on an Ogre camera as part of a custom
 * view matrix. Both apply methods pass their matrix to one helper, which combines it with the
 * camera's own view; disableReflection hands control of the view back to the camera.
 */
#include "engine/script/ZrvReflectionHelper.h"

#include <OgreCamera.h>
#include <OgreMath.h>
#include <OgreMatrix4.h>
#include <OgrePlane.h>

namespace Zorvane3D {
namespace {

void applyReflection(Ogre::Camera* camera, const Ogre::Affine3& reflection) {
  if (!camera) return;
  // Built from position and orientation instead of read from the camera, whose current view may
  // already be mirrored; a repeated call therefore does not stack reflections. The result is a
  // snapshot, so it must be applied again after the camera moves.
  const Ogre::Affine3 view =
      Ogre::Math::makeViewMatrix(camera->getDerivedPosition(), camera->getDerivedOrientation());
  // The right-hand factor acts first: world points are mirrored, then taken into view space.
  camera->setCustomViewMatrix(true, view * reflection);
}

}  // namespace

Ogre::Affine3 ZrvReflectionHelper::buildStandardReflectionMatrix(const Ogre::Plane& plane) {
  const float nx = plane.normal.x;
  const float ny = plane.normal.y;
  const float nz = plane.normal.z;
  const float d = plane.d;
  // Each row is the identity minus 2·n·(n, d). For the plane y = 5, n is (0, 1, 0) and d is -5, so
  // the second row is 0, -1, 0, 10 and y = 7 maps to 3.
  return Ogre::Affine3(1.0f - 2.0f * nx * nx, ny * (-2.0f * nx), nz * (-2.0f * nx), d * (-2.0f * nx),
                       nx * (-2.0f * ny), 1.0f - 2.0f * ny * ny, nz * (-2.0f * ny), d * (-2.0f * ny),
                       nx * (-2.0f * nz), ny * (-2.0f * nz), 1.0f - 2.0f * nz * nz, d * (-2.0f * nz));
}

Ogre::Affine3 ZrvReflectionHelper::buildZInvertedReflectionMatrix(const Ogre::Plane& plane) {
  Ogre::Affine3 matrix = buildStandardReflectionMatrix(plane);
  const float nz = plane.normal.z;
  matrix[2][2] = -2.0f * nz * nz - 1.0f;
  return matrix;
}

void ZrvReflectionHelper::applyStandardReflection(Ogre::Camera* camera, const Ogre::Plane& plane) {
  applyReflection(camera, buildStandardReflectionMatrix(plane));
}

void ZrvReflectionHelper::applyZInvertedReflection(Ogre::Camera* camera, const Ogre::Plane& plane) {
  applyReflection(camera, buildZInvertedReflectionMatrix(plane));
}

void ZrvReflectionHelper::disableReflection(Ogre::Camera* camera) {
  if (camera) camera->setCustomViewMatrix(false, Ogre::Affine3::IDENTITY);
}

}  // namespace Zorvane3D
