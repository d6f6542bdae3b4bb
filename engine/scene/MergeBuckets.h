#pragma once

#include <OgreAxisAlignedBox.h>
#include <OgreMatrix4.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Zorvane3D {

class ZrvBase3D;
struct VertexDataTriangles;

// The material state that decides a merged child's bucket: two children
// share a bucket exactly when every field is equal. Fractions enter as
// thousandths rounded half away from zero, so values closer than 0.0005
// share one.
struct MaterialKey {
  std::string texture;
  bool castsShadows = false;
  std::int32_t castSelfShadow = 0;
  bool bothSides = false;
  bool autoBothSides = false;
  std::int32_t alphaMilli = 0;
  std::int32_t scaleUMilli = 0;
  std::int32_t scaleVMilli = 0;
  std::int32_t offsetUMilli = 0;
  std::int32_t offsetVMilli = 0;
  bool keepTextureV = false;
  std::string lightPicker;
  std::string shadowType;

  bool operator==(const MaterialKey&) const = default;

  static MaterialKey of(ZrvBase3D& child);
};

struct MaterialKeyHash {
  std::size_t operator()(const MaterialKey& key) const;
};

// The geometry gathered for one bucket, in the merge node's space: one
// position, normal and texture coordinate per vertex and three indices per
// triangle.
struct MergedSubmesh {
  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<float> uvs;
  std::vector<std::uint32_t> indices;
  Ogre::AxisAlignedBox bounds;
  // The first child that added to the bucket; it lends its material.
  ZrvBase3D* representative = nullptr;

  std::size_t vertexCount() const { return positions.size() / 3; }
  // Appends the triangles of one vertex data placed by `transform`: normals
  // turned by its inverse transpose and made unit length, (0, 1, 0) where
  // the data has none, texture coordinates (0, 0) where it has none. A
  // mirroring transform reverses the winding, as OGRE flips the culling of
  // a mirrored node.
  void append(const VertexDataTriangles& data, const Ogre::Affine3& transform);
};

// The buckets of one merge, in the order their first child came.
class MergeBucketTable {
 public:
  // The bucket of `key`, made empty when new.
  MergedSubmesh& bucketFor(const MaterialKey& key);
  std::vector<std::pair<MaterialKey, MergedSubmesh>>& entries() { return ordered; }
  std::size_t size() const { return ordered.size(); }

 private:
  std::unordered_map<MaterialKey, std::size_t, MaterialKeyHash> index;
  std::vector<std::pair<MaterialKey, MergedSubmesh>> ordered;
};

}  // namespace Zorvane3D
