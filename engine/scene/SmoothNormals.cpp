/*
 * Computes one normal per vertex in three passes: triangles add their cross products to per-vertex
 * sums, vertices are sorted by rounded position, and each run of equal positions then shares one
 * normalised sum. Sorting makes coincident vertices neighbours, so a single sweep finds every
 * group.
 */
#include "engine/scene/SmoothNormals.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Zorvane3D {

namespace {

// 64-bit keys: 32 bits overflow about 214,748 units from the origin.
std::int64_t positionKey(float coordinate) {
  // For example, 0.00004 scales to 0.4 and gets key 0, while 0.00006 scales to 0.6 and gets key 1.
  const double scaled = std::round(static_cast<double>(coordinate) * 10000.0);
  // NaN passes through clamp unchanged, and converting it to an integer is undefined.
  if (std::isnan(scaled)) return 0;
  // Just below the 64-bit maximum of about 9.22e18, so infinities and huge coordinates convert
  // without overflow.
  constexpr double kLimit = 9.0e18;
  return static_cast<std::int64_t>(std::clamp(scaled, -kLimit, kLimit));
}

struct PosIdx {
  std::int64_t x;
  std::int64_t y;
  std::int64_t z;
  std::uint32_t index;
};

}  // namespace

std::vector<Ogre::Vector3> computeSmoothNormals(const std::vector<Ogre::Vector3>& positions,
                                                const std::vector<std::uint32_t>& triangles) {
  const std::size_t count = positions.size();
  std::vector<Ogre::Vector3> sums(count, Ogre::Vector3::ZERO);
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const std::uint32_t i0 = triangles[t];
    const std::uint32_t i1 = triangles[t + 1];
    const std::uint32_t i2 = triangles[t + 2];
    if (i0 >= count || i1 >= count || i2 >= count) continue;
    // Its length is twice the triangle's area, and its direction follows the winding order.
    const Ogre::Vector3 n = (positions[i1] - positions[i0]).crossProduct(positions[i2] - positions[i0]);
    sums[i0] += n;
    sums[i1] += n;
    sums[i2] += n;
  }

  std::vector<PosIdx> keys(count);
  for (std::size_t v = 0; v < count; ++v) {
    keys[v] = {positionKey(positions[v].x), positionKey(positions[v].y), positionKey(positions[v].z),
               static_cast<std::uint32_t>(v)};
  }
  std::sort(keys.begin(), keys.end(),
            [](const PosIdx& a, const PosIdx& b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); });

  std::vector<Ogre::Vector3> normals(count, Ogre::Vector3::UNIT_Z);
  for (std::size_t runStart = 0; runStart < count;) {
    std::size_t runEnd = runStart + 1;
    while (runEnd < count && keys[runEnd].x == keys[runStart].x && keys[runEnd].y == keys[runStart].y &&
           keys[runEnd].z == keys[runStart].z) {
      ++runEnd;
    }
    Ogre::Vector3 sum = Ogre::Vector3::ZERO;
    for (std::size_t r = runStart; r < runEnd; ++r) {
      sum += sums[keys[r].index];
    }
    const float length = sum.length();
    // The threshold also avoids dividing by zero when opposite triangles cancel out.
    const Ogre::Vector3 normal = length > 1e-8f ? sum / length : Ogre::Vector3::UNIT_Z;
    for (std::size_t r = runStart; r < runEnd; ++r) {
      normals[keys[r].index] = normal;
    }
    runStart = runEnd;
  }
  return normals;
}

}  // namespace Zorvane3D
