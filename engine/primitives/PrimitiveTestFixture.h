#pragma once

#include "engine/core/TimedEngineFixture.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreVector.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Zorvane3D::Testing {

// A shape's mesh as built: its one section read back vertex by vertex.
struct ShapeGeometry {
  std::vector<Ogre::Vector3> positions;
  std::vector<Ogre::Vector3> normals;
  std::vector<Ogre::Vector3> tangents;
  std::vector<Ogre::Vector2> uvs;
  std::vector<std::uint32_t> indices;
  bool sixteenBitIndices = false;
  // The vertex declaration's semantics in order.
  std::vector<int> semantics;

  // Positions and triangles through the physics mesh reader, which refuses
  // positions that are not finite; the other attributes straight from the
  // vertex buffer.
  static ShapeGeometry of(const ZrvBase3D& object);

  // Sum of a · (b × c) / 6 over the triangles: positive when the faces look
  // outwards of a closed surface.
  double signedVolume() const;
  // The size of the positions' bounding box along each axis.
  Ogre::Vector3 extent() const;
  // The face normal (b - a) × (c - a) of triangle `t`, not normalised.
  Ogre::Vector3 faceNormal(std::size_t t) const;
  std::size_t triangleCount() const { return indices.size() / 3; }
};

// Shapes on a headless engine with a scene, software buffers and the
// engine's default material (the windowed programs load it from media).
class PrimitiveTest : public TimedEngineTest {
 protected:
  void SetUp() override;
  static std::size_t meshCount();
  static std::size_t sceneNodeCount(Ogre::SceneManager& scene);
  // Marks the entity, so that a test can tell it from one made later.
  static void mark(Ogre::Entity& entity);
  static bool isMarked(const Ogre::Entity& entity);
};

}  // namespace Zorvane3D::Testing
