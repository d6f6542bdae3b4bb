/*
 * Builds the mesh of a cylinder, truncated cone or cone from two radii, a height and segment
 * counts. The constructor and the setters store their values first and then call buildMesh, which
 * works only from the stored members and writes the whole mesh anew. It gives the vertex and index
 * totals to beginMesh, adds the top cap, bottom cap and side in that order, and finishes with
 * endMesh.
 */
#include "engine/primitives/ZrvCylinderPrimitive.h"

#include <OgreMaterialManager.h>

#include <cmath>

namespace Zorvane3D {

namespace {

constexpr float kTwoPi = 6.2831855f;

}  // namespace

std::string ZrvCylinderPrimitive::sectionMaterialName() const {
  if (!texture.empty() && Ogre::MaterialManager::getSingleton().getByName(texture, Ogre::RGN_DEFAULT)) return texture;
  return ZrvPrimitive3DBase::sectionMaterialName();
}

// The setters' limits do not apply to these arguments. buildMesh divides by both segment counts
// and by the height, so none of them may be zero.
ZrvCylinderPrimitive::ZrvCylinderPrimitive(float topRadius, float bottomRadius, float height, int segmentsW,
                                           int segmentsH, bool topCap, bool bottomCap, bool sideWall, bool yUp)
    : ZrvPrimitive3DBase("cylinder"),
      cylinderHeight(height),
      topRadius(topRadius),
      bottomRadius(bottomRadius),
      segmentsW(segmentsW),
      segmentsH(segmentsH),
      topCap(topCap),
      bottomCap(bottomCap),
      sideWall(sideWall),
      yUp(yUp) {
  setCollisionShape(Bullet::CT_CYLINDER);
  buildMesh();
}

void ZrvCylinderPrimitive::setTopRadius(float value) {
  // The 1.0 is the rim's distance from the axis per unit of radius. setHeight passes 0.5 because
  // the ends lie half the height from the centre.
  topRadius = withinFloatRange(positiveOrZero(value), 1.0, 0.0, "top radius");
  buildMesh();
}

void ZrvCylinderPrimitive::setBottomRadius(float value) {
  bottomRadius = withinFloatRange(positiveOrZero(value), 1.0, 0.0, "bottom radius");
  buildMesh();
}

void ZrvCylinderPrimitive::setHeight(float value) {
  cylinderHeight = withinFloatRange(atLeastMinimum(value), 0.5, 0.0, "height");
  buildMesh();
}

void ZrvCylinderPrimitive::setSegmentsW(int value) {
  if (changeCount(segmentsW, value, 3, 100)) buildMesh();
}

void ZrvCylinderPrimitive::setSegmentsH(int value) {
  // One ring is what every constructor builds, so it stays reachable.
  if (changeCount(segmentsH, value, 1, 100)) buildMesh();
}

// Vertex order is top cap, bottom cap, side, with absent parts taking no room. The defaults of 16
// segments and 1 ring give 34 + 34 + 34 vertices and 48 + 48 + 96 indices. Each circle has one
// column more than its segments, because the seam needs both u = 0 and u = 1 at the same place.
void ZrvCylinderPrimitive::buildMesh() {
  const int around = segmentsW;
  const int rings = segmentsH;
  const bool withTop = topCap && topRadius > 0.0f;
  const bool withBottom = bottomCap && bottomRadius > 0.0f;
  const auto capVertices = static_cast<std::size_t>(2 * (around + 1));
  const auto sideVertices = static_cast<std::size_t>((around + 1) * (rings + 1));
  const std::size_t vertexCount =
      (withTop ? capVertices : 0) + (withBottom ? capVertices : 0) + (sideWall ? sideVertices : 0);
  const std::size_t indexCount = static_cast<std::size_t>((withTop ? 3 * around : 0) + (withBottom ? 3 * around : 0) +
                                                          (sideWall ? 6 * around * rings : 0));
  if (!beginMesh(vertexCount, indexCount)) return;

  // Radial components (x and the second radial axis) and the axial one
  // placed for the axis: the top end is at axial -h/2, which is +Y with Y up
  // and -Z with Z up. In double: sizes near the float maximum and the
  // slope of a side far wider than tall overflow a float.
  auto place = [this](double x, double radial, double axial) {
    // Both placements differ only by a rotation, not a mirroring, so the same triangle order faces
    // outwards for either axis.
    return yUp ? finitePosition(x, -axial, radial) : finitePosition(x, radial, axial);
  };
  const double height = cylinderHeight;
  const double top = topRadius;
  const double bottom = bottomRadius;
  const float step = kTwoPi / static_cast<float>(around);
  Ogre::uint32 first = 0;

  // Writes one disc as pairs of a centre and a rim vertex, so a pair's centre is even and its rim
  // odd relative to `first`. The texture shows a circle: angle 0 maps to (1, 0.5) and a quarter
  // turn to (0.5, 0).
  auto cap = [&](double radius, double axial, bool isTop) {
    const Ogre::Vector3 normal = place(0, 0, isTop ? -1.0 : 1.0);
    for (int i = 0; i <= around; ++i) {
      const float angle = static_cast<float>(i) * step;
      const float c = std::cos(angle);
      const float s = std::sin(angle);
      vertex(place(0, 0, axial), normal, Ogre::Vector3::UNIT_X, 0.5f, 0.5f);
      vertex(place(radius * c, radius * s, axial), normal, Ogre::Vector3::UNIT_X, 0.5f + 0.5f * c, 0.5f - 0.5f * s);
    }
    for (Ogre::uint32 i = 1; i <= static_cast<Ogre::uint32>(around); ++i) {
      const Ogre::uint32 centre = first + 2 * i;
      const Ogre::uint32 rim = centre + 1;
      const Ogre::uint32 previousRim = rim - 2;
      // The two ends face opposite ways, so their triangles run in opposite order. For i = 1 in
      // the first cap the corners are centre 2, rim 3 and previous rim 1.
      if (isTop) {
        triangle(rim, previousRim, centre);
      } else {
        triangle(centre, previousRim, rim);
      }
    }
    // Moves on to the next part's first vertex; without it the following cap or side would index
    // this cap's vertices.
    first += static_cast<Ogre::uint32>(capVertices);
  };

  if (withTop) cap(top, -height / 2, true);
  if (withBottom) cap(bottom, height / 2, false);
  if (sideWall) {
    // The outward normal of the slanted side leans along the axis by the
    // radius change per unit of height.
    const double slope = (bottom - top) / height;
    for (int j = 0; j <= rings; ++j) {
      const float along = static_cast<float>(j) / static_cast<float>(rings);
      // Row 0 is the top end and the last row the bottom. With a top radius of 0 all of row 0
      // falls on one point, but its vertices stay separate and keep their own normals.
      const double radius = top - along * (top - bottom);
      const double axial = -height / 2 + along * height;
      for (int i = 0; i <= around; ++i) {
        const float angle = static_cast<float>(i) * step;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        // Scales the normal to unit length. Radii 0 and 50 with height 100 give a slope of 0.5 and
        // a length of about 1.118, so the normal leans about 0.447 towards the top end.
        const double length = std::sqrt(c * c + s * s + slope * slope);
        vertex(place(radius * c, radius * s, axial), place(c / length, s / length, -slope / length),
               place(s, -c, 0), static_cast<float>(i) / static_cast<float>(around), 1 - along);
      }
    }
    const auto row = static_cast<Ogre::uint32>(around + 1);
    for (Ogre::uint32 j = 1; j <= static_cast<Ogre::uint32>(rings); ++j) {
      for (Ogre::uint32 i = 1; i <= static_cast<Ogre::uint32>(around); ++i) {
        // a and b lie on this row, c and d on the row nearer the top. With 16 segments the first
        // quad is a = 18, b = 17, c = 0, d = 1, counted from `first`.
        const Ogre::uint32 a = first + j * row + i;
        const Ogre::uint32 b = a - 1;
        const Ogre::uint32 c = first + (j - 1) * row + i - 1;
        const Ogre::uint32 d = c + 1;
        triangle(a, b, c);
        triangle(a, c, d);
      }
    }
  }
  endMesh();
}

}  // namespace Zorvane3D
