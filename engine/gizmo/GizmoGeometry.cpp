/*
 * Solves where the pointer's ray comes closest to an axis line or meets a plane, and gives the two
 * directions of a plane handle. The functions keep no state.
 */
#include "engine/gizmo/GizmoGeometry.h"

#include <cmath>

namespace Zorvane3D::GizmoGeometry {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;

}  // namespace

Ogre::Vector3 closestPointOnAxisToRay(const Ogre::Ray& ray, const Ogre::Vector3& origin,
                                      const Ogre::Vector3& direction) {
  const Ogre::Vector3 rayOrigin = ray.getOrigin();
  const Ogre::Vector3 rayDirection = ray.getDirection();
  const Ogre::Vector3 e = rayOrigin - origin;
  const float a = direction.dotProduct(direction);
  const float b = rayDirection.dotProduct(rayDirection);
  const float w = direction.dotProduct(e);
  const float c = rayDirection.dotProduct(direction);
  float t = 0.0f;
  if (b <= kEpsilon) {
    t = a <= kEpsilon ? 0.0f : w / a;
  } else if (a > kEpsilon) {
    const float den = b * a - c * c;
    // s runs along the ray and t along the axis. When the two are parallel den is near 0, so s
    // becomes 0 and t projects the ray's origin onto the axis.
    const float s = std::fabs(den) > kEpsilon ? (c * w - rayDirection.dotProduct(e) * a) / den : 0.0f;
    t = (s * c + w) / a;
  }
  return origin + t * direction;
}

bool meetPlane(const Ogre::Ray& ray, const Ogre::Plane& plane, Ogre::Vector3& point) {
  const float den = plane.normal.dotProduct(ray.getDirection());
  if (std::fabs(den) < kEpsilon) return false;
  // k is the ray parameter with its sign turned: from y = 5 straight down to y = 0, den is -1 and
  // k is -5, so the hit lies 5 along the ray.
  const float k = (plane.normal.dotProduct(ray.getOrigin()) + plane.d) / den;
  if (k > 0.0f) return false;
  point = ray.getOrigin() - k * ray.getDirection();
  return true;
}

void planeSpanningAxes(GizmoActiveElement plane, const Ogre::Quaternion& orientation, Ogre::Vector3& first,
                       Ogre::Vector3& second) {
  const bool xy = plane == GizmoActiveElement::XYPlane;
  const bool yz = plane == GizmoActiveElement::YZPlane;
  first = orientation * (yz ? Ogre::Vector3::UNIT_Y : Ogre::Vector3::UNIT_X);
  second = orientation * (xy ? Ogre::Vector3::UNIT_Y : Ogre::Vector3::UNIT_Z);
}

}  // namespace Zorvane3D::GizmoGeometry
