#include "engine/primitives/ZrvSpherePrimitive.h"

#include <OgreMath.h>

#include <cmath>

namespace Zorvane3D {

namespace {

// Below this distance from the axis a vertex is taken as a pole, whose
// tangent is +X.
constexpr double kPoleDistance = 0.007;

}  // namespace

ZrvSpherePrimitive::ZrvSpherePrimitive() : ZrvPrimitive3DBase("sphere") {
  setCollisionShape(Bullet::CT_SPHERE);
  buildMesh();
}

void ZrvSpherePrimitive::setRadius(float value) {
  radius = atLeastMinimum(value);
  buildMesh();
}

void ZrvSpherePrimitive::setSegmentsW(int value) {
  if (changeCount(segmentsW, value, 2, 100)) buildMesh();
}

void ZrvSpherePrimitive::setSegmentsH(int value) {
  if (changeCount(segmentsH, value, 2, 100)) buildMesh();
}

void ZrvSpherePrimitive::setYUp(int value) {
  yUp = value != 0;
  buildMesh();
}

void ZrvSpherePrimitive::buildMesh() {
  const int around = segmentsW;
  const int rings = segmentsH;
  const auto vertexCount = static_cast<std::size_t>((around + 1) * (rings + 1));
  const auto indexCount = static_cast<std::size_t>(6 * around * (rings - 1));
  if (!beginMesh(vertexCount, indexCount)) return;

  for (int j = 0; j <= rings; ++j) {
    const float polar = static_cast<float>(j) * Ogre::Math::PI / static_cast<float>(rings);
    const float fromAxis = radius * std::sin(polar);
    const float onAxis = -radius * std::cos(polar);
    for (int i = 0; i <= around; ++i) {
      const float angle = static_cast<float>(i) * Ogre::Math::TWO_PI / static_cast<float>(around);
      const float ringX = fromAxis * std::cos(angle);
      const float ringY = fromAxis * std::sin(angle);
      const Ogre::Vector3 position = yUp ? Ogre::Vector3(ringX, onAxis, ringY) : Ogre::Vector3(ringX, ringY, onAxis);
      const double distance = std::sqrt(static_cast<double>(ringX) * ringX + static_cast<double>(ringY) * ringY);
      Ogre::Vector3 tangent = Ogre::Vector3::UNIT_X;
      if (distance > kPoleDistance) {
        const auto alongX = static_cast<float>(-ringY / distance);
        const auto alongRing = static_cast<float>(ringX / distance);
        tangent = yUp ? Ogre::Vector3(alongX, 0, alongRing) : Ogre::Vector3(alongX, alongRing, 0);
      }
      vertex(position, position / position.length(), tangent, static_cast<float>(i) / static_cast<float>(around),
             static_cast<float>(j) / static_cast<float>(rings));
    }
  }
  const auto row = static_cast<Ogre::uint32>(around + 1);
  for (Ogre::uint32 j = 1; j <= static_cast<Ogre::uint32>(rings); ++j) {
    for (Ogre::uint32 i = 1; i <= static_cast<Ogre::uint32>(around); ++i) {
      const Ogre::uint32 a = row * j + i;
      const Ogre::uint32 b = a - 1;
      const Ogre::uint32 c = row * (j - 1) + i - 1;
      const Ogre::uint32 d = c + 1;
      // A quad touching a pole is one triangle.
      const bool nearNegativePole = j == 1;
      const bool nearPositivePole = j == static_cast<Ogre::uint32>(rings);
      if (yUp) {
        if (!nearPositivePole) triangle(c, b, a);
        if (!nearNegativePole) triangle(d, c, a);
      } else {
        if (!nearPositivePole) triangle(a, b, c);
        if (!nearNegativePole) triangle(a, c, d);
      }
    }
  }
  endMesh();
}

}  // namespace Zorvane3D
