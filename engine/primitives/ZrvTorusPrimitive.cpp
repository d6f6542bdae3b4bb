/*
 * Turns two radii, two segment counts and an axis flag into an indexed triangle mesh. The setters
 * store a limited value and then call buildMesh, which regenerates everything from the current
 * fields: first a grid of vertices, then two triangles for each grid cell.
 */
#include "engine/primitives/ZrvTorusPrimitive.h"

#include <OgreMath.h>

#include <cmath>

namespace Zorvane3D {

ZrvTorusPrimitive::ZrvTorusPrimitive() : ZrvPrimitive3DBase("torus") { buildMesh(); }

void ZrvTorusPrimitive::setRadius(float value) {
  // The other radius is passed along because the mesh adds the two: the outer equator lies at
  // radius + tubeRadius.
  radius = withinFloatRange(atLeastMinimum(value), 1.0, tubeRadius, "radius");
  buildMesh();
}

void ZrvTorusPrimitive::setTubeRadius(float value) {
  tubeRadius = withinFloatRange(atLeastMinimum(value), 1.0, radius, "tube radius");
  buildMesh();
}

void ZrvTorusPrimitive::setSegmentsR(int value) {
  if (changeCount(segmentsR, value, 3, 100)) buildMesh();
}

void ZrvTorusPrimitive::setSegmentsT(int value) {
  if (changeCount(segmentsT, value, 3, 100)) buildMesh();
}

void ZrvTorusPrimitive::setYUp(int value) {
  yUp = value != 0;
  buildMesh();
}

void ZrvTorusPrimitive::buildMesh() {
  const int around = segmentsR;
  const int tube = segmentsT;
  // Both directions get one extra vertex, as a seam needs the same position with u or v at 0 and
  // at 1. The defaults 32 and 16 give 33 * 17 = 561 vertices and 6 * 32 * 16 = 3072 indices.
  if (!beginMesh(static_cast<std::size_t>((around + 1) * (tube + 1)), static_cast<std::size_t>(6 * around * tube))) {
    return;
  }
  for (int j = 0; j <= tube; ++j) {
    const float section = static_cast<float>(j) * Ogre::Math::TWO_PI / static_cast<float>(tube);
    const float cosSection = std::cos(section);
    const float sinSection = std::sin(section);
    // In double: the sum of two sizes near the float maximum overflows.
    const double fromAxis = static_cast<double>(radius) + static_cast<double>(tubeRadius) * cosSection;
    const double across = static_cast<double>(tubeRadius) * sinSection;
    for (int i = 0; i <= around; ++i) {
      const float angle = static_cast<float>(i) * Ogre::Math::TWO_PI / static_cast<float>(around);
      const float c = std::cos(angle);
      const float s = std::sin(angle);
      const float u = static_cast<float>(i) / static_cast<float>(around);
      const float v = 1 - static_cast<float>(j) / static_cast<float>(tube);
      if (yUp) {
        // This is the Z-up torus turned a quarter about X, (x, y, z) to (x, -z, y). A rotation
        // keeps the handedness, so one index order serves both axes; without the minus signs the
        // faces would turn inside out.
        vertex(finitePosition(fromAxis * c, -across, fromAxis * s), {cosSection * c, -sinSection, cosSection * s},
               {-s, 0, c}, u, v);
      } else {
        vertex(finitePosition(fromAxis * c, fromAxis * s, across), {cosSection * c, cosSection * s, sinSection},
               {-s, c, 0}, u, v);
      }
    }
  }
  const auto row = static_cast<Ogre::uint32>(around + 1);
  for (Ogre::uint32 j = 1; j <= static_cast<Ogre::uint32>(tube); ++j) {
    for (Ogre::uint32 i = 1; i <= static_cast<Ogre::uint32>(around); ++i) {
      // With 33 vertices a row, the first cell has a = 34, b = 33, c = 0 and d = 1; its triangles
      // share the diagonal from a to c.
      const Ogre::uint32 a = row * j + i;
      const Ogre::uint32 b = a - 1;
      const Ogre::uint32 c = row * (j - 1) + i - 1;
      const Ogre::uint32 d = c + 1;
      triangle(a, b, c);
      triangle(a, c, d);
    }
  }
  endMesh();
}

}  // namespace Zorvane3D
