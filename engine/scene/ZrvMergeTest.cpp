// The merge on a headless engine with software buffers: which children share
// a bucket, what a bucket's mesh holds, and what teardown leaves behind.
#include "engine/scene/ZrvMerge.h"

#include "engine/app/ZrvEvent.h"
#include "engine/app/ZrvEventManager.h"
#include "engine/core/PickingTestMeshes.h"
#include "engine/physics/MeshGeometry.h"
#include "engine/primitives/PrimitiveTestFixture.h"
#include "engine/primitives/ZrvCubePrimitive.h"
#include "engine/primitives/ZrvSpherePrimitive.h"
#include "engine/scene/MergedPiecesNode.h"
#include "engine/scene/SceneObjectTestFixture.h"
#include "engine/scene/ZrvGroup.h"

#include <OgreEntity.h>
#include <OgreHardwareIndexBuffer.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using V = Ogre::Vector3;

namespace {

// Drives a merge through mergeChildren, clear and destroyMergedEntity, and reads the outcome back
// from nodes, masks, bodies and mesh buffers. The fixture starts play and makes one merge; child
// and cube hang pieces under the current merge and remember them in objects. Whatever pose, alpha,
// material or visibility a test sets before mergeChildren is what the buckets are made from, and
// changes made afterwards probe what a merged piece still obeys. Tests that loop over cases
// replace the merge themselves, so its pieces must be made after the replacement.
class MergeTest : public PrimitiveTest {
 protected:
  void SetUp() override {
    PrimitiveTest::SetUp();
    // What an object shows while its material is still to come (the
    // windowed programs load it from media).
    Ogre::MaterialManager::getSingleton().create("transparentMaterial", Ogre::RGN_DEFAULT);
    // Must come before any mergeChildren that is to make buckets: with the game stopped the merge
    // changes masks and stays unmerged.
    play();
    merge = makeMerge();
  }
  void TearDown() override {
    for (const auto& object : objects) object->clear();
    objects.clear();
    // Some tests drop the merge themselves and leave the pointer null.
    if (merge) merge->clear();
    merge.reset();
    // Comes last, since clearing the objects above still needs the engine and its scene.
    PrimitiveTest::TearDown();
  }

  std::shared_ptr<ZrvMerge> makeMerge() {
    auto made = std::make_shared<ZrvMerge>();
    made->setName("Merge");
    made->init();
    // Without a parent node the merge hangs at the top of the scene.
    made->addToScene(nullptr);
    return made;
  }
  // Registered and hung under the merge, as a document's child is.
  template <class T>
  std::shared_ptr<T> child(std::shared_ptr<T> object, ZrvBase3D* parent = nullptr) {
    object->init();
    // A null parent means the merge held at the time of the call. The node has to exist already,
    // so a group is passed through child before its own pieces are.
    object->addToScene((parent ? parent : merge.get())->getNode());
    objects.push_back(object);
    return object;
  }
  std::shared_ptr<ZrvCubePrimitive> cube(float alpha = 1.0f) {
    auto made = child(std::make_shared<ZrvCubePrimitive>());
    made->setAlpha(alpha);
    return made;
  }
  static std::vector<VertexDataTriangles> geometryOf(const Ogre::Mesh& mesh) {
    // Reads the buffers back as positions, normals, texture coordinates and indices, and refuses
    // data it cannot use instead of skipping it. Callers take the front entry, which for a bucket
    // is its one block of vertices.
    return readTrianglesByVertexData(
        mesh, [&mesh](const Ogre::SubMesh& sub, unsigned short) { return meshVertexData(mesh, sub); },
        UnusableMeshData::Refuse, VertexAttributes::PositionsNormalsAndTextureCoordinates);
  }
  static std::size_t bucketVertices(const ZrvMerge::MergedBucket& bucket) {
    // Relies on the bucket's submesh having vertex data of its own rather than the mesh's shared
    // data.
    return bucket.mesh->getSubMesh(0)->vertexData->vertexCount;
  }
  // The node a merge holds pieces on below `parent`, or null.
  static const MergedPiecesNode* holderOf(const ZrvBase3D& piece) {
    // The cast gives null both for an ordinary parent and for a node without one.
    return dynamic_cast<const MergedPiecesNode*>(piece.getNode()->getParent());
  }
  static std::size_t holdersBelow(const Ogre::Node& parent) {
    const auto& children = parent.getChildren();
    // Looks at direct children and goes no deeper, so a holder under a group is not counted for
    // the merge above it.
    return static_cast<std::size_t>(std::count_if(children.begin(), children.end(), [](const Ogre::Node* child) {
      return dynamic_cast<const MergedPiecesNode*>(child) != nullptr;
    }));
  }
  // What the physics world's closest ray from above strikes at (x, z).
  const btCollisionObject* struckFromAbove(float x, float z) const {
    const btVector3 from(x, 1000, z);
    const btVector3 to(x, -1000, z);
    // The callback starts without a hit object, so a ray that strikes nothing returns null. The
    // ray runs from y = 1000 to y = -1000 and sees nothing outside that span.
    btCollisionWorld::ClosestRayResultCallback hit(from, to);
    engine->getBulletWorld()->rayTest(from, to, hit);
    return hit.m_collisionObject;
  }
  void updateGraph() { engine->getRootSceneNode()->_update(true, false); }

