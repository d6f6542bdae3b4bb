/*
 * Checks how the engine reads triangles out of OGRE meshes and how it tests rays against placed
 * entities. The first tests hand meshes straight to the static readers and compare the lists that
 * come back; later ones put an object in the scene through the fixture and send a ray along the z
 * axis at it. Several tests overwrite a vertex buffer between two ray tests, so the second answer
 * shows whether the triangles were read again or came from the cache. The order matters there: the
 * first ray test fills the cache, and only then may the buffer change.
 */
#include "engine/core/Zorvane3DEngine.h"

#include "engine/core/PickingTestMeshes.h"
#include "engine/core/TimedEngineFixture.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreBone.h>
#include <OgreEntity.h>
#include <OgreHardwareBufferManager.h>
#include <OgreRay.h>
#include <OgreSkeletonInstance.h>
#include <OgreSubMesh.h>
#include <gmock/gmock.h>
#include <imgui.h>

#include <cmath>
#include <limits>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::ElementsAre;
using V = Ogre::Vector3;

namespace {

// One triangle in the plane z = 0, its front face towards +z.
const std::vector<V> kTriangle{{-10, -10, 0}, {10, -10, 0}, {0, 10, 0}};

// Rays straight down the z axis through (x, y).
Ogre::Ray fromFront(float x = 0, float y = 0) { return Ogre::Ray(V(x, y, 100), V::NEGATIVE_UNIT_Z); }
// Meets the back of kTriangle at distance 100, just as fromFront meets its front, so the two
// differ only in the side they see.
Ogre::Ray fromBehind(float x = 0, float y = 0) { return Ogre::Ray(V(x, y, -100), V::UNIT_Z); }

// Overwrites the position of one vertex of a mesh's first submesh.
void moveVertex(const Ogre::MeshPtr& mesh, std::size_t vertex, const V& to) {
  // Only a submesh with its own vertices will do here: with shared vertices this pointer is not
  // the data the mesh uses.
  Ogre::VertexData* data = mesh->getSubMesh(0)->vertexData;
  const auto& buffer = data->vertexBufferBinding->getBuffer(0);
  const float xyz[3] = {to.x, to.y, to.z};
  // The offset is in bytes: with 12-byte vertices, vertex 2 would start at byte 24. The write
  // covers three floats at the start of the vertex, so the position has to come first in buffer 0.
  buffer->writeData(vertex * buffer->getVertexSize(), sizeof(xyz), xyz);
}

// Gives each test a running engine with a scene, and helpers that name meshes and place objects.
class MeshGeometryTest : public TimedEngineTest {
 protected:
  void SetUp() override {
    TimedEngineTest::SetUp();
    setupScene();
  }
  // The scene is emptied while the base fixture's engine is still there, hence before the base
  // tear-down.
  void TearDown() override {
    engine->clear();
    TimedEngineTest::TearDown();
  }

  // A negative xmlId leaves the object's id untouched. The node is asked for only after
  // addToScene, and the position is set last. The caller holds the returned pointer for as long as
  // it uses the entity.
  std::shared_ptr<MeshObject> place(const Ogre::MeshPtr& mesh, const V& position, int xmlId = -1) {
    auto object = std::make_shared<MeshObject>("object", mesh);
    object->init();
    if (xmlId >= 0) object->setXmlId(xmlId);
    object->addToScene(nullptr);
    object->getNode()->setPosition(position);
    return object;
  }
  // The counter goes up before use, so two boxes in one test become "box1" and "box2". Each test
  // has a fixture of its own and starts again from 1.
  std::string meshName(const std::string& stem) { return stem + std::to_string(++meshCount); }

