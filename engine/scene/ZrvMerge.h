#pragma once

#include "engine/scene/MergeBuckets.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreMatrix4.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

struct lua_State;

namespace Zorvane3D {

class MergedPiecesNode;

// A scene object that bakes the meshes of the objects created under its node
// into one mesh per material state (a bucket), so that a scene of many small
// pieces draws in few batches. It merges once, while the game runs; the
// pieces stay as hidden objects that keep their colliders and still answer
// picking, while the buckets themselves are never picked. While merged, the
// pieces hang on nodes that OGRE's render walk does not enter, so hidden
// pieces cost nothing to draw.
class ZrvMerge : public ZrvBase3D {
 public:
  // One bucket's mesh and entity. `serial` tells buckets apart across
  // teardowns, for work queued before one.
  struct MergedBucket {
    Ogre::MeshPtr mesh;
    Ogre::Entity* entity = nullptr;
    std::uint64_t serial = 0;
  };

  ZrvMerge();
  // A merge dropped without clear (made from Lua and collected) tears its
  // buckets down here, except while the engine shuts down.
  ~ZrvMerge() override;

  // Merges once while the game runs; in edit mode only gives the children
  // the picking mask of top-level objects.
  void mergeChildren();
  void clear() override;
  // The merge's own entity name or a child object's; bucket entities are
  // not the merge's to answer for.
  bool hasChildEntityName(const std::string& name) const override;
  void refreshLightState() override;

  // The registered objects with an entity under the merge's node, depth
  // first in child order, leaving out those another merge already hid.
  std::vector<ZrvBase3D*> collectChildObjects() const;
  // Bakes one child's geometry, in the merge's space, into its bucket.
  void collectChild(ZrvBase3D& child, MergeBucketTable& buckets, const Ogre::Affine3& inverseMergeTransform) const;
  Ogre::MeshPtr buildBucketMesh(const MergedSubmesh& submesh, const std::string& meshName,
                                const std::string& materialName) const;
  Ogre::Entity* createBucketEntity(const std::string& name, const MergedSubmesh& submesh);
  // The representative's material and visual state onto a bucket entity.
  void shareRepMaterial(Ogre::Entity* bucketEntity, ZrvBase3D* representative) const;
  // Waits for a material that does not exist yet and gives it to the bucket
  // at the end of the frame in which it is created.
  void registerLateMaterialBinding(const MergedBucket& bucket, ZrvBase3D* representative,
                                   const std::string& materialName);
  void hideChildVisuals(const std::vector<ZrvBase3D*>& children);
  void restoreChildCollisions(const std::vector<ZrvBase3D*>& children);
  // Hangs every object node below the merge whose subtree shows nothing but
  // the given hidden pieces on a MergedPiecesNode in its parent's place,
  // out of the render walk; the other nodes stay where they are.
  void takePiecesOutOfRenderWalk(const std::vector<ZrvBase3D*>& pieces);
  // Hangs those nodes back on their parents and deletes the holding nodes.
  void returnPiecesToRenderWalk();
  // Removes the listeners, bucket entities and meshes and returns the
  // pieces to the render walk; the children stay hidden and `merged` stays
  // as it is.
  void destroyMergedEntity();

  bool isMerged() const { return merged; }
  const std::vector<MergedBucket>& getBuckets() const { return buckets; }
  const Ogre::MeshPtr& getMergedMesh() const { return mergedMesh; }
  Ogre::Entity* getMergedEntity() const { return mergedEntity; }
  const std::vector<int>& getMaterialListenerIds() const { return materialListenerIds; }
  // The bucket of that serial while it exists, else null.
  const MergedBucket* findBucket(std::uint64_t serial) const;
  // "ZrvMerge_" + the object's id + "_b" + k.
  std::string bucketName(std::size_t k) const;

  static void initLua(lua_State* L);

 private:
  void mergeBuckets(const std::vector<ZrvBase3D*>& children);
  // The pieces that would be drawn were the merge shown: each of them and
  // every object between it and the merge visible.
  std::unordered_set<const ZrvBase3D*> piecesShownWithin(const std::vector<ZrvBase3D*>& pieces) const;

  bool merged = false;
  Ogre::MeshPtr mergedMesh;
  Ogre::Entity* mergedEntity = nullptr;
  std::vector<MergedBucket> buckets;
  std::vector<int> materialListenerIds;
  std::vector<std::unique_ptr<MergedPiecesNode>> pieceHolders;
};

}  // namespace Zorvane3D