  std::shared_ptr<ZrvMerge> merge;
  std::vector<std::shared_ptr<ZrvBase3D>> objects;
};

}  // namespace

TEST_F(MergeTest, childrenShareABucketWhenTheirAlphasRoundToTheSameThousandth) {
  struct Case {
    float second;
    std::size_t buckets;
  };
  // In thousandths, 0.5 is 500 and 0.5004 is 500.4, which rounds to 500 as well: one bucket. 0.501
  // is 501 and gets a second one.
  for (const Case c : {Case{0.5004f, 1}, Case{0.501f, 2}}) {
    SCOPED_TRACE(c.second);
    merge = makeMerge();
    cube(0.5f);
    cube(c.second);
    merge->mergeChildren();
    ASSERT_TRUE(merge->isMerged());
    ASSERT_EQ(merge->getBuckets().size(), c.buckets);
    for (std::size_t k = 0; k < c.buckets; ++k) {
      const ZrvMerge::MergedBucket& bucket = merge->getBuckets()[k];
      // The number in the name is the bucket's place in getBuckets, and the merge's id keeps
      // buckets of different merges apart.
      const std::string name = "ZrvMerge_" + merge->getId() + "_b" + std::to_string(k);
      EXPECT_EQ(bucket.entity->getName(), name);
      EXPECT_EQ(bucket.mesh->getName(), name + "_m");
      // Zero query flags match no query mask, which leaves the hidden pieces as the ones that
      // picking finds.
      EXPECT_EQ(bucket.entity->getQueryFlags(), 0u) << "a bucket is never picked";
      EXPECT_EQ(bucket.entity->getParentSceneNode(), merge->getNode());
    }
    // The single entity and mesh name that the merge reports are those of its first bucket,
    // however many there are.
    EXPECT_EQ(merge->getMergedEntity(), merge->getBuckets().front().entity);
    EXPECT_EQ(merge->getMeshName(), merge->getBuckets().front().mesh->getName());
    // The next case makes a new merge, so this one and its pieces must leave the scene first.
    merge->clear();
    for (const auto& object : objects) object->clear();
    objects.clear();
  }
}

TEST_F(MergeTest, anInvisibleChildAddsNoGeometryButIsHiddenAndCollides) {
  const auto shown = cube();
  // An alpha of 0.001 is not zero and still rounds to one thousandth, so invisibility is not
  // decided by the rounded value reaching 0.
  const auto ghost = cube(0.001f);
  ASSERT_EQ(shown->getRigidBody(), nullptr) << "a child hung under a parent has no body of its own";
  merge->mergeChildren();
  ASSERT_EQ(merge->getBuckets().size(), 1u);
  // Six faces with four corners each make 24; with the ghost baked in it would be 48.
  EXPECT_EQ(bucketVertices(merge->getBuckets().front()), 24u) << "one cube's vertices";
  for (const auto& piece : {shown, ghost}) {
    EXPECT_FALSE(piece->getEntity()->getVisible());
    EXPECT_TRUE(piece->isMergeHidden());
    // The merge gives both pieces bodies of their own, including the one that is in no bucket.
    EXPECT_NE(piece->getRigidBody(), nullptr);
    EXPECT_EQ(piece->getMask(), SceneObject);
  }
}

