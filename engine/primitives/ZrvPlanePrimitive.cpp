/*
 * Generates a rectangular grid from two sizes and two segment counts. The constructor and the
 * setters store their values and then run the same buildMesh, which emits vertices row by row and
 * then two triangles per cell.
 */
#include "engine/primitives/ZrvPlanePrimitive.h"

#include <cmath>

namespace Zorvane3D {

ZrvPlanePrimitive::ZrvPlanePrimitive(float width, float height, int segmentsW, int segmentsH, bool yUp)
    : ZrvPrimitive3DBase("plane"),
      planeWidth(width),
      planeHeight(height),
      segmentsW(segmentsW),
      segmentsH(segmentsH),
      yUp(yUp) {
  // Chosen before the first build, because a build ends by rebuilding the collision.
  setCollisionShape(Bullet::CT_BOX);
  buildMesh();
}

void ZrvPlanePrimitive::setWidth(float value) {
  planeWidth = magnitudeMinimum(value);
  buildMesh();
}

void ZrvPlanePrimitive::setHeight(float value) {
  planeHeight = magnitudeMinimum(value);
  buildMesh();
}

void ZrvPlanePrimitive::setSegmentsW(int value) {
  if (changeCount(segmentsW, value, 1, 100)) buildMesh();
}

void ZrvPlanePrimitive::setSegmentsH(int value) {
  if (changeCount(segmentsH, value, 1, 100)) buildMesh();
}

void ZrvPlanePrimitive::buildMesh() {
  const int columns = segmentsW;
  const int rows = segmentsH;
  // Two by one segments give 3 * 2 = 6 vertices and 12 indices.
  if (!beginMesh(static_cast<std::size_t>((columns + 1) * (rows + 1)), static_cast<std::size_t>(6 * columns * rows))) {
    return;
  }
  // A negative size would swap the vertex order along that axis and turn the triangles away from
  // the fixed normal.
  const float width = std::fabs(planeWidth);
  const float height = std::fabs(planeHeight);
  const Ogre::Vector3 normal = yUp ? Ogre::Vector3::UNIT_Y : Ogre::Vector3::NEGATIVE_UNIT_Z;
  for (int j = 0; j <= rows; ++j) {
    const float v = static_cast<float>(j) / static_cast<float>(rows);
    const float second = (v - 0.5f) * height;
    for (int i = 0; i <= columns; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(columns);
      const float x = (u - 0.5f) * width;
      vertex(yUp ? Ogre::Vector3(x, 0, second) : Ogre::Vector3(x, second, 0), normal, Ogre::Vector3::UNIT_X, u, v);
    }
  }
  const auto row = static_cast<Ogre::uint32>(columns + 1);
  for (Ogre::uint32 j = 0; j < static_cast<Ogre::uint32>(rows); ++j) {
    for (Ogre::uint32 i = 0; i < static_cast<Ogre::uint32>(columns); ++i) {
      const Ogre::uint32 b = j * row + i;
      // With a row of 3 vertices, cell 0 gives 0, 3, 4 and 0, 4, 1. This order faces +Y lying flat
      // and -Z upright, so both orientations share it.
      triangle(b, b + row, b + row + 1);
      triangle(b, b + row + 1, b + 1);
    }
  }
  endMesh();
}

}  // namespace Zorvane3D
