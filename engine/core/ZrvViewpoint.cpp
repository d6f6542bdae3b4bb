#include "engine/core/ZrvViewpoint.h"

#include <OgreCamera.h>
#include <OgreMatrix3.h>
#include <OgreMatrix4.h>

namespace Zorvane3D {

ZrvViewpoint ZrvViewpoint::of(const Ogre::Camera& camera) {
  // The view matrix is what the picture is drawn with (a custom one
  // included), and a reflection keeps its rotation part orthonormal: its rows
  // are the picture's axes in the scene, and the eye is where it maps to the
  // origin.
  const Ogre::Affine3& view = camera.getViewMatrix();
  const Ogre::Matrix3 axes = view.linear();
  ZrvViewpoint viewpoint;
  viewpoint.eye = view.inverse() * Ogre::Vector3::ZERO;
  viewpoint.right = Ogre::Vector3(axes[0][0], axes[0][1], axes[0][2]).normalisedCopy();
  viewpoint.up = Ogre::Vector3(axes[1][0], axes[1][1], axes[1][2]).normalisedCopy();
  viewpoint.forward = -Ogre::Vector3(axes[2][0], axes[2][1], axes[2][2]).normalisedCopy();
  viewpoint.mirrored = axes.Determinant() < 0.0f;
  return viewpoint;
}

}  // namespace Zorvane3D