  int meshCount = 0;
};

// The four shared vertices take places 0 to 3 and are added once, though two submeshes use them.
// The middle submesh's own three follow at 4 to 6, so its indices 2, 1, 0 become 6, 5, 4, while
// the third submesh's 0, 2, 3 stay as they are.
TEST_F(MeshGeometryTest, sharedVerticesAreReadOnceAndEverySubmeshPointsIntoThem) {
  const std::vector<V> shared{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const auto mesh = makeTestMesh(meshName("shared"), shared,
                                 {{{}, {0, 1, 2}}, {{{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, {2, 1, 0}}, {{}, {0, 2, 3}}});
  std::vector<V> vertices;
  std::vector<std::uint32_t> indices;

  Zorvane3DEngine::readLocalMeshGeometry(*mesh, vertices, indices);

  EXPECT_THAT(vertices,
              ElementsAre(V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), V(5, 5, 5), V(6, 5, 5), V(5, 6, 5)));
  EXPECT_THAT(indices, ElementsAre(0, 1, 2, 6, 5, 4, 0, 2, 3));
}

TEST_F(MeshGeometryTest, sixteenAndThirtyTwoBitIndicesGiveTheSameTriangles) {
  std::vector<V> vertices16, vertices32;
  std::vector<std::uint32_t> indices16, indices32;
  // The mesh pointer is a temporary that lives to the end of the statement, long enough for the
  // reader to copy what it needs.
  Zorvane3DEngine::readLocalMeshGeometry(*makeTestBox(meshName("box"), V(1, 2, 3), false), vertices16, indices16);
  Zorvane3DEngine::readLocalMeshGeometry(*makeTestBox(meshName("box"), V(1, 2, 3), true), vertices32, indices32);

  EXPECT_EQ(vertices16, testBoxCorners(V(1, 2, 3)));
  EXPECT_EQ(indices16, testBoxTriangles());
  // Comparing the two reads with each other as well as with the expected box shows that index
  // width changes neither the order nor the values.
  EXPECT_EQ(vertices32, vertices16);
  EXPECT_EQ(indices32, indices16);
}

// The three scale factors differ so that the order shows. Were the first vertex turned before it
// was scaled, (1, 0, 0) would become (0, 1, 0) and then (0, 3, 0), ending at y = 23 instead of 22.
TEST_F(MeshGeometryTest, positionsAreScaledThenRotatedThenMoved) {
  const auto mesh = makeTestMesh(meshName("one"), {}, {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 1, 2}}});
  std::vector<V> vertices;
  std::vector<std::uint32_t> indices;
  const Ogre::Quaternion quarterTurnAboutZ(Ogre::Degree(90), V::UNIT_Z);

  Zorvane3DEngine::getMeshInformation(*mesh, vertices, indices, V(10, 20, 30), quarterTurnAboutZ, V(2, 3, 4));

  // An assertion rather than an expectation, because the lines below index into the list.
  ASSERT_EQ(vertices.size(), 3u);
  // (2, 0, 0) turns to (0, 2, 0); (0, 3, 0) to (-3, 0, 0); (0, 0, 4) stays.
  EXPECT_TRUE(vertices[0].positionEquals(V(10, 22, 30), 1e-4f)) << vertices[0];
  EXPECT_TRUE(vertices[1].positionEquals(V(7, 20, 30), 1e-4f)) << vertices[1];
  EXPECT_TRUE(vertices[2].positionEquals(V(10, 20, 34), 1e-4f)) << vertices[2];
}

TEST_F(MeshGeometryTest, unusableSubmeshesAddNothingAndAMeshWithoutTrianglesLeavesTheListsAlone) {
  const auto mesh = makeTestMesh(meshName("parts"), {}, {{kTriangle, {0, 1, 2}}, {kTriangle, {2, 1, 0}}});
  // Only the declaration loses its position element; the buffer and the indices stay, so the
  // reader has to notice the gap from the declaration.
  mesh->getSubMesh(0)->vertexData->vertexDeclaration->removeElement(Ogre::VES_POSITION);
  std::vector<V> vertices{V(9, 9, 9)};
  std::vector<std::uint32_t> indices{7};

  // The old contents are replaced, not added to. The skipped submesh takes up no vertex numbers
  // either: the second one's indices stay 2, 1, 0 and do not become 5, 4, 3.
  Zorvane3DEngine::readLocalMeshGeometry(*mesh, vertices, indices);
  EXPECT_EQ(vertices, kTriangle) << "only the second submesh has positions";
  EXPECT_THAT(indices, ElementsAre(2, 1, 0));

  // Now neither submesh has positions. The lists are filled with marker values first, so a reader
  // that emptied them before giving up would be caught.
  mesh->getSubMesh(1)->vertexData->vertexDeclaration->removeElement(Ogre::VES_POSITION);
  vertices = {V(9, 9, 9)};
  indices = {7};
  Zorvane3DEngine::readLocalMeshGeometry(*mesh, vertices, indices);
  EXPECT_THAT(vertices, ElementsAre(V(9, 9, 9)));
  EXPECT_THAT(indices, ElementsAre(7));
}

// The box reaches 10 units each way from its centre. From z = 100 the ray meets the front face at
// z = 10 after 90 units; the back face would give 110.
TEST_F(MeshGeometryTest, rayHitsTheNearestTriangleWhereTheEntityStandsNow) {
  const auto box = makeTestBox(meshName("box"), V(10, 10, 10));
  const auto object = place(box, V(0, 0, 0));
  Ogre::Entity* entity = object->getEntity();
  float distance = 0;

  ASSERT_TRUE(engine->checkEntityRayIntersection(entity, fromFront(), false, distance));
  EXPECT_FLOAT_EQ(distance, 90.0f) << "the front face, not the back one";

  // The box now spans x from 40 to 60, so the ray at x = 0 passes it. A miss sets the distance to
  // the largest float instead of leaving the 90 from before.
  object->getNode()->setPosition(50, 0, 0);
  EXPECT_FALSE(engine->checkEntityRayIntersection(entity, fromFront(), false, distance));
  EXPECT_EQ(distance, std::numeric_limits<float>::max());
  object->getNode()->setScale(2, 2, 2);
  // At double size the box reaches 20 units each way, which puts its front at z = 20 and the
  // distance at 80. The ray's y = 15 lies inside the scaled box only, so a hit proves that the
  // scale counts.
  EXPECT_TRUE(engine->checkEntityRayIntersection(entity, fromFront(50, 15), false, distance));
  EXPECT_FLOAT_EQ(distance, 80.0f);
}

// The ray's side and the two-sided flag are tried in all four combinations; only the one-sided ray
// from behind misses.
TEST_F(MeshGeometryTest, backFacesCountOnlyWhenTwoSided) {
  const auto object = place(makeTestMesh(meshName("triangle"), {}, {{kTriangle, {0, 1, 2}}}), V::ZERO);
  struct Case {
    Ogre::Ray ray;
    bool twoSided;
    bool hit;
  };
  const Case cases[] = {
      {fromFront(), false, true},
      {fromFront(), true, true},
      {fromBehind(), false, false},
      {fromBehind(), true, true},
  };
  for (const Case& c : cases) {
    float distance = 0;
    EXPECT_EQ(engine->checkEntityRayIntersection(object->getEntity(), c.ray, c.twoSided, distance), c.hit)
        << "from " << c.ray.getOrigin() << ", two-sided " << c.twoSided;
    if (c.hit) {
      EXPECT_FLOAT_EQ(distance, 100.0f);
    }
  }
}

// The rays here are two-sided and aimed at the middle of the box, so a miss can't be put down to a
// back face or to poor aim.
TEST_F(MeshGeometryTest, anInvalidTransformOrNoEntityIsAMiss) {
  const auto object = place(makeTestBox(meshName("box"), V(10, 10, 10)), V::ZERO);
  Ogre::SceneNode* node = object->getNode();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    V position;
    V scale;
  };
  const Case cases[] = {
      {"zero scale", V::ZERO, V(1, 0, 1)},
      {"NaN position", V(nan, 0, 0), V::UNIT_SCALE},
      {"infinite scale", V::ZERO, V(std::numeric_limits<float>::infinity(), 1, 1)},
  };
  for (const Case& c : cases) {
    // OGRE refuses a NaN position outright, but not a step by one.
    node->setPosition(V::ZERO);
    // A step is added to the present position, and NaN plus any number stays NaN. That is why each
    // round begins by setting the position outright: a step back could not undo an earlier NaN.
    node->translate(c.position);
    node->setScale(c.scale);
    EXPECT_FALSE(engine->checkEntityRayIntersection(object->getEntity(), fromFront(), true)) << c.what;
  }

