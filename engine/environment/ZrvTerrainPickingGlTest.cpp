// A terrain answers the screen-point picks as an entity would: under its
// object's entity name, at the ray's crossing of its height field, sorted
// with the entities, by its mask, and only while drawn for the edit view.
#include "engine/environment/TerrainTestFixture.h"

#include "engine/core/PickingTestMeshes.h"

#include <OgreMeshManager.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// The plateau's height, which is also where a precise pick must hit. From kEye the ray travels
// 1000 - 200 = 800 units to reach it.
constexpr float kTop = 200.0f;
constexpr float kEye = 1000.0f;

// Each test starts with one built plateau in the middle of the view and picks at the screen's
// centre, so the ray runs straight down through x = 0, z = 0.
class TerrainPickTest : public TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    // A fatal failure in the base class returns only from its own SetUp. Without this check the
    // code below would go on with an engine that may not be there.
    if (HasFatalFailure()) return;
    // A plateau kTop high, 1000 wide, under a camera looking straight down.
    const std::string high = pictures.write("high.png", 65, 65, Ogre::ColourValue::White, Ogre::ColourValue::White);
    terrain = makeTerrain(16, high, 1000.0f, kTop);
    endFrame();
    ASSERT_TRUE(terrain->isBuilt());
    // Called for the camera position it leaves behind; the colour it returns is not needed.
    centreFromAbove(kEye);
  }
  void TearDown() override {
    // The objects use the box mesh, so they are cleared and released before the mesh is removed,
    // and both before the base class takes the engine down.
    for (const auto& object : objects) object->clear();
    objects.clear();
    if (box) Ogre::MeshManager::getSingleton().remove(box->getName(), Ogre::RGN_DEFAULT);
    box.reset();
    TerrainTest::TearDown();
  }
  // The frame step empties the picking caches first.
  void frame() { engine->getRoot()->renderOneFrame(); }
  std::vector<std::string> pick(EntityMaskEnum mask, bool precise) {
    return engine->getEntitiesUnderScreenPoint(cx, cy, mask, precise, 0, true);
  }
  // Gives no value if the engine finds no surface point, so a test can tell that from a point at
  // the origin.
  std::optional<Ogre::Vector3> dropPoint() {
    Ogre::Vector3 point;
    if (!engine->surfacePointUnder(ImVec2(static_cast<float>(cx), static_cast<float>(cy)), point)) return std::nullopt;
    return point;
  }
  // The node is placed after it joins the scene, and the frame at the end brings the new position
  // to the picks. The mesh name is fixed and only one mesh is remembered for TearDown, so a test
  // calls this once.
  MeshObject& boxAt(const Ogre::Vector3& position) {
    box = makeTestBox("terrainPickBox", Ogre::Vector3(20, 20, 20));
    auto object = std::make_shared<MeshObject>("box", box);
    object->init();
    object->addToScene(nullptr);
    // The position is the box's centre. It reaches 20 units up from there, which the drop heights
    // in the tests rely on.
    object->getNode()->setPosition(position);
    objects.push_back(object);
    frame();
    return *object;
  }

  std::shared_ptr<ZrvTerrain> terrain;
  std::vector<std::shared_ptr<ZrvBase3D>> objects;
  Ogre::MeshPtr box;
};

TEST_F(TerrainPickTest, everyTerrainTheRayMeetsIsPickedNearestFirst) {
  // A lower plateau under the first one.
  const std::string low = pictures.write("low.png", 65, 65, Ogre::ColourValue::White, Ogre::ColourValue::White);
  // Half as high, its surface is 900 units from the camera against 800 for the first, so it must
  // come second. The imprecise pick compares the bounding boxes, which keep the same order here.
  const std::shared_ptr<ZrvTerrain> under = makeTerrain(16, low, 1000.0f, kTop / 2);
  endFrame();
  ASSERT_TRUE(under->isBuilt());
  frame();
  EXPECT_THAT(pick(SceneObject, false), ElementsAre(terrain->getEntityName(), under->getEntityName()));
  under->clear();
}

TEST_F(TerrainPickTest, theTerrainUnderThePointIsPickedAtItsSurfaceByEitherModeAndTakesTheClickAndTheDrop) {
  // On a level plateau the top of the bounding box and the surface are at the same height, so both
  // modes must find the terrain, and find it once.
  for (bool precise : {true, false}) {
    EXPECT_THAT(pick(SceneObject, precise), ElementsAre(terrain->getEntityName())) << "precise " << precise;
  }
  EXPECT_EQ(engine->nearestDrawnEntityUnderScreenPoint(cx, cy, SceneObject, true, true), terrain->getEntityName());
  EXPECT_TRUE(engine->isEntityUnderScreenPoint(cx, cy, terrain.get(), SceneObject, true, 1, true));
  EXPECT_TRUE(terrain->ownsClosestPickedEntity(cx, cy));
  EXPECT_EQ(engine->getModelByEntityName(terrain->getEntityName()), terrain.get());
  const std::optional<Ogre::Vector3> drop = dropPoint();
  ASSERT_TRUE(drop);
  EXPECT_NEAR(drop->y, kTop, 1.0f) << "a drop rests on the plateau, not in it";
  EXPECT_NEAR(drop->x, 0.0f, 1.0f);
  EXPECT_NEAR(drop->z, 0.0f, 1.0f);
}

