/*
 * Groups geometry by material state and bakes it into one set of vertex and index arrays per
 * bucket. A key read from a child goes to the table, which hashes it to find or open a bucket;
 * vertex data is then appended to that bucket with its transform applied. Fractions are held as
 * integers in the key, so equality and hash agree.
 */
#include "engine/scene/MergeBuckets.h"

#include "engine/physics/MeshGeometry.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreEntity.h>
#include <OgreMatrix3.h>

#include <cmath>
#include <functional>

namespace Zorvane3D {

namespace {

// Bit 30 of an entity's visibility flags marks a point-light shadow caster.
constexpr Ogre::uint32 kShadowCasterFlag = 0x40000000;

std::int32_t milli(float value) { return static_cast<std::int32_t>(std::lround(value * 1000.0f)); }

// The shifts of h make the result depend on the order of the values, so two equal strings in a row
// do not cancel out as they would under a plain XOR.
void combine(std::uint64_t& h, std::uint64_t value) { h ^= value + 0x9e3779b9ULL + (h << 6) + (h >> 2); }

std::uint64_t widened(std::int32_t value) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(value)); }

// The transposed inverse of `m` scaled by |det m|: it turns normals as the
// inverse transpose does, and stays defined when a scale of 0 flattens m.
Ogre::Matrix3 normalMatrixOf(const Ogre::Matrix3& m) {
  Ogre::Matrix3 cofactors;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      // Taking the next two rows and columns cyclically gives each cofactor its sign without a
      // separate factor of -1. A scale of (2, 1, 1) yields the diagonal (1, 2, 2), which is 2
      // times the inverse transpose (0.5, 1, 1).
      const int r1 = (row + 1) % 3;
      const int r2 = (row + 2) % 3;
      const int c1 = (column + 1) % 3;
      const int c2 = (column + 2) % 3;
      cofactors[row][column] = m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1];
    }
  }
  return m.Determinant() < 0 ? cofactors * -1.0f : cofactors;
}

}  // namespace

MaterialKey MaterialKey::of(ZrvBase3D& child) {
  MaterialKey key;
  key.texture = child.getTexture();
  const Ogre::Entity* entity = child.getEntity();
  // A child without an entity counts as casting none.
  key.castsShadows = entity && (entity->getVisibilityFlags() & kShadowCasterFlag) != 0;
  key.castSelfShadow = child.getCastSelfShadow();
  key.bothSides = child.getBothSides();
  key.autoBothSides = child.getAutoBothSides();
  key.alphaMilli = milli(child.getAlpha());
  key.scaleUMilli = milli(child.getScaleU());
  key.scaleVMilli = milli(child.getScaleV());
  key.offsetUMilli = milli(child.getOffsetU());
  key.offsetVMilli = milli(child.getOffsetV());
  key.keepTextureV = child.getKeepTextureV();
  key.lightPicker = child.getLightPicker();
  key.shadowType = child.getShadowType();
  return key;
}

std::size_t MaterialKeyHash::operator()(const MaterialKey& key) const {
  const std::hash<std::string> text;
  std::uint64_t h = text(key.texture);
  combine(h, text(key.lightPicker));
  combine(h, text(key.shadowType));
  combine(h, widened(key.alphaMilli));
  combine(h, widened(key.castSelfShadow));
  combine(h, widened(key.scaleUMilli));
  combine(h, widened(key.scaleVMilli));
  combine(h, widened(key.offsetUMilli));
  combine(h, widened(key.offsetVMilli));
  // Each flag takes its own bit: castsShadows with keepTextureV alone gives 1 + 8 = 9.
  combine(h, static_cast<std::uint64_t>(key.castsShadows) | static_cast<std::uint64_t>(key.bothSides) << 1 |
                 static_cast<std::uint64_t>(key.autoBothSides) << 2 | static_cast<std::uint64_t>(key.keepTextureV) << 3);
  return static_cast<std::size_t>(h);
}

void MergedSubmesh::append(const VertexDataTriangles& data, const Ogre::Affine3& transform) {
  if (data.triangles.empty()) return;
  // Read before any vertex goes in, because the count comes from positions, which the loop below
  // grows.
  const auto base = static_cast<std::uint32_t>(vertexCount());
  const Ogre::Matrix3 linear = transform.linear();
  const Ogre::Matrix3 normalMatrix = normalMatrixOf(linear);
  const bool mirrored = linear.Determinant() < 0;
  const std::size_t count = data.positions.size();
  const bool hasNormals = data.normals.size() == count;
  const bool hasUvs = data.textureCoordinates.size() == count;
  for (std::size_t v = 0; v < count; ++v) {
    const Ogre::Vector3 position = transform * data.positions[v];
    positions.insert(positions.end(), {position.x, position.y, position.z});
    bounds.merge(position);
    Ogre::Vector3 normal = Ogre::Vector3::UNIT_Y;
    if (hasNormals) {
      normal = normalMatrix * data.normals[v];
      const float length = normal.length();
      // A normal flattened to zero length stays zero instead of being divided by 0.
      if (length > 0.0f) normal /= length;
    }
    normals.insert(normals.end(), {normal.x, normal.y, normal.z});
    const Ogre::Vector2 uv = hasUvs ? data.textureCoordinates[v] : Ogre::Vector2::ZERO;
    uvs.insert(uvs.end(), {uv.x, uv.y});
  }
  for (std::size_t t = 0; t + 2 < data.triangles.size(); t += 3) {
    const std::uint32_t a = data.triangles[t];
    const std::uint32_t b = data.triangles[t + 1];
    const std::uint32_t c = data.triangles[t + 2];
    // With base 4, triangle (0, 1, 2) becomes (4, 5, 6), or (4, 6, 5) when mirrored.
    indices.insert(indices.end(), {base + a, base + (mirrored ? c : b), base + (mirrored ? b : c)});
  }
}

MergedSubmesh& MergeBucketTable::bucketFor(const MaterialKey& key) {
  // The index stores positions, not pointers, since growing `ordered` may move its entries. For
  // the same reason a returned reference holds only until a call adds a new key.
  const auto [at, added] = index.try_emplace(key, ordered.size());
  if (added) ordered.emplace_back(key, MergedSubmesh{});
  return ordered[at->second].second;
}

}  // namespace Zorvane3D
