/*
 * Checks computeSmoothNormals on small meshes whose normals can be worked out by hand: first the
 * area weighting across duplicated vertices, then a table of edge cases that looks at vertex 0
 * alone.
 */
#include "engine/scene/SmoothNormals.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

TEST(SmoothNormals, coincidentVerticesShareTheWeightedSumOfTheirTriangles) {
  // Two triangles meeting at a right angle along the z axis, with the
  // shared edge's vertices duplicated; the second triangle is twice as big.
  const std::vector<Ogre::Vector3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 1}, {0, 2, 0}};
  // The first triangle's cross product is (0, 1, 0) and the second's (2, 0, 0), so the shared edge
  // leans towards x. Vertices 1 and 5 belong to one triangle each and keep its direction.
  const std::vector<std::uint32_t> triangles = {0, 2, 1, 3, 5, 4};
  const std::vector<Ogre::Vector3> normals = computeSmoothNormals(positions, triangles);
  const Ogre::Vector3 expected = Ogre::Vector3(0, 1, 0) + Ogre::Vector3(2, 0, 0);
  for (std::uint32_t v : {0u, 3u}) {
    EXPECT_TRUE(normals[v].positionEquals(expected.normalisedCopy(), 1e-6f)) << v;
  }
  EXPECT_TRUE(normals[1].positionEquals(Ogre::Vector3::UNIT_Y, 1e-6f));
  EXPECT_TRUE(normals[5].positionEquals(Ogre::Vector3::UNIT_X, 1e-6f));
}

TEST(SmoothNormals, edgeCases) {
  struct Case {
    const char* what;
    std::vector<Ogre::Vector3> positions;
    std::vector<std::uint32_t> triangles;
    Ogre::Vector3 expected0;
  };
  // In the last case vertex 3 lies 0.00004 from vertex 0; scaled to 0.4, it rounds to the same
  // key. Its triangle's cross product is nearly (1, 0, 0), and the tolerance below absorbs the
  // small remainder.
  const Case cases[] = {
      {"a vertex used by no triangle", {{5, 5, 5}}, {}, Ogre::Vector3::UNIT_Z},
      {"indices beyond the vertices are skipped", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 7}, Ogre::Vector3::UNIT_Z},
      {"a trailing partial triangle is ignored", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0}, Ogre::Vector3::UNIT_Z},
      // Keys of 32 bits would overflow this far out.
      {"far from the origin", {{300000, 0, 0}, {300001, 0, 0}, {300000, 1, 0}}, {0, 1, 2}, Ogre::Vector3::UNIT_Z},
      {"within 1/10000 counts as one place",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.00004f, 0, 0}, {0, 0, -1}, {0, 1, 0}},
       {0, 1, 2, 3, 4, 5},
       (Ogre::Vector3::UNIT_Z + Ogre::Vector3::UNIT_X).normalisedCopy()},
  };
  for (const Case& c : cases) {
    const std::vector<Ogre::Vector3> normals = computeSmoothNormals(c.positions, c.triangles);
    // Checked first because normals[0] is read next.
    ASSERT_EQ(normals.size(), c.positions.size()) << c.what;
    EXPECT_TRUE(normals[0].positionEquals(c.expected0, 1e-4f)) << c.what << ": " << normals[0];
  }
}
