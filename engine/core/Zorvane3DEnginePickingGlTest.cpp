/*
 * Checks picking and the screen-to-scene conversions against a real window. Objects are placed at
 * chosen distances along the ray through the centre pixel, a frame is drawn, and the picking calls
 * are then asked about that pixel. The frame between placing and asking is essential: it updates
 * the bounds that scene queries use and empties the caches of earlier answers. Tests that check
 * the caches leave it out on purpose or count the entries left behind.
 */
#include "engine/core/Zorvane3DEngine.h"

#include "engine/core/PickingTestMeshes.h"
#include "engine/core/SuiteEngineWindow.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreMeshManager.h>
#include <OgreRay.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using V = Ogre::Vector3;

namespace {

// Owns the objects and mesh names a test makes and removes them afterwards. The centre ray is
// taken once in set-up, so the placements hold while the camera stays where it is.
class PickingGlTest : public CameraTableTest {
 protected:
  void SetUp() override {
    CameraTableTest::SetUp();
    // A fatal failure in the base set-up returns only from that function, so it has to be checked
    // here before the engine is used.
    if (HasFatalFailure()) return;
    // The centre pixel's ray, as picking builds it.
    centreRay = engine->getCamera()->getCameraToViewportRay(
        static_cast<float>(cx) / static_cast<float>(engine->getWindow()->getWidth()),
        static_cast<float>(cy) / static_cast<float>(engine->getWindow()->getHeight()));
    frame();
    // Messages from set-up are dropped, so that tests searching the log see only their own.
    window->log.recorder().clear();
  }
  void TearDown() override {
    // Set-up may have stopped before there was an engine.
    if (!engine) return;
    // Objects leave the scene first and a frame runs without them; only then are their meshes
    // removed by name.
    for (const auto& object : objects) object->clear();
    objects.clear();
    frame();
    for (const std::string& name : meshNames) Ogre::MeshManager::getSingleton().remove(name, Ogre::RGN_DEFAULT);
    CameraTableTest::TearDown();
  }

  // One whole frame: the frame step starts by emptying the picking caches.
  void frame() {
    engine->getRoot()->renderOneFrame();
  }
  // Scene queries see an object's bounds once a frame has placed it.
  MeshObject& add(const Ogre::MeshPtr& mesh, const V& position, Ogre::SceneNode* parent = nullptr) {
    // The returned reference stays valid when more objects are added, because the list holds
    // pointers and the objects themselves don't move. With a parent, the position is relative to
    // that parent.
    auto object = std::make_shared<MeshObject>("object", mesh);
    object->init();
    object->addToScene(parent);
    object->getNode()->setPosition(position);
    objects.push_back(object);
    return *object;
  }
  std::string meshName(const std::string& stem) {
    // The number is the count of names so far, which gives "box0" and then "triangle1", and the
    // stored name lets tear-down find the mesh.
    meshNames.push_back(stem + std::to_string(meshNames.size()));
    return meshNames.back();
  }
  Ogre::MeshPtr box(float half) { return makeTestBox(meshName("box"), V(half, half, half)); }
  // A triangle across the centre ray whose front face looks towards the
  // camera or away from it.
  Ogre::MeshPtr triangle(bool facingCamera) {
    // Its winding gives +z as the front.
    std::vector<V> corners{{-40, -40, 0}, {40, -40, 0}, {0, 40, 0}};
    // For a camera looking towards -z the winding already faces it, so the corners are swapped
    // only when the back is wanted. For one looking towards +z it is the other way round.
    if ((centreRay.getDirection().z < 0) != facingCamera) std::swap(corners[1], corners[2]);
    return makeTestMesh(meshName("triangle"), {}, {{corners, {0, 1, 2}}});
  }
  std::vector<std::string> pick(EntityMaskEnum mask, bool precise, unsigned short maxResults = 0,
                                bool twoSided = false) {
    return engine->getEntitiesUnderScreenPoint(cx, cy, mask, precise, maxResults, twoSided);
  }
  // Asks a precise, two-sided question, whereas pick is one-sided by default, so the two use
  // separate list entries.
  bool under(MeshObject& object, unsigned short maxNames, EntityMaskEnum mask = SceneObject) {
    return engine->isEntityUnderScreenPoint(cx, cy, &object, mask, true, maxNames, true);
  }