TEST_F(MergeTest, aHiddenChildAddsNoGeometryAndAHiddenMergeBakesItsShownOnes) {
  const auto shown = cube();
  const auto hidden = cube();
  hidden->setVisible(0);
  const auto group = child(std::make_shared<ZrvGroup>());
  group->setVisible(0);
  // This cube is not hidden itself; its group is, which is enough to keep it out of the bucket.
  const auto held = child(std::make_shared<ZrvCubePrimitive>(), group.get());
  // The merge's own visibility must not count when shown pieces are picked out, or a merge that
  // starts hidden would bake nothing and stay empty once shown.
  merge->setVisible(0);
  merge->mergeChildren();
  ASSERT_EQ(merge->getBuckets().size(), 1u);
  // Of three cubes with 24 vertices each, one is hidden itself and one through its group.
  EXPECT_EQ(bucketVertices(merge->getBuckets().front()), 24u) << "the one cube shown within the merge";
  // The bucket takes over the hidden state that the merge already had when it was made.
  EXPECT_FALSE(merge->getBuckets().front().entity->getVisible());
  merge->setVisible(1);
  EXPECT_TRUE(merge->getBuckets().front().entity->getVisible());
  for (const auto& piece : {shown, hidden, held}) EXPECT_FALSE(piece->getEntity()->getVisible());
  EXPECT_NE(hidden->getRigidBody(), nullptr) << "a hidden piece collides like the others";
  // Asked for its visibility, the piece still gives the value set on it, not the fact that the
  // merge hid it.
  EXPECT_EQ(hidden->getVisible(), 0.0f);
}

TEST_F(MergeTest, aMergedChildStaysHiddenWhenItsLookChanges) {
  const auto piece = cube();
  merge->mergeChildren();
  // Each of these four calls has a reason to work out the entity's visibility afresh, and each
  // must keep it hidden, or the piece would be drawn twice: by its bucket and by itself.
  piece->setAlpha(0.7f);
  piece->setVisible(0);
  piece->setVisible(1);
  piece->updateEntityVisibility();
  EXPECT_FALSE(piece->getEntity()->getVisible()) << "the bucket draws it";
  EXPECT_EQ(piece->getVisible(), 1.0f);
}

TEST_F(MergeTest, showingAnAncestorLeavesTheMergedPiecesHidden) {
  const auto group = std::make_shared<ZrvGroup>();
  group->init();
  group->addToScene(nullptr);
  // Not made through child, which would hang the group under the merge; it is listed here by hand
  // so that TearDown clears it.
  objects.push_back(group);
  // makeMerge put the merge at the top of the scene, and an OGRE node must leave its parent before
  // another one can take it.
  merge->getNode()->getParent()->removeChild(merge->getNode());
  group->getNode()->addChild(merge->getNode());
  const auto piece = cube();
  merge->mergeChildren();
  group->setVisible(0);
  // Showing the group reaches everything below it, so the buckets must come back while the pieces
  // must not.
  group->setVisible(1);
  EXPECT_FALSE(piece->getEntity()->getVisible());
  EXPECT_TRUE(merge->getBuckets().front().entity->getVisible());
}

TEST_F(MergeTest, inEditModeOnlyTheMasksChange) {
  // Undoes the play that SetUp started.
  engine->setGameState(false, false, Stopped);
  const auto piece = cube();
  ASSERT_EQ(piece->getMask(), ChildObject);
  merge->mergeChildren();
  // Once the mask is SceneObject rather than ChildObject, a query for scene objects can match the
  // child itself.
  EXPECT_EQ(piece->getMask(), SceneObject);
  // Unlike a merge without any entity during play, which does count as done, as the next test
  // shows.
  EXPECT_FALSE(merge->isMerged());
  EXPECT_TRUE(merge->getBuckets().empty());
  EXPECT_TRUE(piece->getEntity()->getVisible());
  EXPECT_FALSE(piece->isMergeHidden());
}

TEST_F(MergeTest, withoutAChildEntityTheMergeIsDoneAndMakesNothing) {
  const std::size_t meshesBefore = meshCount();
  // A group has a node but no entity, so there is nothing to bake although the merge does have a
  // child.
  const auto group = child(std::make_shared<ZrvGroup>());
  merge->mergeChildren();
  EXPECT_TRUE(merge->isMerged());
  EXPECT_TRUE(merge->getBuckets().empty());
  EXPECT_EQ(meshCount(), meshesBefore);
  // Merged once: a child that comes later stays as it is.
  const auto late = cube();
  merge->mergeChildren();
  EXPECT_TRUE(merge->getBuckets().empty());
  EXPECT_TRUE(late->getEntity()->getVisible());
}

