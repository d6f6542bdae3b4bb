/*
 * Generates a box as three grids, each emitting two opposite faces at once. The constructor and
 * the setters store a value and run buildMesh, which makes the whole mesh anew between beginMesh
 * and endMesh. Size setters rebuild on every call, even for an equal value, while segment setters
 * rebuild only when changeCount reports true.
 */
#include "engine/primitives/ZrvCubePrimitive.h"

#include <cstdint>

namespace Zorvane3D {

namespace {

constexpr float kThird = 1.0f / 3.0f;

// Zero counts as positive, so the mirror has no zero component and cannot wipe out a normal.
float signOf(float value) { return value < 0.0f ? -1.0f : 1.0f; }

}  // namespace

ZrvCubePrimitive::ZrvCubePrimitive(float width, float height, float depth, int segmentsW, int segmentsH, int segmentsD,
                                   bool faceAtlas)
    : ZrvPrimitive3DBase("cube"),
      boxWidth(width),
      boxHeight(height),
      boxDepth(depth),
      segmentsW(segmentsW),
      segmentsH(segmentsH),
      segmentsD(segmentsD),
      faceAtlas(faceAtlas) {
  setCollisionShape(Bullet::CT_BOX);
  buildMesh();
}

void ZrvCubePrimitive::setWidth(float value) {
  boxWidth = signedMinimum(value);
  buildMesh();
}

void ZrvCubePrimitive::setHeight(float value) {
  boxHeight = signedMinimum(value);
  buildMesh();
}

void ZrvCubePrimitive::setDepth(float value) {
  boxDepth = signedMinimum(value);
  buildMesh();
}

void ZrvCubePrimitive::setSegmentsW(int value) {
  if (changeCount(segmentsW, value, 1, 100)) buildMesh();
}

void ZrvCubePrimitive::setSegmentsH(int value) {
  if (changeCount(segmentsH, value, 1, 100)) buildMesh();
}

void ZrvCubePrimitive::setSegmentsD(int value) {
  if (changeCount(segmentsD, value, 1, 100)) buildMesh();
}

void ZrvCubePrimitive::buildMesh() {
  const int w = segmentsW;
  const int h = segmentsH;
  const int d = segmentsD;
  // Faces share no vertices, as each needs its own normals and texture coordinates. One segment
  // per axis gives 2 * (4 + 4 + 4) = 24 vertices and 36 indices; 100 per axis give 61206 vertices.
  const std::size_t vertexCount =
      2 * static_cast<std::size_t>((w + 1) * (h + 1) + (w + 1) * (d + 1) + (d + 1) * (h + 1));
  const std::size_t indexCount = 12 * static_cast<std::size_t>(w * h + w * d + d * h);
  if (!beginMesh(vertexCount, indexCount)) return;

  // A negative size mirrors the positions along its axis; normals and
  // tangents mirror with them, and an odd number of mirrors turns the
  // winding, so the faces still look outwards.
  const Ogre::Vector3 mirror(signOf(boxWidth), signOf(boxHeight), signOf(boxDepth));
  // A width of -100 alone gives a product of -1 and turns the winding; a negative width and height
  // together give 1 and leave it.
  const bool turned = mirror.x * mirror.y * mirror.z < 0.0f;
  auto emit = [&](const Ogre::Vector3& position, const Ogre::Vector3& normal, const Ogre::Vector3& tangent, float u,
                  float v) { vertex(position, normal * mirror, tangent * mirror, u, v); };
  auto face = [&](Ogre::uint32 a, Ogre::uint32 b, Ogre::uint32 c) {
    if (turned) {
      triangle(a, c, b);
    } else {
      triangle(a, b, c);
    }
  };

  // For a width of -100, x0 is 50 and the step is negative, so the grid runs from 50 to -50
  // without a special case.
  const float x0 = -boxWidth / 2;
  const float y0 = -boxHeight / 2;
  const float z0 = -boxDepth / 2;
  const float stepX = boxWidth / static_cast<float>(w);
  const float stepY = boxHeight / static_cast<float>(h);
  const float stepZ = boxDepth / static_cast<float>(d);

  // Each group is a grid of vertex pairs, the pair of (i, j) being one face's
  // vertex and the opposite face's; `pair` emits both for the grid point.
  Ogre::uint32 first = 0;
  auto group = [&](int outer, int inner, auto&& pair) {
    for (int i = 0; i <= outer; ++i) {
      for (int j = 0; j <= inner; ++j) {
        pair(i, j, static_cast<float>(i) / static_cast<float>(outer),
             static_cast<float>(j) / static_cast<float>(inner));
      }
    }
    const auto n = static_cast<Ogre::uint32>(inner + 1);
    for (Ogre::uint32 i = 1; i <= static_cast<Ogre::uint32>(outer); ++i) {
      for (Ogre::uint32 j = 1; j <= static_cast<Ogre::uint32>(inner); ++j) {
        // Even indices belong to the first face and odd ones to its opposite. In a grid of one
        // cell at first = 0, tl, bl, tr and br are 0, 2, 4 and 6: the first face gets 0-2-6 and
        // 0-6-4, the other 5-7-3 and 5-3-1, wound the other way because it is seen from behind.
        const Ogre::uint32 tl = first + 2 * ((i - 1) * n + j - 1);
        const Ogre::uint32 tr = first + 2 * (i * n + j - 1);
        const Ogre::uint32 bl = tl + 2;
        const Ogre::uint32 br = tr + 2;
        face(tl, bl, br);
        face(tl, br, tr);
        face(tr + 1, br + 1, bl + 1);
        face(tr + 1, bl + 1, tl + 1);
      }
    }
    // The next group's indices start after this group's vertices, at 0, 8 and 16 for a box of
    // single segments, so vertices must be emitted in group order.
    first += 2 * static_cast<Ogre::uint32>((outer + 1) * (inner + 1));
  };

  group(w, h, [&](int i, int j, float a, float b) {
    const float x = x0 + static_cast<float>(i) * stepX;
    const float y = y0 + static_cast<float>(j) * stepY;
    // The atlas has three columns and two rows, a cell per face. This face takes u from 1/3 to 2/3
    // and v from 0 to 0.5; the opposite one runs u backwards from 1 to 2/3, in step with its
    // tangent along negative X.
    emit({x, y, z0}, Ogre::Vector3::NEGATIVE_UNIT_Z, Ogre::Vector3::UNIT_X, faceAtlas ? kThird + a * kThird : a,
         faceAtlas ? b * 0.5f : b);
    emit({x, y, -z0}, Ogre::Vector3::UNIT_Z, Ogre::Vector3::NEGATIVE_UNIT_X, faceAtlas ? 1 - a * kThird : 1 - a,
         faceAtlas ? 0.5f + b * 0.5f : b);
  });
  group(w, d, [&](int i, int j, float a, float b) {
    const float x = x0 + static_cast<float>(i) * stepX;
    const float z = z0 + static_cast<float>(j) * stepZ;
    emit({x, -y0, z}, Ogre::Vector3::UNIT_Y, Ogre::Vector3::UNIT_X, faceAtlas ? kThird + a * kThird : a,
         faceAtlas ? 0.5f + b * 0.5f : b);
    emit({x, y0, z}, Ogre::Vector3::NEGATIVE_UNIT_Y, Ogre::Vector3::UNIT_X, faceAtlas ? a * kThird : a,
         faceAtlas ? 1 - b * 0.5f : 1 - b);
  });
  group(d, h, [&](int i, int j, float a, float b) {
    const float y = y0 + static_cast<float>(j) * stepY;
    // z runs down from -z0 so that the shared index pattern winds the first face towards negative
    // X; running it upwards would turn both faces inwards.
    const float z = -z0 - static_cast<float>(i) * stepZ;
    emit({x0, y, z}, Ogre::Vector3::NEGATIVE_UNIT_X, Ogre::Vector3::NEGATIVE_UNIT_Z, faceAtlas ? a * kThird : a,
         faceAtlas ? b * 0.5f : b);
    emit({-x0, y, z}, Ogre::Vector3::UNIT_X, Ogre::Vector3::UNIT_Z, faceAtlas ? 1 - a * kThird : 1 - a,
         faceAtlas ? b * 0.5f : b);
  });
  endMesh();
}

}  // namespace Zorvane3D