  Ogre::Ray centreRay;
  std::vector<std::shared_ptr<MeshObject>> objects;
  std::vector<std::string> meshNames;
};

TEST_P(PickingGlTest, aCubeAtTheOriginIsPickedAtTheScreenCentre) {
  MeshObject& cube = add(box(50), V::ZERO);
  frame();

  EXPECT_THAT(pick(SceneObject, true), ElementsAre(cube.getEntityName()));
  EXPECT_THAT(pick(SceneObject, false), ElementsAre(cube.getEntityName()));
  EXPECT_TRUE(under(cube, 1));
  EXPECT_FALSE(window->log.recorder().contains("Error in"));
}

// Moving the cube without drawing a frame must not change the answers; after the next frame it
// must.
TEST_P(PickingGlTest, answersHoldForTheRestOfTheFrameAndTheNextFrameAsksAgain) {
  MeshObject& cube = add(box(50), V::ZERO);
  frame();
  ASSERT_THAT(pick(SceneObject, true), ElementsAre(cube.getEntityName()));
  ASSERT_TRUE(under(cube, 0));

  // Far off the centre ray, yet both stored answers still name the cube.
  cube.getNode()->setPosition(1000, 0, 0);
  EXPECT_THAT(pick(SceneObject, true), ElementsAre(cube.getEntityName()));
  EXPECT_TRUE(under(cube, 0));
  // The object test asks its own two-sided question.
  EXPECT_EQ(engine->getGetEntitiesUnderScreenPointCache().size(), 2u);
  EXPECT_EQ(engine->getIsEntityUnderScreenPointCache().size(), 1u);

  frame();
  EXPECT_TRUE(engine->getGetEntitiesUnderScreenPointCache().empty());
  EXPECT_TRUE(engine->getIsEntityUnderScreenPointCache().empty());
  EXPECT_THAT(pick(SceneObject, true), IsEmpty());
  EXPECT_FALSE(under(cube, 0));
}

TEST_P(PickingGlTest, triangleTestsDropBoxHitsTheRayMissesAfterTheCapIsApplied) {
  // The centre ray crosses the triangle's box in its empty corner.
  const V nearSpot = centreRay.getPoint(200);
  // The ray crosses the triangle's plane at local (35, 35). The box reaches 40 both ways, but at y
  // = 35 the triangle is only 2.5 wide on each side, so the box is hit and the triangle is not.
  MeshObject& nearTriangle = add(triangle(true), nearSpot + V(-35, -35, 0));
  MeshObject& farCube = add(box(50), centreRay.getPoint(700));
  frame();

  EXPECT_THAT(pick(SceneObject, false), ElementsAre(nearTriangle.getEntityName(), farCube.getEntityName()));
  EXPECT_THAT(pick(SceneObject, true), ElementsAre(farCube.getEntityName()));
  EXPECT_THAT(pick(SceneObject, false, 1), ElementsAre(nearTriangle.getEntityName()));
  // The cap keeps only the nearest box, and that is the triangle's. It then fails the precise
  // test, and the cube behind it was never considered.
  EXPECT_THAT(pick(SceneObject, true, 1), IsEmpty()) << "the one box hit let through misses";
  EXPECT_EQ(engine->getGetEntitiesUnderScreenPointCache().size(), 4u) << "each cap cached on its own";
}

// The triangle facing away is the nearer one, so the one-sided pick has to look past it to the
// farther one.
TEST_P(PickingGlTest, backFacesArePickedOnlyWhenTwoSided) {
  MeshObject& away = add(triangle(false), centreRay.getPoint(300));
  MeshObject& facing = add(triangle(true), centreRay.getPoint(600));
  frame();

  EXPECT_THAT(pick(SceneObject, true, 0, false), ElementsAre(facing.getEntityName()));
  EXPECT_THAT(pick(SceneObject, true, 0, true), ElementsAre(away.getEntityName(), facing.getEntityName()));
}

TEST_P(PickingGlTest, childObjectsAnswerObjectQueriesAndNonPickableEntitiesNothing) {
  MeshObject& parent = add(box(20), centreRay.getPoint(800));
  // The parent's place is subtracted because a child's position is relative to it; the child ends
  // up 500 along the ray, in front of its parent.
  MeshObject& child = add(box(20), centreRay.getPoint(500) - centreRay.getPoint(800), parent.getNode());
  MeshObject& hidden = add(box(20), centreRay.getPoint(200));
  // This box is nearest of all, so it would head each list below if its mask did not keep it out.
  hidden.setMask(NotPickable);
  frame();
  // The masks come from where the objects were placed. A query for SceneObject finds children too,
  // while one for ChildObject finds only the child.
  ASSERT_EQ(child.getMask(), ChildObject);
  ASSERT_EQ(parent.getMask(), SceneObject);

  for (bool precise : {false, true}) {
    EXPECT_THAT(pick(SceneObject, precise), ElementsAre(child.getEntityName(), parent.getEntityName()));
    EXPECT_THAT(pick(ChildObject, precise), ElementsAre(child.getEntityName()));
    EXPECT_THAT(pick(NotPickable, precise), IsEmpty());
  }
  EXPECT_TRUE(under(parent, 1)) << "its child's entity is nearest";
  EXPECT_TRUE(under(child, 1, ChildObject));
}

// With two boxes in line, a limit of 1 reaches only the front one, while 0 and 2 reach both.
TEST_P(PickingGlTest, anObjectBehindAnotherIsUnderThePointButNotNearest) {
  MeshObject& front = add(box(30), centreRay.getPoint(300));
  MeshObject& back = add(box(30), centreRay.getPoint(700));
  frame();

  EXPECT_TRUE(under(front, 1));
  EXPECT_FALSE(under(back, 1));
  EXPECT_TRUE(under(back, 0));
  EXPECT_TRUE(under(back, 2));
  // Each pairing of object and limit has its own entry: front with 1, and back with 1, 0 and 2.
  EXPECT_EQ(engine->getIsEntityUnderScreenPointCache().size(), 4u);
  EXPECT_EQ(engine->getGetEntitiesUnderScreenPointCache().size(), 1u) << "one uncapped query serves them all";

  // A null object is answered with false and a warning, before any cache is consulted.
  EXPECT_FALSE(engine->isEntityUnderScreenPoint(cx, cy, nullptr, SceneObject, true, 0, true));
  EXPECT_TRUE(window->log.recorder().contains("isEntityUnderScreenPoint: object is null"));
}

TEST_P(PickingGlTest, theNearestDrawnEntityPassesOverHiddenOnesWhichTheGameStillPicks) {
  MeshObject& hidden = add(box(30), centreRay.getPoint(200));
  MeshObject& holder = add(box(20), centreRay.getPoint(900));
  // Hangs under the holder but lies in front of it, at 400 against the holder's 900, so hiding the
  // holder must hide a nearer box as well.
  MeshObject& held = add(box(30), centreRay.getPoint(400) - centreRay.getPoint(900), holder.getNode());
  MeshObject& shown = add(box(30), centreRay.getPoint(700));
  hidden.setVisibility(0);
  holder.setVisibility(0);
  frame();

  // Going outwards, the boxes at 200 and 400 are hidden, which leaves the one at 700.
  EXPECT_EQ(engine->nearestDrawnEntityUnderScreenPoint(cx, cy, SceneObject, true, true), shown.getEntityName());
  EXPECT_EQ(engine->nearestDrawnEntityUnderScreenPoint(cx, cy, ChildObject, true, true), "") << "the only child is hidden";
  // The game's mouse events keep what the scene query finds.
  EXPECT_TRUE(under(hidden, 1));
  EXPECT_THAT(pick(SceneObject, true), ElementsAre(hidden.getEntityName(), held.getEntityName(),
                                                  shown.getEntityName(), holder.getEntityName()));

  // Showing the holder brings its child back too, and at 400 the child is now the nearest drawn.
  holder.setVisibility(1);
  frame();
  EXPECT_EQ(engine->nearestDrawnEntityUnderScreenPoint(cx, cy, SceneObject, true, true), held.getEntityName());
  hidden.setVisibility(1);
  frame();
  EXPECT_EQ(engine->nearestDrawnEntityUnderScreenPoint(cx, cy, SceneObject, true, true), hidden.getEntityName());
}

TEST_P(PickingGlTest, aPointOutsideTheWindowIsAnOrdinaryQuery) {
  add(box(50), V::ZERO);
  frame();
  const int width = static_cast<int>(engine->getWindow()->getWidth());
  // One window width to the left of the edge. A ray still exists there, so the empty answer is a
  // real one and is stored.
  EXPECT_THAT(engine->getEntitiesUnderScreenPoint(-width, cy, SceneObject, true, 0, true), IsEmpty());
  EXPECT_EQ(engine->getGetEntitiesUnderScreenPointCache().size(), 1u);
}

// The conversion puts a screen point on a plane 500 units before the eye, at right angles to the
// view. The three checks on the off-centre point fix it completely: on that plane, on the pixel's
// ray, and ahead of the origin.
TEST_P(PickingGlTest, screenPointsBecomeScenePointsOnThePlaneAheadOfTheCamera) {
  Ogre::Camera* camera = engine->getCamera();
  const V ahead = view().forward;
  const V planeCentre = view().eye + 500.0f * ahead;
  EXPECT_TRUE(planeCentre.positionEquals(V::ZERO, 1e-2f)) << "500 before the eye, where the objects stand";

  EXPECT_TRUE(
      engine->convert2DTo3D(ImVec2(static_cast<float>(cx), static_cast<float>(cy))).positionEquals(planeCentre, 1e-2f));

  const ImVec2 offCentre(static_cast<float>(cx + 200), static_cast<float>(cy - 100));
  const V point = engine->convert2DTo3D(offCentre);
  const Ogre::Ray ray =
      camera->getCameraToViewportRay(offCentre.x / static_cast<float>(engine->getWindow()->getWidth()),
                                     offCentre.y / static_cast<float>(engine->getWindow()->getHeight()));
  EXPECT_NEAR(ahead.dotProduct(point - planeCentre), 0.0f, 1e-2f) << "on the plane";
  const V alongRay = point - ray.getOrigin();
  // The ray's direction has length 1, so the length of the cross product is the point's distance
  // from the ray.
  EXPECT_NEAR(alongRay.crossProduct(ray.getDirection()).length(), 0.0f, 1e-2f) << "on the pixel's ray";
  EXPECT_GT(alongRay.dotProduct(ray.getDirection()), 0.0f) << "ahead of the ray's origin";
}

// The middle of a 1000 by 600 display is (500, 300); the expected point lies 150 to the right of
// it and 15 below.
TEST_P(PickingGlTest, theSceneCentreLeavesRoomForTheEditorPanels) {
  ImGui::GetIO().DisplaySize = ImVec2(1000, 600);
  const ImVec2 centre = engine->getSceneCenterScreenPos();
  EXPECT_FLOAT_EQ(centre.x, 650.0f);
  EXPECT_FLOAT_EQ(centre.y, 315.0f);
}

}  // namespace

