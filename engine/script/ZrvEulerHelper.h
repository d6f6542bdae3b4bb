#pragma once

namespace Ogre {
class Quaternion;
}  // namespace Ogre

namespace Zorvane3D {

// Conversions between OGRE quaternions and the Euler angles in degrees that
// documents, the properties panel and scripts use: rotationX is pitch,
// rotationY yaw and rotationZ roll.
//
// A stored rotation means the quaternion qZ(roll) · qY(yaw) · qX(pitch)
// (quaternionFromEulersYXZ), so every game document keeps its look.
// decomposeYXZ is the exact inverse of that product: pitch comes back in
// [-90, 90], yaw and roll in [-180, 180]; where yaw is ±90 (this order's
// gimbal lock) roll is 0 and pitch, then in [-180, 180], carries the rest.
class ZrvEulerHelper {
 public:
  // Asin of the height of the rotated forward vector (0, 0, -1), clamped so
  // that a slightly non-unit quaternion gives no NaN.
  static float getPitchYXZ(const Ogre::Quaternion& q);
  // OGRE's yaw with axis reprojection.
  static float getYawYXZ(const Ogre::Quaternion& q);
  static float getRollYXZ(const Ogre::Quaternion& q);
  static void decomposeYXZ(const Ogre::Quaternion& q, float& pitch, float& yaw, float& roll);
  static Ogre::Quaternion quaternionFromEulersYXZ(float pitch, float yaw, float roll);
  // The angle as the mirrored Z axis shows it: negated while the engine's
  // Z-axis flip is on.
  static float adjustForZFlip(float angle);
};

}  // namespace Zorvane3D