  EXPECT_FALSE(engine->checkEntityRayIntersection(nullptr, fromFront(), true));
  // Made directly by the scene manager, so no object owns it and the test destroys it itself.
  Ogre::Entity* loose = engine->getSceneManager()->createEntity(makeTestBox(meshName("box"), V(10, 10, 10)));
  EXPECT_FALSE(engine->checkEntityRayIntersection(loose, fromFront(), true)) << "not attached to a node";
  engine->getSceneManager()->destroyEntity(loose);
}

// The first ray test shows that a finite spare vertex does no harm, so the later miss comes from
// the NaN alone. All vertices are checked, not just those the triangles use.
TEST_F(MeshGeometryTest, aNonFiniteVertexMakesTheWholeEntityAMiss) {
  std::vector<V> withSpare = kTriangle;
  withSpare.push_back(V(50, 50, 0));
  const auto mesh = makeTestMesh(meshName("spare"), {}, {{withSpare, {0, 1, 2}}});
  const auto object = place(mesh, V::ZERO);
  ASSERT_TRUE(engine->checkEntityRayIntersection(object->getEntity(), fromFront(), false));

  // The spare vertex belongs to no triangle.
  moveVertex(mesh, 3, V(0, std::numeric_limits<float>::quiet_NaN(), 0));
  EXPECT_FALSE(engine->checkEntityRayIntersection(object->getEntity(), fromFront(), false));
}