TEST_F(TerrainPickTest, besideTheTerrainNothingIsPickedAndADropFallsToTheGround) {
  // Moved to x = 3000, the 1000 wide terrain covers 2500 to 3500 and the ray at x = 0 misses even
  // its bounding box. With nothing hit, the drop lands at height 0.
  terrain->setX(3000.0f);
  frame();
  for (bool precise : {true, false}) EXPECT_THAT(pick(SceneObject, precise), IsEmpty()) << "precise " << precise;
  EXPECT_FALSE(terrain->ownsClosestPickedEntity(cx, cy));
  const std::optional<Ogre::Vector3> drop = dropPoint();
  ASSERT_TRUE(drop);
  EXPECT_EQ(drop->y, 0.0f);
}

TEST_F(TerrainPickTest, anEntityAboveTheTerrainComesFirstAndOneBelowItsSurfaceSecond) {
  // The box's centre is at 500 and its top at 520, so the ray meets it after 480 units, well
  // before the plateau at 800.
  const std::string above = boxAt(Ogre::Vector3(0, kTop + 300.0f, 0)).getEntityName();
  EXPECT_THAT(pick(SceneObject, true), ElementsAre(above, terrain->getEntityName()));
  EXPECT_FALSE(terrain->ownsClosestPickedEntity(cx, cy));
  EXPECT_NEAR(dropPoint()->y, kTop + 320.0f, 1.0f) << "on the box's top";
  // Now the box's top is at 120, inside the terrain and 880 units away. It is still picked, as the
  // terrain does not stop the ray, but the drop rests on the plateau.
  objects.front()->getNode()->setPosition(0, kTop - 100.0f, 0);
  frame();
  EXPECT_THAT(pick(SceneObject, true), ElementsAre(terrain->getEntityName(), above));
  EXPECT_NEAR(dropPoint()->y, kTop, 1.0f);
}

TEST_F(TerrainPickTest, theTerrainAnswersOnlyTheMasksAnEntityOfItsMaskWould) {
  const struct {
    // The query is a set of bits, and one shared bit is enough. That is why the combined mask in
    // the last case finds the terrain although GizmoMoveAxis alone does not.
    EntityMaskEnum query;
    bool found;
  } cases[] = {{SceneObject, true}, {ChildObject, false}, {GizmoMoveAxis, false}, {LightDebugModel, false},
               {static_cast<EntityMaskEnum>(SceneObject | GizmoMoveAxis), true}};
  const std::string name = terrain->getEntityName();
  for (const auto& c : cases) {
    // Value turns the matcher into a bool, so one line can check both the cases that find the
    // terrain and those that must not.
    EXPECT_EQ(::testing::Value(pick(c.query, true), Contains(name)), c.found) << "query mask " << c.query;
  }
  // Under another object's node its flags answer 1 and 2 alike.
  terrain->setMask(ChildObject);
  frame();
  EXPECT_THAT(pick(ChildObject, true), ElementsAre(name));
  EXPECT_THAT(pick(SceneObject, true), ElementsAre(name));
  EXPECT_THAT(pick(GizmoMoveAxis, true), Not(Contains(name)));
  terrain->setMask(SceneObject);
}

TEST_F(TerrainPickTest, aHiddenTerrainIsPickedForTheGameButNotForTheEditViewAndOneOutOfTheSceneNotAtAll) {
  terrain->setVisibility(0);
  frame();
  // rayPick asks whether the terrain is in the scene and built, not whether it is visible. Leaving
  // out what is hidden is up to the calls that serve the edit view.
  EXPECT_THAT(pick(SceneObject, true), ElementsAre(terrain->getEntityName()));
  EXPECT_EQ(engine->nearestDrawnEntityUnderScreenPoint(cx, cy, SceneObject, true, true), "");
  EXPECT_EQ(dropPoint()->y, 0.0f) << "a drop goes through to the ground";
  terrain->setVisibility(1);
  frame();
  EXPECT_EQ(engine->nearestDrawnEntityUnderScreenPoint(cx, cy, SceneObject, true, true), terrain->getEntityName());
  // Out of the scene the terrain may still be built, so being built is not enough for an answer.
  // The imprecise mode is used here because its box test would be the easiest to pass.
  terrain->removeFromScene();
  frame();
  EXPECT_THAT(pick(SceneObject, false), IsEmpty());
  terrain->addToScene(nullptr);
  frame();
  EXPECT_THAT(pick(SceneObject, true), ElementsAre(terrain->getEntityName()));
  // After clear there is no terrain left to test against, and the pick has to come back empty
  // without touching the old group.
  terrain->clear();
  frame();
  EXPECT_THAT(pick(SceneObject, true), IsEmpty());
}

}  // namespace