TEST_F(MergeTest, childrenOfANestedMergeAreCollectedOnceAndItsBucketsNever) {
  const auto inner = child(std::make_shared<ZrvMerge>());
  const auto deep = child(std::make_shared<ZrvCubePrimitive>(), inner.get());
  // The inner merge goes first, so by the time the outer one collects, the inner node already
  // carries a bucket entity and a holding node.
  inner->mergeChildren();
  ASSERT_EQ(inner->getBuckets().size(), 1u);
  const auto outerPiece = cube();
  // The walk must not take the cube under the inner merge, which that merge already draws, nor the
  // inner bucket, whose geometry would then be drawn twice.
  EXPECT_EQ(merge->collectChildObjects(), std::vector<ZrvBase3D*>{outerPiece.get()});
}

TEST_F(MergeTest, theLargestIndexDecidesTheIndexWidth) {
  struct Case {
    std::uint32_t vertices;
    Ogre::HardwareIndexBuffer::IndexType type;
  };
  // 65535 vertices have 65534 as their largest index, which fits 16 bits. One more vertex brings
  // in index 65535, the value 0xFFFF at which GL restarts the primitive, so the bucket goes over
  // to 32 bits.
  for (const Case c : {Case{65535, Ogre::HardwareIndexBuffer::IT_16BIT}, Case{65536, Ogre::HardwareIndexBuffer::IT_32BIT}}) {
    SCOPED_TRACE(c.vertices);
    merge = makeMerge();
    std::vector<V> vertices(c.vertices, V::ZERO);
    // The triangle's first corner stays at the origin; moving the other two keeps it from being
    // degenerate.
    vertices[c.vertices - 2] = V(100, 0, 0);
    vertices[c.vertices - 1] = V(0, 100, 0);
    const TestSubMesh last{vertices, {c.vertices - 3, c.vertices - 2, c.vertices - 1}, true};
    child(std::make_shared<MeshObject>("wide", makeTestMesh("wide" + std::to_string(c.vertices), {}, {last})));
    merge->mergeChildren();
    ASSERT_EQ(merge->getBuckets().size(), 1u);
    const Ogre::IndexData& indices = *merge->getBuckets().front().mesh->getSubMesh(0)->indexData;
    EXPECT_EQ(indices.indexBuffer->getType(), c.type);
    // The vertices are kept as they are, even though nearly all lie on the same point; joining
    // equal ones would shift these indices and defeat the test.
    EXPECT_EQ(geometryOf(*merge->getBuckets().front().mesh).front().triangles,
              (std::vector<std::uint32_t>{c.vertices - 3, c.vertices - 2, c.vertices - 1}));
    merge->clear();
    for (const auto& object : objects) object->clear();
    objects.clear();
  }
}

TEST_F(MergeTest, normalsTurnWithTheInverseTransposeOfANonUniformScale) {
  // The default sphere has a vertex at (1, 1, 0)/√2 of its radius (ring 9 of
  // 12, column 0).
  const auto sphere = child(std::make_shared<ZrvSpherePrimitive>());
  // The normal (1, 1, 0)/√2 is divided by the scale, not multiplied: (1, 1/4, 0) has length 1.031
  // and becomes (0.970, 0.243, 0). Multiplying would give the two values swapped, (0.243, 0.970,
  // 0).
  sphere->setScale(V(1, 4, 1));
  merge->mergeChildren();
  ASSERT_EQ(merge->getBuckets().size(), 1u);
  const VertexDataTriangles baked = geometryOf(*merge->getBuckets().front().mesh).front();
  ASSERT_EQ(baked.normals.size(), baked.positions.size());
  // The radius is 50, so the vertex starts at about (35.36, 35.36, 0) and the scale takes it to
  // (35.36, 141.42, 0).
  const float leg = 50.0f / std::sqrt(2.0f);
  int found = 0;
  for (std::size_t v = 0; v < baked.positions.size(); ++v) {
    if (baked.positions[v].distance(V(leg, 4 * leg, 0)) > 1e-3f) continue;
    ++found;
    EXPECT_NEAR(baked.normals[v].x, 0.970f, 1e-3f);
    EXPECT_NEAR(baked.normals[v].y, 0.243f, 1e-3f);
    EXPECT_NEAR(baked.normals[v].z, 0.0f, 1e-3f);
  }
  // If no vertex lay at that place, the loop would check nothing and the test would pass.
  EXPECT_GT(found, 0);
}