// Two equal triangles, one under an eligible id and one not, get the same buffer change. The
// difference in their answers shows which was read again.
TEST_F(MeshGeometryTest, eligibleObjectsKeepTheirTrianglesUntilTheMeshIsEvicted) {
  const auto cachedMesh = makeTestMesh(meshName("cached"), {}, {{kTriangle, {0, 1, 2}}});
  const auto plainMesh = makeTestMesh(meshName("plain"), {}, {{kTriangle, {0, 1, 2}}});
  engine->markMeshCacheEligibleXmlId(7);
  const auto cached = place(cachedMesh, V::ZERO, 7);
  const auto plain = place(plainMesh, V(100, 0, 0), 8);
  ASSERT_TRUE(engine->isMeshCacheEligibleXmlId(7));
  ASSERT_FALSE(engine->isMeshCacheEligibleXmlId(8));
  // This first hit is what stores the eligible object's triangles; the buffer may change only
  // after it.
  ASSERT_TRUE(engine->checkEntityRayIntersection(cached->getEntity(), fromFront(), false));
  ASSERT_TRUE(engine->checkEntityRayIntersection(plain->getEntity(), fromFront(100, 0), false));

  // The apex of both triangles moves down out of the rays' way.
  moveVertex(cachedMesh, 2, V(0, -9, 0));
  // With its apex at y = -9 the triangle covers only y from -10 to -9, so a ray at local y = 0
  // misses it when the buffer is read afresh.
  moveVertex(plainMesh, 2, V(0, -9, 0));
  EXPECT_FALSE(engine->checkEntityRayIntersection(plain->getEntity(), fromFront(100, 0), false))
      << "read from its buffers on every test";
  EXPECT_TRUE(engine->checkEntityRayIntersection(cached->getEntity(), fromFront(), false)) << "the cached triangle";
  // Object and ray both move up by 5, so the ray still crosses the triangle at local y = 0. The
  // hit shows that the entry is kept apart from the object's place, which is applied at each test.
  cached->getNode()->setPosition(0, 5, 0);
  EXPECT_TRUE(engine->checkEntityRayIntersection(cached->getEntity(), fromFront(0, 5), false))
      << "moving the object keeps the entry";

  // Neither a null mesh nor another mesh may disturb the entry; only the eviction of the cached
  // mesh itself brings the changed buffer into use.
  engine->evictMeshGeometry(nullptr);
  engine->evictMeshGeometry(plainMesh.get());
  EXPECT_TRUE(engine->checkEntityRayIntersection(cached->getEntity(), fromFront(0, 5), false));
  engine->evictMeshGeometry(cachedMesh.get());
  EXPECT_FALSE(engine->checkEntityRayIntersection(cached->getEntity(), fromFront(0, 5), false));
}

TEST_F(MeshGeometryTest, clearEmptiesTheGeometryCacheButNotTheEligibleIds) {
  const auto mesh = makeTestMesh(meshName("cached"), {}, {{kTriangle, {0, 1, 2}}});
  engine->markMeshCacheEligibleXmlId(3);
  // The temporary pointer keeps the object alive until the ray test in the same statement is done.
  ASSERT_TRUE(engine->checkEntityRayIntersection(place(mesh, V::ZERO, 3)->getEntity(), fromFront(), false));
  moveVertex(mesh, 2, V(0, -9, 0));

  engine->clear();

  EXPECT_TRUE(engine->isMeshCacheEligibleXmlId(3));
  // The same mesh and id as before, yet the moved apex is seen, so no triangles outlived the
  // clear.
  EXPECT_FALSE(engine->checkEntityRayIntersection(place(mesh, V::ZERO, 3)->getEntity(), fromFront(), false));
}

// Zero is the lowest id that can be marked. Marking it twice counts once: a single call to clear
// removes it along with the rest.
TEST_F(MeshGeometryTest, eligibilityIgnoresNegativeIdsAndIsClearedAtOnce) {
  engine->markMeshCacheEligibleXmlId(-1);
  engine->markMeshCacheEligibleXmlId(0);
  engine->markMeshCacheEligibleXmlId(0);
  engine->markMeshCacheEligibleXmlId(12);
  EXPECT_FALSE(engine->isMeshCacheEligibleXmlId(-1));
  EXPECT_TRUE(engine->isMeshCacheEligibleXmlId(0));
  EXPECT_TRUE(engine->isMeshCacheEligibleXmlId(12));

  engine->clearMeshCacheEligibility();
  EXPECT_FALSE(engine->isMeshCacheEligibleXmlId(0));
  EXPECT_FALSE(engine->isMeshCacheEligibleXmlId(12));
}

