#include "engine/primitives/ZrvKnotPrimitive.h"

#include <OgreMath.h>

#include <cmath>

namespace Zorvane3D {

namespace {

// How far along the curve's parameter the second point of a ring's frame is.
constexpr float kFrameStep = 0.01f;
// The curve reaches 1.5 times the radius from the centre; the tube's
// surface lies the tube radius beyond it.
constexpr double kReach = 1.5;

// The point of the curve of radius 1, from which every ring's frame is
// taken: the frame does not change with the radius, and the unit curve's
// points stay small whatever the size.
Ogre::Vector3 unitCurvePoint(float t, float p, float q) {
  const float through = q / p * t;
  const float fromAxis = (2 + std::cos(through)) * 0.5f;
  return {fromAxis * std::cos(t), fromAxis * std::sin(t), std::sin(through) * 0.5f};
}


}  // namespace

ZrvKnotPrimitive::ZrvKnotPrimitive() : ZrvPrimitive3DBase("knot") { buildMesh(); }

void ZrvKnotPrimitive::setRadius(float value) {
  radius = withinFloatRange(atLeastMinimum(value), kReach, tubeRadius, "radius");
  buildMesh();
}

void ZrvKnotPrimitive::setTubeRadius(float value) {
  tubeRadius = withinFloatRange(atLeastMinimum(value), 1.0, kReach * radius, "tube radius");
  buildMesh();
}

void ZrvKnotPrimitive::setTubularSegments(int value) {
  if (changeCount(tubularSegments, value, 3, 300)) buildMesh();
}

void ZrvKnotPrimitive::setRadialSegments(int value) {
  if (changeCount(radialSegments, value, 3, 100)) buildMesh();
}

void ZrvKnotPrimitive::setPWindings(int value) {
  if (changeCount(pWindings, value, 1, 20)) buildMesh();
}

void ZrvKnotPrimitive::setQWindings(int value) {
  if (changeCount(qWindings, value, 1, 20)) buildMesh();
}

void ZrvKnotPrimitive::setYUp(int value) {
  yUp = value != 0;
  buildMesh();
}

Ogre::Vector3 ZrvKnotPrimitive::calculatePositionOnCurve(float t, float p, float q, float radius) {
  const Ogre::Vector3 unit = unitCurvePoint(t, p, q);
  const double scale = radius;
  return finitePosition(unit.x * scale, unit.y * scale, unit.z * scale);
}

void ZrvKnotPrimitive::buildMesh() {
  const int rings = tubularSegments;
  const int around = radialSegments;
  if (!beginMesh(static_cast<std::size_t>((rings + 1) * (around + 1)), static_cast<std::size_t>(6 * rings * around))) {
    return;
  }
  const auto p = static_cast<float>(pWindings);
  const auto q = static_cast<float>(qWindings);
  // The curve runs around Z; with Y up every vector is turned so that Z
  // becomes Y.
  auto toAxis = [this](const Ogre::Vector3& value) { return yUp ? Ogre::Vector3(value.x, -value.z, value.y) : value; };
  for (int i = 0; i <= rings; ++i) {
    const float along = static_cast<float>(i) / static_cast<float>(rings) * p * Ogre::Math::TWO_PI;
    const Ogre::Vector3 here = unitCurvePoint(along, p, q);
    const Ogre::Vector3 ahead = unitCurvePoint(along + kFrameStep, p, q);
    const Ogre::Vector3 tangent = (ahead - here).normalisedCopy();
    const Ogre::Vector3 sum = (ahead + here).normalisedCopy();
    const Ogre::Vector3 binormal = tangent.crossProduct(sum).normalisedCopy();
    const Ogre::Vector3 frameNormal = binormal.crossProduct(tangent).normalisedCopy();
    for (int j = 0; j <= around; ++j) {
      const float angle = static_cast<float>(j) / static_cast<float>(around) * Ogre::Math::TWO_PI;
      const Ogre::Vector3 outward = (-std::cos(angle) * frameNormal + std::sin(angle) * binormal).normalisedCopy();
      // In double: sizes near the float maximum overflow a float sum.
      const double curve = radius;
      const double tube = tubeRadius;
      const Ogre::Vector3 position = finitePosition(here.x * curve + outward.x * tube, here.y * curve + outward.y * tube,
                                                    here.z * curve + outward.z * tube);
      vertex(toAxis(position), toAxis(outward), toAxis(tangent),
             static_cast<float>(i) / static_cast<float>(rings), 1 - static_cast<float>(j) / static_cast<float>(around));
    }
  }
  const auto row = static_cast<Ogre::uint32>(around + 1);
  for (Ogre::uint32 i = 1; i <= static_cast<Ogre::uint32>(rings); ++i) {
    for (Ogre::uint32 j = 1; j <= static_cast<Ogre::uint32>(around); ++j) {
      const Ogre::uint32 a = i * row + j;
      const Ogre::uint32 b = (i - 1) * row + j - 1;
      const Ogre::uint32 c = a - 1;
      const Ogre::uint32 d = b + 1;
      triangle(a, b, c);
      triangle(a, d, b);
    }
  }
  endMesh();
}

}  // namespace Zorvane3D