TEST_F(MergeTest, bakedPositionsAreTheWorldPositionsInTheMergesSpace) {
  merge->setPosition(V(10, -20, 30));
  merge->setRotation(V(15, 40, -25));
  // The merge's scale is uniform while the piece's is not, so turned piece axes are not sheared by
  // the merge.
  merge->setScale(V(2, 2, 2));
  const auto piece = child(std::make_shared<ZrvCubePrimitive>(3, 5, 7));
  piece->setPosition(V(4, 6, -2));
  piece->setRotation(V(-30, 70, 10));
  piece->setScale(V(1.5f, 0.5f, 2));
  merge->mergeChildren();
  ASSERT_EQ(merge->getBuckets().size(), 1u);
  const VertexDataTriangles baked = geometryOf(*merge->getBuckets().front().mesh).front();
  const VertexDataTriangles local = geometryOf(*piece->getEntity()->getMesh()).front();
  ASSERT_EQ(baked.positions.size(), local.positions.size());
  const Ogre::SceneNode& at = *piece->getNode();
  for (std::size_t v = 0; v < local.positions.size(); ++v) {
    // OGRE's order is scale, then rotation, then translation. The result is taken into the merge's
    // space because the bucket hangs on the merge's node, which applies the merge's own transform
    // again when drawing.
    const V world = at._getDerivedPosition() + at._getDerivedOrientation() * (at._getDerivedScale() * local.positions[v]);
    expectNear(baked.positions[v], merge->getNode()->convertWorldToLocalPosition(world), 1e-4f);
  }
  // With no mirroring the index order stays as it was; aMirroredChildKeepsItsFacesOutward covers
  // the case where the winding needs turning.
  EXPECT_EQ(baked.triangles, local.triangles);
  EXPECT_EQ(baked.textureCoordinates, local.textureCoordinates);
}

TEST_F(MergeTest, aMirroredChildKeepsItsFacesOutward) {
  const auto piece = cube();
  piece->setScale(V(-1, 1, 1));
  merge->mergeChildren();
  ASSERT_EQ(merge->getBuckets().size(), 1u);
  const VertexDataTriangles baked = geometryOf(*merge->getBuckets().front().mesh).front();
  // The sum of a · (b × c) over the triangles is six times the enclosed volume, positive when they
  // wind counter-clockwise seen from outside. For a cube of side 2, twelve triangles of 4 each
  // give 48; with the mirrored winding left alone it would be -48.
  double volume = 0;
  for (std::size_t t = 0; t + 2 < baked.triangles.size(); t += 3) {
    const V& a = baked.positions[baked.triangles[t]];
    volume += a.dotProduct(baked.positions[baked.triangles[t + 1]].crossProduct(baked.positions[baked.triangles[t + 2]]));
  }
  EXPECT_GT(volume, 0.0);
  for (std::size_t v = 0; v < baked.positions.size(); ++v) {
    // The cube is centred on the merge's origin, so a normal that points outward has a positive
    // product with its own vertex position.
    EXPECT_GT(baked.normals[v].dotProduct(baked.positions[v]), 0.0f) << "vertex " << v;
  }
}

TEST_F(MergeTest, hidingAMergedMergeHidesItsBucketsAndReadsAsHidden) {
  cube();
  merge->mergeChildren();
  merge->setVisible(0);
  EXPECT_FALSE(merge->getBuckets().front().entity->getVisible());
  EXPECT_EQ(merge->getVisible(), 0.0f);
  merge->setVisible(1);
  EXPECT_TRUE(merge->getBuckets().front().entity->getVisible());
  EXPECT_EQ(merge->getVisible(), 1.0f);
}

TEST_F(MergeTest, clearLeavesNoListenerBucketEntityOrBucketMesh) {
  const auto piece = cube();
  piece->setTexture("notYetMade");
  merge->mergeChildren();
  // A material that does not exist yet makes the merge listen for its creation, so it can be put
  // on the bucket later.
  ASSERT_EQ(merge->getMaterialListenerIds().size(), 1u);
  // Id and names are copied before the clear, which empties the lists they come from.
  const int listener = merge->getMaterialListenerIds().front();
  const std::string bucket = merge->getBuckets().front().entity->getName();
  merge->clear();
  EXPECT_FALSE(ZrvEventManager::getInstance()->isCallbackRegistered(ZrvEventEnum::MaterialCreated, listener));
  EXPECT_FALSE(engine->getSceneManager()->hasEntity(bucket));
  EXPECT_FALSE(Ogre::MeshManager::getSingleton().resourceExists(bucket + "_m", Ogre::RGN_DEFAULT));
  EXPECT_TRUE(merge->getBuckets().empty());
  EXPECT_EQ(merge->getMergedEntity(), nullptr);
  EXPECT_FALSE(piece->getEntity()->getVisible()) << "the children stay hidden";
  // Clearing does not make the merge fresh again: it still counts as merged although its buckets
  // are gone.
  EXPECT_TRUE(merge->isMerged());
}

