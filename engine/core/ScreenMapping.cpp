/*
 * Converts between window pixels, viewport coordinates and points in space. A picking ray goes
 * from pixel to viewport to camera, and a projected point goes from clip space to viewport to
 * pixel, so both directions share one pair of conversions. Functions that take a camera first
 * check for a usable viewport, and on false they leave the output argument untouched.
 */
#include "engine/core/ScreenMapping.h"

#include <OgreCamera.h>
#include <OgreViewport.h>

namespace Zorvane3D::ScreenMapping {

// The viewport must have a size above zero, as nothing here guards the division. With left 200 and
// width 800, x = 600 gives 0.5; pixels outside the viewport give values outside 0 to 1.
Ogre::Vector2 windowToViewport(const Ogre::Viewport& viewport, float x, float y) {
  return {(x - static_cast<float>(viewport.getActualLeft())) / static_cast<float>(viewport.getActualWidth()),
          (y - static_cast<float>(viewport.getActualTop())) / static_cast<float>(viewport.getActualHeight())};
}

Ogre::Vector2 viewportToWindow(const Ogre::Viewport& viewport, float u, float v) {
  return {static_cast<float>(viewport.getActualLeft()) + u * static_cast<float>(viewport.getActualWidth()),
          static_cast<float>(viewport.getActualTop()) + v * static_cast<float>(viewport.getActualHeight())};
}

namespace {

const Ogre::Viewport* usableViewport(const Ogre::Camera& camera) {
  const Ogre::Viewport* viewport = camera.getViewport();
  if (!viewport || viewport->getActualWidth() <= 0 || viewport->getActualHeight() <= 0) return nullptr;
  return viewport;
}

}  // namespace

bool windowRay(const Ogre::Camera& camera, float x, float y, Ogre::Ray& ray) {
  const Ogre::Viewport* viewport = usableViewport(camera);
  if (!viewport) return false;
  const Ogre::Vector2 uv = windowToViewport(*viewport, x, y);
  ray = camera.getCameraToViewportRay(uv.x, uv.y);
  return true;
}

bool projectToWindow(const Ogre::Camera& camera, const Ogre::Vector3& point, Ogre::Vector2& pixel) {
  const Ogre::Viewport* viewport = usableViewport(camera);
  if (!viewport) return false;
  Ogre::Vector4 clip = camera.getProjectionMatrixWithRSDepth() * camera.getViewMatrix() * Ogre::Vector4(point, 1.0f);
  if (clip.w != 0.0f) {
    clip.x /= clip.w;
    clip.y /= clip.w;
  }
  // Clip x and y run from -1 to 1 with y up, while window y runs down, hence the flip: (0.5, 0.5)
  // becomes u = 0.75, v = 0.25.
  pixel = viewportToWindow(*viewport, (clip.x + 1.0f) * 0.5f, (1.0f - clip.y) * 0.5f);
  return true;
}

// The matrices are multiplied here once, so a projector does not follow later moves of the camera
// or model. It keeps a bare pointer to the viewport, which must outlive it.
PointProjector::PointProjector(const Ogre::Camera& camera, const Ogre::Affine3& model)
    : viewport(usableViewport(camera)),
      toClip(camera.getProjectionMatrixWithRSDepth() * camera.getViewMatrix() * static_cast<const Ogre::Matrix4&>(model)) {}

bool PointProjector::toWindow(const Ogre::Vector3& point, Ogre::Vector2& pixel) const {
  if (!viewport) return false;
  const Ogre::Vector4 clip = toClip * Ogre::Vector4(point, 1.0f);
  // Written as a negation so that a NaN w is refused too.
  if (!(clip.w > 0.0f)) return false;
  pixel = viewportToWindow(*viewport, (clip.x / clip.w + 1.0f) * 0.5f, (1.0f - clip.y / clip.w) * 0.5f);
  return true;
}

}  // namespace Zorvane3D::ScreenMapping
