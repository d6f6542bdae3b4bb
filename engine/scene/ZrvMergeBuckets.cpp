// The merge object's buckets: baking children into them, building each
// bucket's mesh and entity, and lending it the material of its first child.
#include "engine/scene/ZrvMerge.h"

#include "engine/app/ZrvEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/physics/MeshGeometry.h"
#include "engine/scene/IndexWidth.h"

#include <OgreEntity.h>
#include <OgreHardwareBufferManager.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace Zorvane3D {

namespace {

// Position, normal and texture coordinates, interleaved.
constexpr std::size_t kFloatsPerVertex = 8;

// Tells buckets apart across teardowns (main thread only).
std::uint64_t nextBucketSerial = 1;

// Turns the children's triangles into OGRE meshes: collectChild gathers them per material state,
// createBucketEntity has buildBucketMesh upload them, and shareRepMaterial dresses the result like
// the bucket's first child. Vertex and index data are written once into static buffers. Where the
// material does not exist yet, registerLateMaterialBinding leaves a listener that repeats
// shareRepMaterial later. Buckets are recorded in `buckets` with a serial that is not reused, so
// that late work can tell whether its bucket still exists.
std::size_t declareInterleavedLayout(Ogre::VertexDeclaration& declaration) {
  std::size_t offset = 0;
  // The order must match the copying in createInterleavedVertexBuffer: position at byte 0, normal
  // at 12, texture coordinate at 24, 32 bytes in all.
  offset += declaration.addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_POSITION).getSize();
  offset += declaration.addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_NORMAL).getSize();
  offset += declaration.addElement(0, offset, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0).getSize();
  return offset;
}

// `vertexSize` has to equal kFloatsPerVertex floats, because the write takes its length from the
// buffer, not from the vector.
Ogre::HardwareVertexBufferSharedPtr createInterleavedVertexBuffer(const MergedSubmesh& submesh,
                                                                  std::size_t vertexSize) {
  const std::size_t count = submesh.vertexCount();
  std::vector<float> interleaved(count * kFloatsPerVertex);
  for (std::size_t v = 0; v < count; ++v) {
    // Vertex 2 starts at float 16 and takes positions 6 to 8, normals 6 to 8 and uvs 4 and 5. All
    // three source arrays must therefore cover every vertex.
    float* out = &interleaved[v * kFloatsPerVertex];
    std::copy_n(&submesh.positions[3 * v], 3, out);
    std::copy_n(&submesh.normals[3 * v], 3, out + 3);
    std::copy_n(&submesh.uvs[2 * v], 2, out + 6);
  }
  Ogre::HardwareVertexBufferSharedPtr buffer = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
      vertexSize, count, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, false);
  buffer->writeData(0, buffer->getSizeInBytes(), interleaved.data(), true);
  return buffer;
}

// `indices` must not be empty, since the largest one is read through the iterator; buildBucketMesh
// turns empty buckets away beforehand.
Ogre::HardwareIndexBufferSharedPtr createIndexBuffer(const std::vector<std::uint32_t>& indices) {
  // The largest index decides the width, not the number of indices: a long list over few vertices
  // still fits 16 bits.
  const std::uint32_t largest = *std::max_element(indices.begin(), indices.end());
  Ogre::HardwareBufferManagerBase& manager = Ogre::HardwareBufferManager::getSingleton();
  if (needs32BitIndices(largest)) {
    Ogre::HardwareIndexBufferSharedPtr buffer = manager.createIndexBuffer(
        Ogre::HardwareIndexBuffer::IT_32BIT, indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, false);
    buffer->writeData(0, buffer->getSizeInBytes(), indices.data(), true);
    return buffer;
  }
  // Nothing is lost in narrowing, as no index exceeds the largest one, which was just found to
  // fit.
  const std::vector<std::uint16_t> narrow(indices.begin(), indices.end());
  Ogre::HardwareIndexBufferSharedPtr buffer = manager.createIndexBuffer(
      Ogre::HardwareIndexBuffer::IT_16BIT, narrow.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, false);
  buffer->writeData(0, buffer->getSizeInBytes(), narrow.data(), true);
  return buffer;
}

// Asked both when the mesh is given its material name and when a late binding is considered, so
// the two agree on which materials are still to come.
bool mergeMaterialExists(const std::string& name) {
  return Ogre::MaterialManager::getSingleton().resourceExists(name, Ogre::RGN_DEFAULT);
}