// Runs once for shared vertices and once for a submesh's own, since OGRE keeps the skinned copies
// of the two in different places.
TEST_F(MeshGeometryTest, skinnedEntitiesAreTestedWhereTheirBonesPutThem) {
  const auto shared = makeSkinnedTestMesh(meshName("skinned"), kTriangle, {{{}, {0, 1, 2}}});
  const auto own = makeSkinnedTestMesh(meshName("skinned"), {}, {{kTriangle, {0, 1, 2}}});
  for (const auto& mesh : {shared, own}) {
    SCOPED_TRACE(mesh == shared ? "shared vertices" : "a submesh's own vertices");
    const auto object = place(mesh, V::ZERO);
    Ogre::Entity* entity = object->getEntity();
    ASSERT_TRUE(entity->hasSkeleton());
    float distance = 0;
    ASSERT_TRUE(engine->checkEntityRayIntersection(entity, fromFront(), false, distance));
    EXPECT_FLOAT_EQ(distance, 100.0f);

    Ogre::Bone* bone = entity->getSkeleton()->getBone("root");
    // Without manual control OGRE would put the bone back into its binding pose when it next
    // updates the skeleton, and the positions set below would be lost.
    bone->setManuallyControlled(true);
    bone->setPosition(0, 0, 40);
    ASSERT_TRUE(engine->checkEntityRayIntersection(entity, fromFront(), false, distance));
    EXPECT_FLOAT_EQ(distance, 60.0f);
    // The triangle now covers y from 40 to 60, out of reach of the ray at y = 0.
    bone->setPosition(0, 50, 0);
    EXPECT_FALSE(engine->checkEntityRayIntersection(entity, fromFront(), false, distance));
    EXPECT_EQ(entity->getSoftwareAnimationRequests(), 0) << "the test's own request is withdrawn";
  }
}

// OGRE counts these requests. The ray test adds one and takes back just that one, so the count
// returns to 1 and not to 0.
TEST_F(MeshGeometryTest, anotherSoftwareAnimationRequestIsLeftInPlace) {
  const auto object = place(makeSkinnedTestMesh(meshName("skinned"), kTriangle, {{{}, {0, 1, 2}}}), V::ZERO);
  Ogre::Entity* entity = object->getEntity();
  entity->addSoftwareAnimationRequest(false);

  EXPECT_TRUE(engine->checkEntityRayIntersection(entity, fromFront(), false));
  EXPECT_EQ(entity->getSoftwareAnimationRequests(), 1);
  entity->removeSoftwareAnimationRequest(false);
}

// The entity made its subentities from the mesh as it was then. The extra submesh makes the
// skinned read fail, and the engine has to turn that into a miss, one log line and a withdrawn
// request.
TEST_F(MeshGeometryTest, aFailingReadIsLoggedAndIsAMiss) {
  const auto mesh = makeSkinnedTestMesh(meshName("skinned"), kTriangle, {{{}, {0, 1, 2}}});
  const auto object = place(mesh, V::ZERO);
  // A submesh added after the entity was made has no subentity.
  Ogre::SubMesh* late = mesh->createSubMesh();
  late->useSharedVertices = false;
  // The submesh owns this data and deletes it with itself.
  late->vertexData = new Ogre::VertexData();
  // Shadow edge lists would be built from the odd submesh first.
  object->getEntity()->setCastShadows(false);

  EXPECT_FALSE(engine->checkEntityRayIntersection(object->getEntity(), fromFront(), false));
  EXPECT_EQ(logCount("checkEntityRayIntersection failed: "), 1);
  EXPECT_EQ(object->getEntity()->getSoftwareAnimationRequests(), 0) << "withdrawn after the failure too";
}

// The picking call returns before it stores anything, which is why the cache is still empty
// afterwards.
TEST_F(MeshGeometryTest, withoutAWindowNothingIsPickedOrConverted) {
  place(makeTestBox(meshName("box"), V(10, 10, 10)), V::ZERO);

  EXPECT_TRUE(engine->getEntitiesUnderScreenPoint(0, 0, SceneObject, true, 0, true).empty());
  EXPECT_TRUE(engine->getGetEntitiesUnderScreenPointCache().empty());
  EXPECT_EQ(engine->convert2DTo3D(ImVec2(1, 1)), V::ZERO);
}

}  // namespace