// Destroying an object without calling clear must still take its entity out of the scene, or a
// pick would return a name whose owner is gone.
TEST_P(PickingGlTest, anObjectDestroyedWithoutClearLeavesNothingToPick) {
  MeshObject& holder = add(box(50), V::ZERO);
  // In the graph under a registered object, never registered itself, as a
  // Lua object that was never initialised.
  auto lost = std::make_shared<MeshObject>("lost", box(20));
  lost->addToScene(holder.getNode());
  // Given relative to the holder, so that the object stands 300 along the ray, in front of it.
  lost->getNode()->setPosition(centreRay.getPoint(300) - holder.getNode()->getPosition());
  frame();
  ASSERT_THAT(pick(SceneObject, true), ElementsAre(lost->getEntityName(), holder.getEntityName()));

  // The test holds the only pointer of its own to this object; the fixture's list never had it, so
  // it is destroyed here.
  lost.reset();
  frame();
  const std::vector<std::string> names = pick(SceneObject, true);
  EXPECT_THAT(names, ElementsAre(holder.getEntityName()));
  for (const std::string& name : names) {
    // Goes from the picked name back to the owning object by way of the entity's node, and that
    // owner must be a live one with the name add gave it.
    const ZrvBase3D* owner = ZrvBase3D::fromNode(engine->getSceneManager()->getEntity(name)->getParentNode());
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->getName(), "object");
  }
  EXPECT_TRUE(under(holder, 0));
}

// Parameterised tests run only through an instantiation, so the tests above depend on this line.
ZRV_BOTH_CAMERAS(PickingGlTest);
