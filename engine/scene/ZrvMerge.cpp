// The merge object: collecting its children, merging them once while the
// game runs, showing the buckets in their place and tearing them down.
#include "engine/scene/ZrvMerge.h"

#include "engine/app/ZrvEventManager.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/scene/Common3DMembers.h"
#include "engine/scene/MergedPiecesNode.h"
#include "utils/core/ZrvLog.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <exception>
#include <unordered_map>

namespace Zorvane3D {

// Walks the node tree under the merge for objects with an entity, bakes the visible ones into one
// mesh per material state and lets those buckets draw in their place. mergeChildren guards and
// starts the work, mergeBuckets carries it out, and destroyMergedEntity takes the buckets down
// again for clear, the destructor and a failed merge. `merged` makes the merge happen once, while
// `buckets` and `materialListenerIds` record what a teardown has to undo. The pieces are hidden
// only after the buckets stand.
ZrvMerge::ZrvMerge() : ZrvBase3D("") {}

ZrvMerge::~ZrvMerge() {
  // The full teardown needs a living engine, and the same one this merge was made with. After
  // clear the listener list is already empty, so the loop further down finds nothing to do.
  if (!isCleared() && engine && engine == Zorvane3DEngine::getEngine() && !Zorvane3DEngine::isShuttingDown()) {
    destroyMergedEntity();
    return;
  }
  // The bus is the process's: its listeners go in any case. While the
  // engine shuts down, OGRE takes the bucket entities down with the scene.
  const std::shared_ptr<ZrvEventManager> bus = ZrvEventManager::getInstance();
  for (int listener : materialListenerIds) bus->removeEventListener(ZrvEventEnum::MaterialCreated, listener);
}

// Outside a running game it can be called repeatedly, as it then only sets masks. Once `merged` is
// set, further calls return at once.
void ZrvMerge::mergeChildren() {
  if (merged || !node || !sceneManager) return;
  const std::vector<ZrvBase3D*> children = collectChildObjects();
  // Stands before the running check so that the children get the mask in edit mode as well.
  for (ZrvBase3D* child : children) child->setMask(SceneObject);
  if (!engine || !engine->isRunning()) return;
  if (children.empty()) {
    // A merge without children counts as done too: objects added under it later are not merged by
    // another call.
    merged = true;
    return;
  }
  try {
    mergeBuckets(children);
  } catch (const std::exception& error) {
    ZrvLog::message("[ZrvMerge] mergeChildren error for '" + name + "': " + error.what());
    // Removes the buckets made before the throw. If building them failed, the children are not
    // hidden yet and `merged` is still false, so a later call can try again.
    destroyMergedEntity();
  } catch (...) {
    ZrvLog::message("[ZrvMerge] mergeChildren unknown error for '" + name + "'");
    destroyMergedEntity();
  }
}

void ZrvMerge::mergeBuckets(const std::vector<ZrvBase3D*>& children) {
  // Vertices are stored relative to the merge's node, because the bucket entities hang on it and
  // get its transform again when drawn. With an unrotated, unscaled merge at x = 100, a piece at x
  // = 130 is baked at 30.
  const Ogre::Affine3 inverse = node->_getFullTransform().inverse();
  MergeBucketTable table;
  const std::unordered_set<const ZrvBase3D*> shown = piecesShownWithin(children);
  for (ZrvBase3D* child : children) {
    // An invisible or hidden child draws nothing, but is hidden and
    // collides like the others.
    if (child->getAlpha() <= 0.001f || !shown.contains(child)) continue;
    collectChild(*child, table, inverse);
  }
  std::size_t k = 0;
  for (auto& [key, submesh] : table.entries()) {
    // k goes up even if no entity results, so bucket numbers can have gaps but are not used twice
    // within one merge.
    Ogre::Entity* bucketEntity = createBucketEntity(bucketName(k++), submesh);
    if (!bucketEntity) continue;
    shareRepMaterial(bucketEntity, submesh.representative);
    node->attachObject(bucketEntity);
    // back() is the bucket just made: createBucketEntity appends it whenever it returns an entity.
    registerLateMaterialBinding(buckets.back(), submesh.representative, key.texture);
  }
  if (!buckets.empty()) {
    mergedMesh = buckets.front().mesh;
    mergedEntity = buckets.front().entity;
    // The base operations on the object's mesh see the first bucket.
    mesh = mergedMesh;
    meshName = mergedMesh->getName();
  }
  // From here on all the children are meant, including those skipped above, so that none of them
  // draws beside the buckets.
  hideChildVisuals(children);
  restoreChildCollisions(children);
  takePiecesOutOfRenderWalk(children);
  merged = true;
  refreshShown();
}

// Maps nodes to registered objects first, so each node visited costs one lookup instead of a
// search through the object list.
std::vector<ZrvBase3D*> ZrvMerge::collectChildObjects() const {
  std::vector<ZrvBase3D*> found;
  if (!node || !engine) return found;
  std::unordered_map<const Ogre::Node*, ZrvBase3D*> objectOf;
  for (const auto& object : engine->getObjectList()) {
    if (object && object->getNode()) objectOf[object->getNode()] = object.get();
  }
  // Depth first in child order, without recursion: documents may nest
  // deeply.
  std::vector<const Ogre::Node*> pending;
  const auto pushChildren = [&pending](const Ogre::Node& parent) {
    // Pushed last to first, so that the first child is popped first: for A, B, C the stack gives
    // A, then everything below A, then B. The signed index lets a node without children, starting
    // at -1, skip the loop.
    for (auto index = static_cast<int>(parent.numChildren()) - 1; index >= 0; --index) {
      pending.push_back(parent.getChild(static_cast<unsigned short>(index)));
    }
  };
  pushChildren(*node);
  while (!pending.empty()) {
    const Ogre::Node* at = pending.back();
    pending.pop_back();
    const auto object = objectOf.find(at);
    // Groups, labels, lights and other merges have no entity: a nested
    // merge's buckets are never merged again.
    if (object != objectOf.end() && object->second->getEntity() && !object->second->isMergeHidden()) {
      found.push_back(object->second);
    }
    // Goes on below nodes that were not taken as well, so pieces inside groups are found.
    pushChildren(*at);
  }
  return found;
}

// Climbs from each piece to the nearest node with a known answer, then comes back down, combining
// visibilities. If a hidden group holds P and Q, P's climb records the group as not shown, and Q
// stops there after one step. The merge's own node starts as shown, so its own visibility does not
// matter here.
std::unordered_set<const ZrvBase3D*> ZrvMerge::piecesShownWithin(const std::vector<ZrvBase3D*>& pieces) const {
  // Each node's answer is kept, so that every node is looked at once
  // however deep the pieces hang.
  std::unordered_map<const Ogre::Node*, bool> shownAt{{node, true}};
  std::vector<const Ogre::Node*> chain;
  std::unordered_set<const ZrvBase3D*> shown;
  for (const ZrvBase3D* piece : pieces) {
    chain.clear();
    const Ogre::Node* at = piece->getNode();
    while (at && !shownAt.contains(at)) {
      chain.push_back(at);
      at = at->getParent();
    }
    // Out of the merge's tree (it never is): not drawn by it.
    bool visible = at != nullptr && shownAt[at];
    for (auto below = chain.rbegin(); below != chain.rend(); ++below) {
      const ZrvBase3D* object = fromNode(*below);
      // Only the object whose own node this is has a say; any other node passes its parent's
      // answer on.
      if (object && object->getNode() == *below) visible = visible && object->getVisibility();
      shownAt[*below] = visible;
    }
    if (visible) shown.insert(piece);
  }
  return shown;
}

void ZrvMerge::hideChildVisuals(const std::vector<ZrvBase3D*>& children) {
  for (ZrvBase3D* child : children) {
    if (Ogre::Entity* childEntity = child->getEntity()) childEntity->setVisible(false);
    // The flag also keeps the child out of collectChildObjects, for this merge and any other.
    child->setMergeHidden(true);
  }
}

void ZrvMerge::restoreChildCollisions(const std::vector<ZrvBase3D*>& children) {
  for (ZrvBase3D* child : children) {
    const pugi::xml_node element = child->getXmlNode();
    // A missing attribute counts as 1, so only an explicit other value, such as collision="0",
    // leaves a child without a collider. Children without an XML element get one.
    if (element && element.attribute("collision").as_int(1) != 1) continue;
    // A body that already exists is kept rather than built a second time.
    if (child->getRigidBody()) continue;
    child->setCollision(1);
    child->finalizeAxisPivot();
  }
}

// The buckets go first, while the scene manager and engine they are removed through are still at
// hand.
void ZrvMerge::clear() {
  destroyMergedEntity();
  ZrvBase3D::clear();
}

// Can be called repeatedly, since the lists are empty after the first time. As `merged` is left
// alone, a merge that had finished does not merge again after this.
void ZrvMerge::destroyMergedEntity() {
  returnPiecesToRenderWalk();
  const std::shared_ptr<ZrvEventManager> bus = ZrvEventManager::getInstance();
  for (int listener : materialListenerIds) bus->removeEventListener(ZrvEventEnum::MaterialCreated, listener);
  materialListenerIds.clear();
  for (MergedBucket& bucket : buckets) {
    if (bucket.entity) {
      if (bucket.entity->getParentSceneNode()) bucket.entity->detachFromParent();
      if (sceneManager) sceneManager->destroyEntity(bucket.entity);
    }
    if (bucket.mesh) {
      // The name is copied because the mesh is removed by name after this bucket's reference is
      // dropped. The engine's cached geometry goes before that, while the pointer it is looked up
      // by is still valid.
      const std::string bucketMesh = bucket.mesh->getName();
      if (engine) engine->evictMeshGeometry(bucket.mesh.get());
      bucket.mesh.reset();
      try {
        if (meshManager) meshManager->remove(bucketMesh, Ogre::RGN_DEFAULT);
      } catch (...) {
        // Already gone is as good as removed.
      }
    }
  }
  buckets.clear();
  mergedMesh.reset();
  mergedEntity = nullptr;
  entity = nullptr;
  // `mesh` and `mergedMesh` both refer to the first bucket's mesh, so both must let go for it to
  // be freed.
  mesh.reset();
}

bool ZrvMerge::hasChildEntityName(const std::string& wanted) const {
  if (wanted == entityName) return true;
  return std::any_of(children.begin(), children.end(),
                     [&wanted](const auto& child) { return child && child->hasChildEntityName(wanted); });
}

// The pointer leads into `buckets` and holds only until that vector changes, so callers should use
// it at once and not store it.
const ZrvMerge::MergedBucket* ZrvMerge::findBucket(std::uint64_t serial) const {
  const auto found = std::find_if(buckets.begin(), buckets.end(),
                                  [serial](const MergedBucket& bucket) { return bucket.serial == serial; });
  return found == buckets.end() ? nullptr : &*found;
}

// Built from the id and position alone, so the same name can return after a teardown; queued work
// therefore goes by serial.
std::string ZrvMerge::bucketName(std::size_t k) const { return "ZrvMerge_" + id + "_b" + std::to_string(k); }

void ZrvMerge::initLua(lua_State* L) {
  LuaClass<ZrvMerge> type(L, "ZrvMerge");
  // Made as shared_ptr because registerLateMaterialBinding takes weak references to the merge,
  // which needs a shared owner.
  type.factories([] { return std::make_shared<ZrvMerge>(); }).bases<ZrvBase3D>();
  bindCommon3DMembers(type, {"init", "addToScene", "removeFromScene", "clear"});
  type.method("mergeChildren", &ZrvMerge::mergeChildren);
  bindCommon3DMembers(type, {"xmlId", "getNode", "name", "level", "x", "y", "z", "rotationX", "rotationY", "rotationZ",
                             "orientationX", "orientationY", "orientationZ", "orientationW", "visible", "alpha",
                             "lightPicker", "shadowType", "castShadowsEnable", "gizmoEnabled", "remove"});
}

}  // namespace Zorvane3D
