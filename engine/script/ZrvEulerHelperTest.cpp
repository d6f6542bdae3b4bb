/*
 * Checks the conversions between quaternions and pitch, yaw and roll in degrees. Building is
 * compared with a product of OGRE axis rotations, and decomposing is checked by going there and
 * back, first on chosen angles and then on a grid. Since several angle triples can mean one
 * rotation, the grid test compares rotations, not angles. The remaining tests cover gimbal lock,
 * the single-axis readers and a quaternion that is slightly too long.
 */
#include "engine/script/ZrvEulerHelper.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <gtest/gtest.h>

#include <cmath>

using Zorvane3D::ZrvEulerHelper;

namespace {

// The fields stand in the order of the helper's parameters, so the brace lists read pitch, yaw,
// roll.
struct Angles {
  float pitch, yaw, roll;
};

Angles decompose(const Ogre::Quaternion& q) {
  Angles angles{};
  ZrvEulerHelper::decomposeYXZ(q, angles.pitch, angles.yaw, angles.roll);
  return angles;
}

// Two quaternions turn alike when they are equal up to sign.
bool sameRotation(const Ogre::Quaternion& a, const Ogre::Quaternion& b) {
  // For unit quaternions the dot product is the cosine of half the angle between the rotations, so
  // this tolerance accepts a difference of about half a degree.
  return std::fabs(std::fabs(a.Dot(b)) - 1.0f) < 1e-5f;
}

Ogre::Quaternion axisAngle(float degrees, const Ogre::Vector3& axis) {
  return Ogre::Quaternion(Ogre::Degree(degrees), axis);
}

TEST(ZrvEulerHelper, storedAnglesMeanRollTimesYawTimesPitch) {
  for (const Angles& a : {Angles{30, 40, 0}, Angles{30, 0, 25}, Angles{-45, 120, -60},
                          Angles{10, -170, 170}}) {
    // The rightmost factor acts first: pitch, then yaw, then roll.
    const Ogre::Quaternion expected = axisAngle(a.roll, Ogre::Vector3::UNIT_Z) *
                                      axisAngle(a.yaw, Ogre::Vector3::UNIT_Y) *
                                      axisAngle(a.pitch, Ogre::Vector3::UNIT_X);
    EXPECT_TRUE(sameRotation(ZrvEulerHelper::quaternionFromEulersYXZ(a.pitch, a.yaw, a.roll),
                             expected))
        << a.pitch << ", " << a.yaw << ", " << a.roll;
  }
}

TEST(ZrvEulerHelper, decomposingAStoredRotationGivesItsAnglesBack) {
  // The pitches stay within ±90, so the same triple is expected back. The cases with yaw ±90 have
  // roll 0, because the lock would move a roll into the pitch; at 89.9 the cosine, about 0.0017,
  // is still above the lock's threshold of 0.0001.
  const Angles cases[] = {
      {0, 0, 0},     {30, 40, 0},     {0, 0, 25},      {30, 0, 25},    {-45, 120, -60},
      {10, -170, 170}, {89, 30, 40},  {-89.5f, 60, -120}, {90, 0, 0},  {0, 90, 0},
      {30, 90, 0},   {-20, -90, 0},   {0, 89.9f, 30},  {60, 180, 0},   {5, 10, 179},
  };
  for (const Angles& a : cases) {
    const Angles back = decompose(ZrvEulerHelper::quaternionFromEulersYXZ(a.pitch, a.yaw, a.roll));
    // Yaw 180 and -180 are the same turn, and rounding decides which sign comes back.
    const bool yawOnTheAntimeridian = std::fabs(std::fabs(a.yaw) - 180.0f) < 1e-3f;
    EXPECT_NEAR(back.pitch, a.pitch, 2e-3f) << a.pitch << ", " << a.yaw << ", " << a.roll;
    EXPECT_NEAR(yawOnTheAntimeridian ? std::fabs(back.yaw) : back.yaw, a.yaw, 2e-3f)
        << a.pitch << ", " << a.yaw << ", " << a.roll;
    EXPECT_NEAR(back.roll, a.roll, 2e-3f) << a.pitch << ", " << a.yaw << ", " << a.roll;
  }
}

TEST(ZrvEulerHelper, everyRotationSurvivesARoundTripWithAnglesInRange) {
  // Steps of 22.5 are exact in float, so the loops hit ±90 and ±180 exactly. Pitches beyond 90
  // come back as another triple: 180, 0, 0 returns as pitch 0 with yaw and roll both at ±180.
  for (float pitch = -180; pitch <= 180; pitch += 22.5f) {
    for (float yaw = -180; yaw <= 180; yaw += 22.5f) {
      for (float roll = -180; roll <= 180; roll += 22.5f) {
        const Ogre::Quaternion q = ZrvEulerHelper::quaternionFromEulersYXZ(pitch, yaw, roll);
        const Angles a = decompose(q);
        ASSERT_TRUE(sameRotation(ZrvEulerHelper::quaternionFromEulersYXZ(a.pitch, a.yaw, a.roll), q))
            << pitch << ", " << yaw << ", " << roll;
        // At the gimbal lock pitch carries pitch and roll together.
        if (std::fabs(std::fabs(a.yaw) - 90.0f) > 1e-3f) {
          EXPECT_LE(std::fabs(a.pitch), 90.001f);
        }
        EXPECT_LE(std::fabs(a.yaw), 180.001f);
        EXPECT_LE(std::fabs(a.roll), 180.001f);
      }
    }
  }
}

TEST(ZrvEulerHelper, gimbalLockPutsTheRollIntoThePitch) {
  // At yaw 90 only the difference of pitch and roll matters, so 10 and 25 come back as pitch 10 -
  // 25 = -15 with roll 0.
  const Angles a = decompose(ZrvEulerHelper::quaternionFromEulersYXZ(10, 90, 25));
  EXPECT_NEAR(a.roll, 0.0f, 1e-4f);
  EXPECT_NEAR(a.yaw, 90.0f, 1e-3f);
  EXPECT_NEAR(a.pitch, -15.0f, 1e-3f);

  const Angles identity = decompose(Ogre::Quaternion::IDENTITY);
  EXPECT_EQ(identity.pitch, 0.0f);
  EXPECT_EQ(identity.yaw, 0.0f);
  EXPECT_EQ(identity.roll, 0.0f);
}

// The readers are checked on one axis at a time because they need not agree with decomposeYXZ on
// combined turns: for pitch 30 with roll 25, getPitchYXZ gives about 26.9.
TEST(ZrvEulerHelper, singleAxisReadersMeasureSimpleRotations) {
  EXPECT_NEAR(ZrvEulerHelper::getPitchYXZ(axisAngle(30, Ogre::Vector3::UNIT_X)), 30.0f, 1e-3f);
  EXPECT_NEAR(ZrvEulerHelper::getYawYXZ(axisAngle(40, Ogre::Vector3::UNIT_Y)), 40.0f, 1e-3f);
  EXPECT_NEAR(ZrvEulerHelper::getRollYXZ(axisAngle(25, Ogre::Vector3::UNIT_Z)), 25.0f, 1e-3f);
}

TEST(ZrvEulerHelper, pitchOfASlightlyLongQuaternionIsNoNaN) {
  // A length of 1.01 scales the height of the turned forward vector to about 1.0201, and asin of
  // that is NaN unless it is clamped.
  const float half = 0.70710677f * 1.01f;
  const float pitch = ZrvEulerHelper::getPitchYXZ(Ogre::Quaternion(half, half, 0, 0));
  EXPECT_FALSE(std::isnan(pitch));
  EXPECT_NEAR(pitch, 90.0f, 1e-3f);
}

}  // namespace
