#pragma once

#include <OgreMatrix4.h>
#include <OgrePrerequisites.h>
#include <OgreRay.h>
#include <OgreVector.h>

namespace Zorvane3D::ScreenMapping {

// Window pixels (as input reports them) to the camera viewport's own
// coordinates (0..1 across the viewport) and back. Every screen-point
// question of the 3D view goes through this one pair, so that a viewport
// that does not fill the window is hit where it is drawn.
Ogre::Vector2 windowToViewport(const Ogre::Viewport& viewport, float x, float y);
Ogre::Vector2 viewportToWindow(const Ogre::Viewport& viewport, float u, float v);

// The camera's ray through a window pixel; false when the camera has no
// viewport of any size.
bool windowRay(const Ogre::Camera& camera, float x, float y, Ogre::Ray& ray);

// Where a world point shows, in window pixels, through the camera's
// projection (render-system depth) and view; false without a viewport.
bool projectToWindow(const Ogre::Camera& camera, const Ogre::Vector3& point, Ogre::Vector2& pixel);

// Many points of one space through one camera, with the matrices multiplied
// once: `model` takes the points to world space.
class PointProjector {
 public:
  PointProjector(const Ogre::Camera& camera, const Ogre::Affine3& model);
  // Where the point shows, in window pixels; false for a point at or behind
  // the eye plane (clip w <= 0), which the division would mirror onto the
  // screen, and without a viewport.
  bool toWindow(const Ogre::Vector3& point, Ogre::Vector2& pixel) const;

 private:
  const Ogre::Viewport* viewport = nullptr;
  Ogre::Matrix4 toClip = Ogre::Matrix4::IDENTITY;
};

}  // namespace Zorvane3D::ScreenMapping