// The material a bucket's mesh names: its representative's, or, while that
// one is still to come (it is bound late), what the representative shows
// meanwhile, so that OGRE never falls back to its own default.
std::string bucketMaterialName(ZrvBase3D* representative) {
  // An empty name is allowed here; buildBucketMesh puts "defaultMaterial" in its place.
  if (!representative) return {};
  std::string name = representative->getTexture();
  const Ogre::Entity* shown = representative->getEntity();
  if (!name.empty() && !mergeMaterialExists(name) && shown && shown->getNumSubEntities() > 0) {
    name = shown->getSubEntity(0)->getMaterialName();
  }
  return name;
}

}  // namespace

// Adds to the table only and leaves the child as it is, so nothing has to be undone on the child
// if a later one fails.
void ZrvMerge::collectChild(ZrvBase3D& child, MergeBucketTable& table,
                            const Ogre::Affine3& inverseMergeTransform) const {
  Ogre::Entity* childEntity = child.getEntity();
  if (!childEntity || !childEntity->getMesh()) return;
  const Ogre::Mesh& childMesh = *childEntity->getMesh();
  // The entity's own scene node is preferred, as that is where the mesh is really drawn; the
  // child's node serves when the entity is not attached.
  const Ogre::SceneNode* placed = childEntity->getParentSceneNode() ? childEntity->getParentSceneNode() : child.getNode();
  if (!placed) return;
  // Applied right to left: from the child's space to the world, then from the world into the
  // merge's space.
  const Ogre::Affine3 relative = inverseMergeTransform * placed->_getFullTransform();
  const MaterialKey key = MaterialKey::of(child);
  // Mesh data comes from asset files: what the reader cannot trust is left
  // out, never read past its buffer.
  const std::vector<VertexDataTriangles> groups = readTrianglesByVertexData(
      childMesh, [&childMesh](const Ogre::SubMesh& sub, unsigned short) { return meshVertexData(childMesh, sub); },
      UnusableMeshData::Skip, VertexAttributes::PositionsNormalsAndTextureCoordinates);
  for (const VertexDataTriangles& group : groups) {
    if (group.triangles.empty()) continue;
    // Asked for only once there are triangles, so that a child with no usable geometry does not
    // leave an empty bucket behind.
    MergedSubmesh& bucket = table.bucketFor(key);
    // The first child to contribute stays the representative; later ones with the same key only
    // add geometry.
    if (!bucket.representative) bucket.representative = &child;
    bucket.append(group, relative);
  }
}

// Returns null when there is nothing to draw, which createBucketEntity passes on as no entity.
Ogre::MeshPtr ZrvMerge::buildBucketMesh(const MergedSubmesh& submesh, const std::string& bucketMeshName,
                                        const std::string& materialName) const {
  // Three floats make one position, so fewer than 3 means not a single vertex.
  if (submesh.positions.size() < 3 || submesh.indices.empty() || !meshManager) return {};
  // Bucket names repeat for the same object, and createManual throws if the name is taken, so a
  // leftover mesh has to go first.
  if (meshManager->resourceExists(bucketMeshName, Ogre::RGN_DEFAULT)) {
    meshManager->remove(bucketMeshName, Ogre::RGN_DEFAULT);
  }
  Ogre::MeshPtr built = meshManager->createManual(bucketMeshName, Ogre::RGN_DEFAULT);
  Ogre::SubMesh* sub = built->createSubMesh();
  sub->useSharedVertices = false;
  sub->operationType = Ogre::RenderOperation::OT_TRIANGLE_LIST;
  // The submesh owns this and deletes it with itself, which is why it is allocated with OGRE's own
  // macro.
  sub->vertexData = OGRE_NEW Ogre::VertexData();
  sub->vertexData->vertexStart = 0;
  sub->vertexData->vertexCount = submesh.vertexCount();
  // The size comes from the declaration just filled in, so the buffer's stride follows the
  // declared layout.
  const std::size_t vertexSize = declareInterleavedLayout(*sub->vertexData->vertexDeclaration);
  sub->vertexData->vertexBufferBinding->setBinding(0, createInterleavedVertexBuffer(submesh, vertexSize));
  sub->indexData->indexBuffer = createIndexBuffer(submesh.indices);
  sub->indexData->indexStart = 0;
  sub->indexData->indexCount = submesh.indices.size();
  sub->setMaterialName(materialName.empty() ? "defaultMaterial" : materialName);
  // OGRE does not work out bounds for a mesh built by hand, and it culls by them. `false` keeps
  // the box exactly as collected, without padding.
  if (!submesh.bounds.isNull()) {
    built->_setBounds(submesh.bounds, false);
    built->_setBoundingSphereRadius(submesh.bounds.isInfinite() ? std::numeric_limits<float>::infinity()
                                                                : (submesh.bounds.getSize() * 0.5f).length());
  }
  built->load();
  return built;
}