TEST_F(MergeTest, aMergeDroppedWithoutClearTearsDownItsBuckets) {
  const auto piece = cube();
  piece->setTexture("notYetMade");
  merge->mergeChildren();
  const int listener = merge->getMaterialListenerIds().front();
  const std::string bucket = merge->getBuckets().front().entity->getName();
  // The engine has to let go of the merge first, so that resetting the pointer destroys it. No
  // clear is called, so the destructor alone must take down listener, entity and mesh.
  engine->remove3DObject(merge.get());
  merge.reset();
  EXPECT_FALSE(ZrvEventManager::getInstance()->isCallbackRegistered(ZrvEventEnum::MaterialCreated, listener));
  EXPECT_FALSE(engine->getSceneManager()->hasEntity(bucket));
  EXPECT_FALSE(Ogre::MeshManager::getSingleton().resourceExists(bucket + "_m", Ogre::RGN_DEFAULT));
}

TEST_F(MergeTest, aMaterialMadeAfterTheMergeReachesItsBucketAtTheFramesEnd) {
  const auto piece = cube();
  piece->setTexture("lateMaterial");
  merge->mergeChildren();
  // Making the material does not tell the engine's objects; the event below does, with the
  // material's name as its data.
  Ogre::MaterialManager::getSingleton().create("lateMaterial", Ogre::RGN_DEFAULT);
  auto created = std::make_shared<ZrvEvent>(ZrvEventEnum::MaterialCreated);
  created->data = "lateMaterial";
  engine->fireEvents(ZrvEventEnum::MaterialCreated, created);
  // The reference is taken before the frames and read after them, which holds because the bucket
  // gets its new material in place and is not built anew.
  Ogre::SubEntity& shown = *merge->getBuckets().front().entity->getSubEntity(0);
  // Until the frame ends the bucket keeps showing the placeholder that SetUp made.
  EXPECT_EQ(shown.getMaterialName(), "transparentMaterial") << "deferred to the end of a frame";
  engine->wholeFrame();
  engine->wholeFrame();
  EXPECT_EQ(shown.getMaterialName(), "lateMaterial");
  EXPECT_FALSE(piece->getEntity()->getVisible()) << "the child that now has its material stays hidden";
}

TEST_F(MergeTest, aLateMaterialDoesNothingOnceTheMergeIsClearedOrGone) {
  // The three moments are before the event, when no listener may be left to answer it, and twice
  // between event and frame end, when deferred work is already waiting for a merge that is then
  // cleared or destroyed.
  enum class Teardown { ClearBeforeTheEvent, ClearBeforeTheFramesEnd, DropBeforeTheFramesEnd };
  for (const Teardown teardown :
       {Teardown::ClearBeforeTheEvent, Teardown::ClearBeforeTheFramesEnd, Teardown::DropBeforeTheFramesEnd}) {
    SCOPED_TRACE(static_cast<int>(teardown));
    // Materials stay in the manager from one round to the next, and creating the same name twice
    // is an error, so each round uses its own.
    const std::string material = "lateMaterial" + std::to_string(static_cast<int>(teardown));
    merge = makeMerge();
    cube()->setTexture(material);
    merge->mergeChildren();
    ASSERT_EQ(merge->getMaterialListenerIds().size(), 1u);
    if (teardown == Teardown::ClearBeforeTheEvent) merge->clear();
    Ogre::MaterialManager::getSingleton().create(material, Ogre::RGN_DEFAULT);
    auto created = std::make_shared<ZrvEvent>(ZrvEventEnum::MaterialCreated);
    created->data = material;
    engine->fireEvents(ZrvEventEnum::MaterialCreated, created);
    if (teardown == Teardown::ClearBeforeTheFramesEnd) merge->clear();
    if (teardown == Teardown::DropBeforeTheFramesEnd) {
      engine->remove3DObject(merge.get());
      merge.reset();
    }
    engine->wholeFrame();
    engine->wholeFrame();
    // For a destroyed merge there is nothing left to ask; running both frames through is itself
    // the check.
    if (merge) {
      EXPECT_TRUE(merge->getBuckets().empty());
    }
  }
}

