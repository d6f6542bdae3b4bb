// Model objects: one part of a file, centring on the origin, colliders and
// the frame hook's life.
#include "engine/models/ModelObjectTestFixture.h"
#include "engine/models/SkinnedPositions.h"
#include "engine/models/ZrvSubModel.h"

#include <OgreManualObject.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using V = Ogre::Vector3;

// A model showing a mesh built in code, as no model file could give it.
class BuiltModel : public ZrvModel {
 public:
  // Does by hand what loading a file would do, up to attaching the entity. The model must have
  // been through init and addToScene first, because the scene manager and the node are used here.
  void show(const Ogre::MeshPtr& built) {
    mesh = built;
    meshName = built->getName();
    entity = sceneManager->createEntity(entityName, built);
    node->attachObject(entity);
  }
};

class ModelObjectsTest : public ModelObjectTest {
 protected:
  static V of(const btVector3& value) { return {value.x(), value.y(), value.z()}; }
  // Visible sub-entities of the model, in order.
  static std::vector<bool> shown(const ZrvModel& object) {
    // Reads each sub-entity's own visible flag. A model showing a split-off part has a single
    // entry, so the length of the result matters as much as its values.
    std::vector<bool> visible;
    for (unsigned i = 0; i < object.getEntity()->getNumSubEntities(); ++i) {
      visible.push_back(object.getEntity()->getSubEntity(i)->isVisible());
    }
    return visible;
  }
  // Reads the shared mesh itself, so comparing two readings shows whether vertices were rewritten,
  // whatever the nodes do.
  static std::vector<V> meshVertices(const Ogre::MeshPtr& shared) {
    std::vector<V> vertices;
    std::vector<std::uint32_t> indices;
    Zorvane3DEngine::readLocalMeshGeometry(*shared, vertices, indices);
    return vertices;
  }
};

}  // namespace

TEST_F(ModelObjectsTest, aPartNumberShowsThatPartAloneAndOnlyAChangeRebuilds) {
  write("car.gltf", ModelFixtures::gltf({{"Body", V(0, 0, 0)}, {"Door", V(10, 0, 0)}, {"Wheel", V(20, 0, 0)}}));
  auto car = model("car.gltf", "car");
  ASSERT_EQ(car->getEntity()->getNumSubEntities(), 3u);

  // For a model from a file, the chosen part becomes a mesh of its own, so one visible sub-entity
  // is expected here and not three with two hidden.
  car->setSubModelNumber(2);
  ASSERT_NE(car->getEntity(), nullptr);
  EXPECT_TRUE(ZrvModelBase::isSingleSubmeshMeshName(car->getEntity()->getMesh()->getName()));
  EXPECT_EQ(shown(*car), std::vector<bool>{true}) << "part 2 alone";
  EXPECT_EQ(car->getSubModelBounds(), car->getEntity()->getMesh()->getBounds());

  // The same number keeps the entity; a rebuild would drop this binding.
  car->getEntity()->getUserObjectBindings().setUserAny("probe", Ogre::Any(1));
  car->setSubModelNumber(2);
  EXPECT_TRUE(car->getEntity()->getUserObjectBindings().getUserAny("probe").has_value());

  car->setSubModelNumber(std::nullopt);
  EXPECT_EQ(car->getEntity()->getMesh()->getName(), "car.gltf");
  EXPECT_EQ(shown(*car), (std::vector<bool>{true, true, true}));

  struct Case {
    int number;
    std::vector<bool> visible;
  };
  // Parts count from 0, so with three of them 3 is the first number past the end. Numbers past the
  // end show the whole model, while -1 hides everything.
  const Case cases[] = {{5, {true, true, true}}, {3, {true, true, true}}, {-1, {false, false, false}}};
  for (const Case& item : cases) {
    car->setSubModelNumber(item.number);
    EXPECT_EQ(shown(*car), item.visible) << item.number;
  }
}

