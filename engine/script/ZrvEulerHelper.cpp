#include "engine/script/ZrvEulerHelper.h"

#include "engine/core/Zorvane3DEngine.h"
#include "utils/core/ZrvAngles.h"

#include <OgreMatrix3.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <algorithm>
#include <cmath>

namespace Zorvane3D {
namespace {

// Below this |cos yaw| the roll cannot be told apart from the pitch.
constexpr float kGimbalLock = 1e-4f;

}  // namespace

float ZrvEulerHelper::getPitchYXZ(const Ogre::Quaternion& q) {
  const Ogre::Vector3 forward = q * Ogre::Vector3(0.0f, 0.0f, -1.0f);
  return std::asin(std::clamp(forward.y, -1.0f, 1.0f)) * kRadiansToDegrees;
}

float ZrvEulerHelper::getYawYXZ(const Ogre::Quaternion& q) {
  return q.getYaw(true).valueRadians() * kRadiansToDegrees;
}

float ZrvEulerHelper::getRollYXZ(const Ogre::Quaternion& q) {
  return std::atan2(2.0f * (q.x * q.y + q.z * q.w), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) *
         kRadiansToDegrees;
}

void ZrvEulerHelper::decomposeYXZ(const Ogre::Quaternion& q, float& pitch, float& yaw,
                                  float& roll) {
  // m = Rz(roll) · Ry(yaw) · Rx(pitch). Two angle triples give every m; the
  // sign of m22 = cos(yaw) · cos(pitch) picks the one with cos(pitch) >= 0.
  Ogre::Matrix3 m;
  q.ToRotationMatrix(m);
  const float sign = m[2][2] < -1e-6f ? -1.0f : 1.0f;
  const float r = std::hypot(m[0][0], m[1][0]) < kGimbalLock
                      ? 0.0f
                      : std::atan2(sign * m[1][0], sign * m[0][0]);
  // With roll known, Rz(-roll) · m = Ry(yaw) · Rx(pitch) gives the other two
  // exactly, so the three angles always rebuild m.
  const float cr = std::cos(r);
  const float sr = std::sin(r);
  const float p = std::atan2(sr * m[0][2] - cr * m[1][2], cr * m[1][1] - sr * m[0][1]);
  const float y = std::atan2(-m[2][0], cr * m[0][0] + sr * m[1][0]);
  pitch = p * kRadiansToDegrees;
  yaw = y * kRadiansToDegrees;
  roll = r * kRadiansToDegrees;
}

Ogre::Quaternion ZrvEulerHelper::quaternionFromEulersYXZ(float pitch, float yaw, float roll) {
  const float p = pitch * kDegreesToRadians * 0.5f;
  const float y = yaw * kDegreesToRadians * 0.5f;
  const float r = roll * kDegreesToRadians * 0.5f;
  const float sp = std::sin(p);
  const float cp = std::cos(p);
  const float sy = std::sin(y);
  const float cy = std::cos(y);
  const float sr = std::sin(r);
  const float cr = std::cos(r);
  return Ogre::Quaternion(cp * cy * cr + sp * sy * sr, sp * cy * cr - cp * sy * sr,
                          cp * sy * cr + sp * cy * sr, cp * cy * sr - sp * sy * cr);
}

float ZrvEulerHelper::adjustForZFlip(float angle) {
  const auto* engine = Zorvane3DEngine::getEngine();
  return engine && engine->getEnableZAxisFlip() ? -angle : angle;
}

}  // namespace Zorvane3D
