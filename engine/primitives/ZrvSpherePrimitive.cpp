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
  radius = withinFloatRange(atLeastMinimum(value), 1.0, 0.0, "radius");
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

  // In double: squares of a radius near the float maximum overflow a float.
  const double r = radius;
  for (int j = 0; j <= rings; ++j) {
    const float polar = static_cast<float>(j) * Ogre::Math::PI / static_cast<float>(rings);
    const double fromAxis = r * std::sin(polar);
    const double onAxis = -r * std::cos(polar);
    for (int i = 0; i <= around; ++i) {
      const float angle = static_cast<float>(i) * Ogre::Math::TWO_PI / static_cast<float>(around);
      const double ringX = fromAxis * std::cos(angle);
      const double ringY = fromAxis * std::sin(angle);
      const double distance = std::sqrt(ringX * ringX + ringY * ringY);
      const double length = std::sqrt(distance * distance + onAxis * onAxis);
      const Ogre::Vector3 position =
          yUp ? finitePosition(ringX, onAxis, ringY) : finitePosition(ringX, ringY, onAxis);
      const Ogre::Vector3 normal = yUp ? finitePosition(ringX / length, onAxis / length, ringY / length)
                                       : finitePosition(ringX / length, ringY / length, onAxis / length);
      Ogre::Vector3 tangent = Ogre::Vector3::UNIT_X;
      if (distance > kPoleDistance) {
        const auto alongX = static_cast<float>(-ringY / distance);
        const auto alongRing = static_cast<float>(ringX / distance);
        tangent = yUp ? Ogre::Vector3(alongX, 0, alongRing) : Ogre::Vector3(alongX, alongRing, 0);
      }
      vertex(position, normal, tangent, static_cast<float>(i) / static_cast<float>(around),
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