TEST_F(MergeTest, mergedPiecesLeaveTheRenderWalkAndKeepTheirPlacesBodiesAndParent) {
  merge->setPosition(V(100, 0, 0));
  merge->setRotation(V(0, 90, 0));
  const auto piece = cube();
  // The merge's quarter turn about y takes +z to +x, so (0, 0, 200) becomes (200, 0, 0), and with
  // the merge at x = 100 the piece stands at (300, 0, 0).
  piece->setPosition(V(0, 0, 200));
  // A static body is not moved by gravity, so the rays find it where the test put it.
  piece->setStatic(1);
  updateGraph();
  const V before = piece->getNode()->_getDerivedPosition();
  merge->mergeChildren();
  ASSERT_TRUE(merge->isMerged());

  const MergedPiecesNode* holder = holderOf(*piece);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->getParent(), merge->getNode());
  // The holder lies between the two nodes, yet the piece must still name the merge as its parent
  // object.
  EXPECT_EQ(piece->getParentObject(), merge.get());
  updateGraph();
  // A null box is outside any camera's view, so the walk stops at the holder and does not reach
  // the pieces below it.
  EXPECT_TRUE(holder->_getWorldAABB().isNull()) << "the render walk enters no node whose bounds it cannot see";
  EXPECT_TRUE(piece->getNode()->isInSceneGraph()) << "scene queries and picking still find the piece";
  expectNear(piece->getNode()->_getDerivedPosition(), before, 1e-3f);
  ASSERT_NE(piece->getRigidBody(), nullptr);
  EXPECT_EQ(struckFromAbove(before.x, before.z), piece->getRigidBody());

  // A script moves the piece: node and body go there together.
  piece->setZ(-200);
  // The frame is what carries the body over to where the node now stands.
  engine->wholeFrame();
  updateGraph();
  const V moved = piece->getNode()->_getDerivedPosition();
  expectNear(moved, V(-100, 0, 0), 1e-3f);
  EXPECT_EQ(struckFromAbove(moved.x, moved.z), piece->getRigidBody());
  // Nothing may remain at the old place, or the piece would collide twice.
  EXPECT_EQ(struckFromAbove(before.x, before.z), nullptr);
  EXPECT_FALSE(piece->getEntity()->getVisible());
}

TEST_F(MergeTest, onlyObjectSubtreesShowingNothingButMergedPiecesLeaveTheRenderWalk) {
  const auto plain = cube();
  // A piece with something else shown below it stays where it is.
  const auto lit = cube();
  Ogre::Light* lamp = engine->getSceneManager()->createLight();
  // The lamp hangs on a helper node below the piece, and moving the piece out of the walk would
  // take the lamp with it. That subtree therefore counts as showing something.
  lit->getNode()->createChildSceneNode()->attachObject(lamp);
  // A group of pieces leaves as a whole.
  const auto quietGroup = child(std::make_shared<ZrvGroup>());
  const auto inQuietGroup = child(std::make_shared<ZrvCubePrimitive>(), quietGroup.get());
  // A group that also shows something keeps its node; its pieces leave.
  const auto busyGroup = child(std::make_shared<ZrvGroup>());
  const auto inBusyGroup = child(std::make_shared<ZrvCubePrimitive>(), busyGroup.get());
  busyGroup->getNode()->createChildSceneNode()->attachObject(engine->getSceneManager()->createLight());
  // A nested merge's buckets keep drawing.
  const auto inner = child(std::make_shared<ZrvMerge>());
  const auto inInner = child(std::make_shared<ZrvCubePrimitive>(), inner.get());
  // Merged first, so the outer merge meets a holder that is already in place and must neither
  // enter nor move it.
  inner->mergeChildren();
  ASSERT_NE(holderOf(*inInner), nullptr);

  merge->mergeChildren();
  ASSERT_TRUE(merge->isMerged());
  // The plain cube and the quiet group share this holder, since both hung directly on the merge's
  // node.
  EXPECT_EQ(holdersBelow(*merge->getNode()), 1u) << "one holder for every parent that still shows something";
  EXPECT_EQ(plain->getNode()->getParent(), holderOf(*plain));
  EXPECT_NE(holderOf(*plain), nullptr);
  EXPECT_EQ(holderOf(*quietGroup), holderOf(*plain));
  // Only the top node of a quiet subtree moves; what lies below it keeps its parent.
  EXPECT_EQ(inQuietGroup->getNode()->getParent(), quietGroup->getNode());
  EXPECT_EQ(lit->getNode()->getParent(), merge->getNode());
  // Staying in the walk does not mean being shown: the bucket draws this cube too.
  EXPECT_FALSE(lit->getEntity()->getVisible());
  EXPECT_EQ(busyGroup->getNode()->getParent(), merge->getNode());
  ASSERT_NE(holderOf(*inBusyGroup), nullptr);
  EXPECT_EQ(holderOf(*inBusyGroup)->getParent(), busyGroup->getNode());
  EXPECT_EQ(inner->getNode()->getParent(), merge->getNode());
  EXPECT_EQ(holdersBelow(*inner->getNode()), 1u) << "the inner merge's holder is not held again";

  // A piece held below a group still belongs to it: no body of its own.
  EXPECT_EQ(inBusyGroup->getParentObject(), busyGroup.get());
  EXPECT_TRUE(inBusyGroup->parentModelIsMesh());
  // Switching collision off and on makes the piece decide anew whether it gets its own body. That
  // depends on its parent object, which must still be the group and not the holder.
  inBusyGroup->setCollision(0);
  inBusyGroup->setCollision(1);
  EXPECT_EQ(inBusyGroup->getRigidBody(), nullptr);

  // Takes the buckets away and puts the held pieces back under their former parents, without
  // clearing the merge.
  merge->destroyMergedEntity();
  EXPECT_EQ(holdersBelow(*merge->getNode()), 0u);
  EXPECT_EQ(holdersBelow(*busyGroup->getNode()), 0u);
  for (const ZrvBase3D* piece : {static_cast<ZrvBase3D*>(plain.get()), static_cast<ZrvBase3D*>(quietGroup.get()),
                                 static_cast<ZrvBase3D*>(lit.get()), static_cast<ZrvBase3D*>(busyGroup.get())}) {
    EXPECT_EQ(piece->getNode()->getParent(), merge->getNode());
  }
  EXPECT_EQ(inBusyGroup->getNode()->getParent(), busyGroup->getNode());
  EXPECT_FALSE(plain->getEntity()->getVisible()) << "the children stay hidden";
  // Two cubes, the two groups and the inner merge; the holder is gone and no piece was lost or
  // added twice.
  EXPECT_EQ(merge->getNode()->numChildren(), 5u);
  // The lamps were made on the scene manager directly and are not in objects, so TearDown would
  // not clear them.
  engine->getSceneManager()->destroyAllLights();
}

