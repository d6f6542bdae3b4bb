#include "engine/camera/ZrvEditViewFrustum.h"

#include <OgreCamera.h>
#include <OgreMovableObject.h>
#include <OgreUserObjectBindings.h>

#include <cmath>

namespace Zorvane3D::ZrvEditViewFrustum {

namespace {

// Less than this many free pixels either way and the panels cover the view:
// the plain projection is as good as any.
constexpr float kMinFreePixels = 32.0f;

// Marks a camera whose extents `apply` set, so only such a camera is reset:
// a reset recalculates the projection, every frame of a game's play.
const Ogre::String& extentsSetKey() {
  static const Ogre::String key = "ZrvEditViewFrustum";
  return key;
}

}  // namespace

bool extentsFor(float width, float height, const ZrvFreeRegion& free, float fovY, float near, ZrvFrustumExtents& out) {
  if (!(width > 0.0f) || !(height > 0.0f) || !(near > 0.0f) || !(fovY > 0.0f) || !(fovY < 3.1f)) return false;
  const auto [left, top, right, bottom] = free.within(width, height);
  if (right - left < kMinFreePixels || bottom - top < kMinFreePixels) return false;
  const float centreX = 0.5f * (left + right);
  const float centreY = 0.5f * (top + bottom);
  // Near-plane units per pixel: the field of view spans the free height.
  const float perPixel = near * std::tan(0.5f * fovY) / (0.5f * (bottom - top));
  out.left = -centreX * perPixel;
  out.right = (width - centreX) * perPixel;
  out.top = centreY * perPixel;
  out.bottom = -(height - centreY) * perPixel;
  return true;
}

void apply(Ogre::Camera& camera, float width, float height, const ZrvFreeRegion& free, bool centreOnFree) {
  ZrvFrustumExtents extents;
  if (!centreOnFree || camera.getProjectionType() != Ogre::PT_PERSPECTIVE ||
      !extentsFor(width, height, free, camera.getFOVy().valueRadians(), camera.getNearClipDistance(), extents)) {
    Ogre::UserObjectBindings& bindings = camera.Ogre::MovableObject::getUserObjectBindings();
    if (bindings.getUserAny(extentsSetKey()).has_value()) {
      camera.resetFrustumExtents();
      bindings.eraseUserAny(extentsSetKey());
    }
    return;
  }
  // Unchanged extents leave the projection as it is (no recalculation).
  const Ogre::RealRect current = camera.getFrustumExtents();
  if (current.left == extents.left && current.right == extents.right && current.top == extents.top &&
      current.bottom == extents.bottom) {
    return;
  }
  camera.setFrustumExtents(extents.left, extents.right, extents.top, extents.bottom);
  camera.Ogre::MovableObject::getUserObjectBindings().setUserAny(extentsSetKey(), Ogre::Any(true));
}

}  // namespace Zorvane3D::ZrvEditViewFrustum