TEST_F(ModelObjectsTest, onAMeshOfSeveralPartsANumberLeavesOnlyThatSubEntityVisible) {
  Ogre::ManualObject builder("parts");
  // Three separate unit squares at x = 0, 10 and 20, one per sub-mesh, so each part can be told
  // apart by its bounds.
  for (float x : {0.0f, 10.0f, 20.0f}) {
    builder.begin("defaultMaterial", Ogre::RenderOperation::OT_TRIANGLE_LIST);
    for (const V& corner : {V(x, 0, 0), V(x + 1, 0, 0), V(x + 1, 1, 0), V(x, 1, 0)}) builder.position(corner);
    builder.quad(0, 1, 2, 3);
    builder.end();
  }
  const Ogre::MeshPtr parts = builder.convertToMesh("parts.mesh");
  auto shown = std::make_shared<BuiltModel>();
  shown->init();
  shown->addToScene(nullptr);
  objects.push_back(shown);
  // The mesh comes straight from code and not from a file, so the number has to work by hiding the
  // other sub-entities of the same entity.
  shown->show(parts);

  shown->setSubModelNumber(2);
  EXPECT_EQ(ModelObjectsTest::shown(*shown), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(shown->getSubModelBounds(), Ogre::AxisAlignedBox(20, 0, 0, 21, 1, 0));
  // The number 3 is past the end: all parts return, yet the reported bounds are still those of
  // part 2.
  shown->setSubModelNumber(3);
  EXPECT_EQ(ModelObjectsTest::shown(*shown), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(shown->getSubModelBounds(), Ogre::AxisAlignedBox(20, 0, 0, 21, 1, 0)) << "kept";
  shown->setSubModelNumber(-1);
  EXPECT_EQ(ModelObjectsTest::shown(*shown), (std::vector<bool>{false, false, false}));
  // The model lets go of its entity before the mesh is removed from Ogre's manager.
  shown->clear();
  Ogre::MeshManager::getSingleton().remove(parts);
}

TEST_F(ModelObjectsTest, autoCentreMovesTheAxisNodeAndGivesItBackToTheAxisOffsets) {
  // The box is 2 units wide and centred at (10, 20, 30), well away from the file's origin, so
  // centring has something to correct.
  write("crate.obj", ModelFixtures::objBox(V(2, 2, 2), V(10, 20, 30)));
  auto crate = model("crate.obj", "crate");
  crate->setAxisX(3);
  crate->setAutoCenter(1);
  Ogre::SceneNode* axis = crate->getVisualNode();
  ASSERT_NE(axis, crate->getNode());
  // A mirrored axis node shows the centre mirrored too.
  const V centre = axis->getScale() * V(10, 20, 30);
  // Centring subtracts the centre from the axis offset and does not replace it. On an axis node
  // that is not mirrored this gives (3 - 10, -20, -30), or (-7, -20, -30).
  EXPECT_TRUE(axis->getPosition().positionEquals(V(3, 0, 0) - centre, 1e-4f)) << axis->getPosition();
  // On screen the box is centred on the axis offset, not on the node's origin.
  EXPECT_TRUE(crate->getEntity()->getWorldBoundingBox(true).getCenter().positionEquals(V(3, 0, 0), 1e-3f));

  // Switching off must leave the offset of 3 alone and take back just the centring.
  crate->setAutoCenter(0);
  EXPECT_TRUE(axis->getPosition().positionEquals(V(3, 0, 0), 1e-4f)) << axis->getPosition();
}

TEST_F(ModelObjectsTest, centringOneSkinnedModelLeavesTheOtherModelsOfItsFileAlone) {
  write("hero.gltf", ModelFixtures::gltfTwoBoneSkin({{"Walk", 2.0f, 10.0f}}, true, V(0, 5, 0)));
  auto first = model("hero.gltf", "first");
  auto second = model("hero.gltf", "second");
  ASSERT_TRUE(first->getEntity()->hasSkeleton());
  // Both models share one mesh, so a centring that rewrote vertices would move the second model
  // too.
  ASSERT_EQ(first->getEntity()->getMesh(), second->getEntity()->getMesh());
  const std::vector<V> vertices = meshVertices(second->getEntity()->getMesh());
  const V placed = second->getEntity()->getParentSceneNode()->_getDerivedPosition();

  first->setAutoCenter(1);
  EXPECT_EQ(meshVertices(second->getEntity()->getMesh()), vertices);
  EXPECT_EQ(second->getEntity()->getParentSceneNode()->_getDerivedPosition(), placed);
  // The skin is centred at a height of 5, so the first model's axis node goes down by 5.
  EXPECT_TRUE(first->getVisualNode()->getPosition().positionEquals(V(0, -5, 0), 1e-4f))
      << first->getVisualNode()->getPosition();

  // Posed, the centred model's corners move together: nothing was baked
  // into the vertices for skinning to turn.
  first->setPlayAnimation("Walk");
  seconds(1.0);
  const Ogre::AxisAlignedBox posed = posedVertexBounds(*first->getEntity());
  EXPECT_NEAR(posed.getSize().y, 1.0f, 1e-3f);
  // One second is half of the 2 second clip, which rises by 10 in all, so the skin is up by 5. Its
  // resting bottom is 5 - 0.5 = 4.5, which gives 9.5. The axis node's shift is not part of these
  // bounds.
  EXPECT_NEAR(posed.getMinimum().y, 4.5f + 5.0f, 1e-3f);
}

TEST_F(ModelObjectsTest, unsetBoxSizesComeFromTheBoundsTimesTheScaleOnce) {
  write("tower.obj", ModelFixtures::objBox(V(2, 8, 4)));
  // The game must be running, or the collider is refused, as the next test shows.
  play();
  auto tower = model("tower.obj", "tower");
  tower->setScaleX(2);
  tower->setScaleY(2);
  tower->setScaleZ(2);
  tower->setCollision(1);
  ASSERT_NE(tower->getRigidBody(), nullptr);
  EXPECT_EQ(tower->getCollision(), 1);
  // Bounds of 2, 8 and 4 at scale 2. These sizes are now stored and no longer count as unset.
  EXPECT_EQ(V(tower->getCollisionWidth(), tower->getCollisionHeight(), tower->getCollisionDepth()), V(4, 16, 8));

  tower->setCollision(0);
  EXPECT_EQ(tower->getRigidBody(), nullptr);
  tower->setScaleX(3);
  tower->setCollision(1);
  // Sizing again at scale 3 would have made the width 6; the stored 4 shows that the first size
  // was kept.
  EXPECT_EQ(V(tower->getCollisionWidth(), tower->getCollisionHeight(), tower->getCollisionDepth()), V(4, 16, 8));
}

TEST_F(ModelObjectsTest, collisionAskedForOutsideARunningGameStaysOff) {
  write("tower.obj", ModelFixtures::objBox(V(2, 8, 4)));
  auto tower = model("tower.obj", "tower");
  // The same file as in the test above but without play: the request is turned down and the flag
  // reads 0 again, with no body left behind.
  tower->setCollision(1);
  EXPECT_EQ(tower->getCollision(), 0);
  EXPECT_EQ(tower->getRigidBody(), nullptr);
}

TEST_F(ModelObjectsTest, polygonCollidersAreTriangleMeshesWhenStaticAndHullsWhenMoving) {
  write("tower.obj", ModelFixtures::objBox(V(2, 8, 4)));
  play();
  struct Case {
    int isStatic;
    int shapeType;
  };
  // One pass for each kind of shape, each with a new model.
  for (const Case& item : {Case{1, TRIANGLE_MESH_SHAPE_PROXYTYPE}, Case{0, CONVEX_HULL_SHAPE_PROXYTYPE}}) {
    auto tower = model("tower.obj", "tower");
    tower->setScaleX(2);
    tower->setScaleY(2);
    tower->setScaleZ(2);
    // The polygon and static settings come before collision is switched on, so the first collider
    // built is already the wanted kind.
    tower->setPolygonCollision(1);
    tower->setStatic(item.isStatic);
    tower->setCollision(1);
    ASSERT_NE(tower->getRigidBody(), nullptr) << item.isStatic;
    EXPECT_EQ(tower->getRigidBody()->getCollisionShape()->getShapeType(), item.shapeType) << item.isStatic;
    // The collider is as large as what is drawn, the scale taken once.
    btVector3 low;
    btVector3 high;
    tower->getRigidBody()->getAabb(low, high);
    // Applying the scale twice would give 8, 32 and 16. The tolerance leaves room for the
    // collision margin Bullet adds around a shape.
    EXPECT_TRUE(of(high - low).positionEquals(V(4, 16, 8), 0.2f)) << of(high - low);
  }
}

TEST_F(ModelObjectsTest, polygonCollidersAreRefusedForTooFewTrianglesAndForLines) {
  // A single triangle has three indices, under the six that a polygon collider needs.
  write("shard.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  play();
  auto shard = model("shard.obj", "shard");
  shard->setPolygonCollision(1);
  shard->setCollision(1);
  EXPECT_EQ(shard->getCollision(), 0) << "one triangle";
  EXPECT_EQ(shard->getRigidBody(), nullptr);

  Ogre::ManualObject builder("lines");
  builder.begin("defaultMaterial", Ogre::RenderOperation::OT_TRIANGLE_LIST);
  for (const V& corner : {V(0, 0, 0), V(1, 0, 0), V(1, 1, 0), V(0, 1, 0)}) builder.position(corner);
  // The square has six indices, enough for a collider by itself, so the refusal below can come
  // only from the line part that follows.
  builder.quad(0, 1, 2, 3);
  builder.end();
  builder.begin("defaultMaterial", Ogre::RenderOperation::OT_LINE_LIST);
  builder.position(0, 0, 0);
  builder.position(0, 0, 1);
  builder.end();
  const Ogre::MeshPtr lines = builder.convertToMesh("lines.mesh");
  auto marked = std::make_shared<BuiltModel>();
  // The log message quotes this name, so the text expected below depends on it.
  marked->setName("m");
  marked->init();
  marked->addToScene(nullptr);
  objects.push_back(marked);
  marked->show(lines);
  marked->setPolygonCollision(1);
  // Counted from here on, so earlier messages do not affect the result. The 2 in the expected text
  // is Ogre's value for a line list.
  const auto before = logSize();
  marked->setCollision(1);
  EXPECT_EQ(logSince(before, "hasValidMeshVertices: 'm' submesh 1 has non-triangle operationType 2, skipping polygon "
                             "collision"),
            1);
  EXPECT_EQ(marked->getCollision(), 0);
  marked->clear();
  Ogre::MeshManager::getSingleton().remove(lines);
}

TEST_F(ModelObjectsTest, aCharacterIsNeverStatic) {
  auto hero = model("", "hero");
  hero->setStatic(1);
  EXPECT_TRUE(hero->isStatic());
  // The value 2 does not build a controller, yet it is enough to make isStatic false although the
  // static flag was set.
  hero->setCharictar(2);
  EXPECT_FALSE(hero->isStatic());
}

TEST_F(ModelObjectsTest, theFrameHookGoesWithClear) {
  write("hero.gltf", ModelFixtures::gltfTwoBoneSkin({{"Walk", 2.0f, 10.0f}}));
  auto hero = model("hero.gltf");
  EXPECT_GT(hero->getFrameListenerId(), 0);
  hero->setPlayAnimation("Walk");
  hero->clear();
  EXPECT_EQ(hero->getFrameListenerId(), 0);
  // Time goes on after clear with an animation chosen before it, so a hook still registered would
  // run on the cleared model.
  seconds(0.1);
  EXPECT_EQ(hero->getCurrentAnimationState(), nullptr);
}

TEST_F(ModelObjectsTest, aSubModelKeepsNoTurnOfTheWholeFile) {
  write("car.gltf", ModelFixtures::gltf({{"Body", V(0, 0, 0)}, {"Wheel", V(20, 0, 0)}}));
  auto wheel = std::make_shared<ZrvSubModel>();
  // The part number and file name are given before init and before the model is in a scene, so it
  // has to pick them up later by itself. The entity check below shows that it did.
  wheel->setSubModelNumber(1);
  wheel->setFileName("car.gltf");
  wheel->init();
  wheel->addToScene(nullptr);
  objects.push_back(wheel);
  ASSERT_NE(wheel->getEntity(), nullptr);
  // The part's node must have no rotation of its own, to within a hundredth of a degree.
  EXPECT_TRUE(wheel->getNode()->getOrientation().equals(Ogre::Quaternion::IDENTITY, Ogre::Degree(0.01f)));
}