TEST_F(MergeTest, piecesAndMergesClearedInAnyOrderLeaveNoHolderBehind) {
  enum class Order { MergeFirst, PiecesFirst, OnePieceDuringPlay, ParentGroupFirst };
  for (const Order order : {Order::MergeFirst, Order::PiecesFirst, Order::OnePieceDuringPlay, Order::ParentGroupFirst}) {
    SCOPED_TRACE(static_cast<int>(order));
    merge = makeMerge();
    const auto first = cube();
    const auto second = cube();
    const auto group = child(std::make_shared<ZrvGroup>());
    const auto grouped = child(std::make_shared<ZrvCubePrimitive>(), group.get());
    // The light keeps the group in the walk, so the merge makes two holders: one under its own
    // node for the two cubes and one under the group.
    group->getNode()->createChildSceneNode()->attachObject(engine->getSceneManager()->createLight());
    merge->mergeChildren();
    ASSERT_NE(holderOf(*first), nullptr);
    ASSERT_NE(holderOf(*grouped), nullptr);
    if (order == Order::OnePieceDuringPlay) {
      first->clear();
      // The holder had both cubes; a piece cleared during play takes its own node out and leaves
      // the other in place.
      EXPECT_EQ(holderOf(*second)->numChildren(), 1u);
      engine->wholeFrame();
    }
    if (order == Order::ParentGroupFirst) {
      group->clear();
      // The holder outlives the group's node but has no parent any more, so the merge's later
      // clear has nowhere to return the piece to and leaves it outside the scene.
      EXPECT_EQ(grouped->getNode()->getParent()->getParent(), nullptr) << "the group's node went";
    }
    if (order == Order::PiecesFirst) {
      // Backwards, so the grouped cube is cleared before its group and the merge then finds its
      // holders empty.
      for (auto object = objects.rbegin(); object != objects.rend(); ++object) (*object)->clear();
    }
    merge->clear();
    // Some objects were already cleared above, depending on the order, so clear has to bear a
    // second call.
    for (const auto& object : objects) object->clear();
    objects.clear();
    merge.reset();
    engine->getSceneManager()->destroyAllLights();
    // A frame after the teardown would run into any node, body or deferred work left behind.
    engine->wholeFrame();
  }
}