// Does not attach the entity; mergeBuckets does that after the material is set. Without a mesh,
// nothing is recorded and null is returned.
Ogre::Entity* ZrvMerge::createBucketEntity(const std::string& bucketEntityName, const MergedSubmesh& submesh) {
  Ogre::MeshPtr built = buildBucketMesh(submesh, bucketEntityName + "_m", bucketMaterialName(submesh.representative));
  if (!built || built->getNumSubMeshes() == 0) return nullptr;
  Ogre::Entity* bucketEntity = sceneManager->createEntity(bucketEntityName, built);
  // OGRE's default flags meet every query mask: the object under the mouse
  // must be a child that some object owns, never a bucket.
  bucketEntity->setQueryFlags(0);
  // Recorded before the caller does anything more with it, so that destroyMergedEntity finds mesh
  // and entity even if a later step throws.
  buckets.push_back({built, bucketEntity, nextBucketSerial++});
  return bucketEntity;
}

// Runs once while merging and again when a late material arrives, so it must be repeatable on the
// same entity.
void ZrvMerge::shareRepMaterial(Ogre::Entity* bucketEntity, ZrvBase3D* representative) const {
  if (!bucketEntity || !representative) return;
  // Comes before setMaterial, so that the material taken from the representative has the last
  // word.
  representative->applyVisualStateToEntity(bucketEntity);
  const Ogre::Entity* lender = representative->getEntity();
  if (!lender || lender->getNumSubEntities() == 0) return;
  const Ogre::MaterialPtr& material = lender->getSubEntity(0)->getMaterial();
  if (material && bucketEntity->getNumSubEntities() > 0) bucketEntity->getSubEntity(0)->setMaterial(material);
  if (engine) {
    if (const std::shared_ptr<MaterialManager> materials = engine->getMaterialManager()) {
      bucketEntity->setLightMask(materials->getMaterialLightMask(representative->getTexture()));
    }
  }
}

void ZrvMerge::registerLateMaterialBinding(const MergedBucket& bucket, ZrvBase3D* representative,
                                           const std::string& materialName) {
  // Without a material name there is nothing to wait for, and a material that already exists was
  // handled by shareRepMaterial.
  if (!engine || !representative || materialName.empty()) return;
  if (mergeMaterialExists(materialName)) return;
  // The merge, the child and the bucket may all be gone by the time the
  // material comes, or by the frame's end: only weak references travel.
  const std::weak_ptr<ZrvBase3D> self = weak_from_this();
  const std::weak_ptr<ZrvBase3D> lender = representative->weak_from_this();
  const std::uint64_t serial = bucket.serial;
  // The id is kept because the listener stays on the bus even after its material has come;
  // destroyMergedEntity or the destructor removes it.
  materialListenerIds.push_back(engine->addEventListener(
      ZrvEventEnum::MaterialCreated,
      [self, lender, serial, materialName](const std::shared_ptr<ZrvEvent>& event) {
        Zorvane3DEngine* current = Zorvane3DEngine::getEngine();
        // The event arrives for other materials too, so all but the awaited name are ignored.
        if (!event || event->data != materialName || !current) return;
        // shareRepMaterial copies what the representative shows at that moment, and during the
        // event it may not have switched to the new material yet.
        current->deferAction([self, lender, serial] {
          // The cast holds because `self` was taken from a ZrvMerge. The locked pointers keep both
          // objects alive until the action is done.
          const auto merge = std::static_pointer_cast<ZrvMerge>(self.lock());
          const std::shared_ptr<ZrvBase3D> representativeNow = lender.lock();
          if (!merge || !representativeNow) return;
          // Looked up by serial instead of a captured pointer, since `buckets` may have moved its
          // elements or been emptied since. If the bucket is gone, nothing happens.
          if (const MergedBucket* still = merge->findBucket(serial)) {
            merge->shareRepMaterial(still->entity, representativeNow.get());
          }
        });
      },
      ZrvListenerMode::Always));
}

// Asks by the material each bucket shows now, not by the representative's, so it needs no child.
// Buckets without an entity or sub-entity are passed over.
void ZrvMerge::refreshLightState() {
  if (!engine) return;
  const std::shared_ptr<MaterialManager> materials = engine->getMaterialManager();
  if (!materials) return;
  for (const MergedBucket& bucket : buckets) {
    if (!bucket.entity || bucket.entity->getNumSubEntities() == 0) continue;
    bucket.entity->setLightMask(materials->getMaterialLightMask(bucket.entity->getSubEntity(0)->getMaterialName()));
  }
}

}  // namespace Zorvane3D
