// The rebuild of every shape: names, rules of the setters, what the new
// entity keeps, and what a failed or late build leaves behind.
#include "engine/primitives/ZrvPrimitive3DBase.h"

#include "engine/lighting/MaterialManager.h"
#include "engine/primitives/PrimitiveTestFixture.h"
#include "engine/primitives/ZrvConePrimitive.h"
#include "engine/primitives/ZrvCubePrimitive.h"
#include "engine/primitives/ZrvKnotPrimitive.h"
#include "engine/primitives/ZrvPlanePrimitive.h"
#include "engine/primitives/ZrvSpherePrimitive.h"
#include "engine/primitives/ZrvTorusPrimitive.h"

#include <OgreEntity.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreRay.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Adds counts of what the scene and the mesh manager hold, so that a test can compare them before
// and after a build and notice leftovers.
class Primitive3DBaseTest : public PrimitiveTest {
 protected:
  std::size_t entityCount() { return engine->getSceneManager()->getMovableObjects("Entity").size(); }
  bool meshExists(const std::string& name) {
    // Looks in the resource group that convertToMesh creates its meshes in; a missing mesh comes
    // back as a null pointer.
    return static_cast<bool>(Ogre::MeshManager::getSingleton().getByName(name, Ogre::RGN_DEFAULT));
  }
};

// A shape with one setter that keeps its segment count and one that sets a
// size to what it is.
struct RebuildCase {
  std::string shape;
  std::function<std::shared_ptr<ZrvPrimitive3DBase>()> make;
  // Must pass the count the fresh shape already has, so that changeCount returns false and no
  // build starts.
  std::function<void(ZrvPrimitive3DBase&)> sameCount;
  // Passes the size the fresh shape already has; sizes are rebuilt without a comparison, so this
  // still makes a new entity.
  std::function<void(ZrvPrimitive3DBase&)> sameSize;
  Bullet::ColliderType collider;
};

// Wraps a call on a concrete shape so that it accepts the base type. The cast is unchecked: the
// object must really be a Shape, which holds as long as a table row uses one class throughout.
// Shape is named at each use because it cannot be deduced from a lambda.
template <class Shape>
std::function<void(ZrvPrimitive3DBase&)> on(std::function<void(Shape&)> call) {
  return [call](ZrvPrimitive3DBase& object) { call(static_cast<Shape&>(object)); };
}

// The setter values repeat the constructors' defaults, for example 16 segments around a cylinder
// or a sphere radius of 50. When a default changes, its row must change too, or the equal-count
// case starts to rebuild.
std::vector<RebuildCase> everyShape() {
  return {
      {"cube", [] { return std::make_shared<ZrvCubePrimitive>(); },
       on<ZrvCubePrimitive>([](auto& s) { s.setSegmentsD(1); }), on<ZrvCubePrimitive>([](auto& s) { s.setWidth(100); }),
       Bullet::CT_BOX},
      {"cylinder", [] { return std::make_shared<ZrvCylinderPrimitive>(); },
       on<ZrvCylinderPrimitive>([](auto& s) { s.setSegmentsW(16); }),
       on<ZrvCylinderPrimitive>([](auto& s) { s.setHeight(100); }), Bullet::CT_CYLINDER},
      {"cone", [] { return std::make_shared<ZrvConePrimitive>(); },
       on<ZrvConePrimitive>([](auto& s) { s.setSegmentsH(1); }),
       on<ZrvConePrimitive>([](auto& s) { s.setRadius(50); }), Bullet::CT_HULL},
      {"sphere", [] { return std::make_shared<ZrvSpherePrimitive>(); },
       on<ZrvSpherePrimitive>([](auto& s) { s.setSegmentsH(12); }),
       on<ZrvSpherePrimitive>([](auto& s) { s.setRadius(50); }), Bullet::CT_SPHERE},
      {"plane", [] { return std::make_shared<ZrvPlanePrimitive>(); },
       on<ZrvPlanePrimitive>([](auto& s) { s.setSegmentsW(1); }),
       on<ZrvPlanePrimitive>([](auto& s) { s.setHeight(100); }), Bullet::CT_BOX},
      {"torus", [] { return std::make_shared<ZrvTorusPrimitive>(); },
       on<ZrvTorusPrimitive>([](auto& s) { s.setSegmentsR(32); }),
       on<ZrvTorusPrimitive>([](auto& s) { s.setTubeRadius(50); }), Bullet::CT_TRIMESH},
      {"knot", [] { return std::make_shared<ZrvKnotPrimitive>(); },
       on<ZrvKnotPrimitive>([](auto& s) { s.setQWindings(3); }),
       on<ZrvKnotPrimitive>([](auto& s) { s.setRadius(100); }), Bullet::CT_TRIMESH},
  };
}

}  // namespace

TEST_F(Primitive3DBaseTest, everyShapeIsAMeshWithItsColliderKind) {
  for (const RebuildCase& c : everyShape()) {
    const auto shape = c.make();
    EXPECT_TRUE(shape->isMesh()) << c.shape;
    EXPECT_EQ(shape->getColliderType(), c.collider) << c.shape;
  }
}

TEST_F(Primitive3DBaseTest, meshAndEntityAreNamedAfterTheTypeWordAndId) {
  // In the order of everyShape. The second \"cylinder\" belongs to the cone, which shares the
  // cylinder's type word.
  const std::string words[] = {"cube", "cylinder", "cylinder", "sphere", "plane", "torus", "knot"};
  std::size_t index = 0;
  for (const RebuildCase& c : everyShape()) {
    const auto shape = c.make();
    const std::string& word = words[index++];
    EXPECT_EQ(shape->getName(), word);
    // A cube with id 7 has the mesh \"cube7\", the entity \"cube_entity_7\" and the ManualObject
    // \"manual_cube7\".
    EXPECT_EQ(shape->getMeshName(), word + shape->getId());
    EXPECT_EQ(shape->getEntityName(), word + "_entity_" + shape->getId());
    EXPECT_EQ(shape->getManualObject()->getName(), "manual_" + word + shape->getId());
    EXPECT_EQ(shape->getEntity()->getName(), shape->getEntityName());
    EXPECT_EQ(shape->getEntity()->getMesh()->getName(), shape->getMeshName());
    EXPECT_EQ(shape->getEntity()->getSubEntity(0)->getMaterialName(), "defaultMaterial");
    EXPECT_EQ(shape->getEntity()->getParentSceneNode(), shape->getNode());
  }
}

TEST_F(Primitive3DBaseTest, anEqualSegmentCountKeepsTheEntityAndAnEqualSizeMakesANewOneUnderTheSameNames) {
  for (const RebuildCase& c : everyShape()) {
    SCOPED_TRACE(c.shape);
    const auto shape = c.make();
    const std::size_t meshes = meshCount();
    // The entity itself is marked because its address proves nothing: a new entity may be
    // allocated where the old one was.
    mark(*shape->getEntity());
    c.sameCount(*shape);
    EXPECT_TRUE(isMarked(*shape->getEntity())) << "nothing rebuilt";

    c.sameSize(*shape);
    ASSERT_NE(shape->getEntity(), nullptr);
    EXPECT_FALSE(isMarked(*shape->getEntity())) << "a new entity";
    EXPECT_EQ(shape->getEntity()->getName(), shape->getEntityName());
    EXPECT_EQ(shape->getEntity()->getMesh()->getName(), shape->getMeshName());
    EXPECT_EQ(shape->getEntity()->getParentSceneNode(), shape->getNode());
    // The new mesh takes the old one's name, so the count stays level only if the old mesh was
    // released first.
    EXPECT_EQ(meshCount(), meshes) << "the old mesh is gone";
  }
}

TEST_F(Primitive3DBaseTest, aCountOutsideTheRangeThatClampsToTheStoredOneStillRebuilds) {
  const auto cube = std::make_shared<ZrvCubePrimitive>();
  mark(*cube->getEntity());
  // 0 differs from the stored 1, so changeCount clamps it back to 1 and still asks for a rebuild.
  cube->setSegmentsW(0);
  EXPECT_EQ(cube->getSegmentsW(), 1);
  EXPECT_FALSE(isMarked(*cube->getEntity()));
}

// Gives a child cube a value for each thing a rebuild could lose, then triggers one rebuild and
// reads the values from the new entity and the unchanged node.
TEST_F(Primitive3DBaseTest, aRebuildKeepsTheNodeTransformMaskAndTheObjectsLook) {
  Ogre::MaterialManager::getSingleton().create("Bricks", Ogre::RGN_DEFAULT);
  const auto parent = std::make_shared<ZrvCubePrimitive>();
  parent->init();
  parent->addToScene(nullptr);
  const auto cube = std::make_shared<ZrvCubePrimitive>();
  cube->init();
  cube->addToScene(parent->getNode());
  cube->setPosition({10, 20, 30});
  cube->setRotationY(45);
  cube->setScale({2, 3, 4});
  cube->setTexture("Bricks");
  cube->setVisibility(0);
  cube->setCastShadowsEnable(0);
  // A precondition: the flags have this value before the rebuild, so the same check afterwards
  // shows that they were carried over.
  ASSERT_EQ(cube->getEntity()->getQueryFlags(), 3u);

  cube->setWidth(60);

  // Taken only after setWidth, because the rebuild destroys the previous entity and would leave an
  // earlier reference dangling.
  Ogre::Entity& after = *cube->getEntity();
  EXPECT_EQ(cube->getNode()->getParent(), parent->getNode());
  EXPECT_EQ(cube->getNode()->getPosition(), Ogre::Vector3(10, 20, 30));
  EXPECT_FLOAT_EQ(cube->getRotationY(), 45);
  EXPECT_EQ(cube->getNode()->getScale(), Ogre::Vector3(2, 3, 4));
  EXPECT_EQ(after.getSubEntity(0)->getMaterialName(), "Bricks");
  EXPECT_FALSE(after.getVisible());
  EXPECT_FALSE(after.getCastShadows());
  EXPECT_EQ(after.getVisibilityFlags() & 0x40000000u, 0u) << "no point-light shadow caster";
  EXPECT_EQ(after.getQueryFlags(), 3u) << "a child object's picking kind";
  EXPECT_EQ(after.getRenderQueueGroup(), Ogre::RENDER_QUEUE_MAIN);
  // Conversion first opens the new entity to all lights, so the material's own mask has to be put
  // back by its later steps.
  EXPECT_EQ(after.getLightMask(), engine->getMaterialManager()->getMaterialLightMask("Bricks"));
  EXPECT_EQ(cube->getEntity()->getMesh()->getBounds().getSize().x, 60.0f);
}

TEST_F(Primitive3DBaseTest, aRebuiltEntityHangsOnThePivotNode) {
  const auto sphere = std::make_shared<ZrvSpherePrimitive>();
  sphere->setAxisX(25);
  // Moving the axis gives the shape a visual node separate from its main node; without that, the
  // check below could not tell which of the two the entity was attached to.
  ASSERT_NE(sphere->getVisualNode(), sphere->getNode());
  sphere->setRadius(10);
  EXPECT_EQ(sphere->getEntity()->getParentSceneNode(), sphere->getVisualNode());
  sphere->clear();
}

TEST_F(Primitive3DBaseTest, scaleSettersScaleTheNodeAndBuildNothing) {
  const auto cylinder = std::make_shared<ZrvCylinderPrimitive>();
  mark(*cylinder->getEntity());
  cylinder->setScaleX(0);
  cylinder->setScaleZ(3);
  // A scale of 0 is raised to 0.001. The scale lives on the node, so the height stays 100 and the
  // marked entity survives.
  EXPECT_EQ(cylinder->getNode()->getScale(), Ogre::Vector3(0.001f, 1, 3));
  EXPECT_EQ(cylinder->getScaleX(), 0.001f);
  EXPECT_TRUE(isMarked(*cylinder->getEntity()));
  EXPECT_EQ(cylinder->getHeight(), 100.0f);
}

TEST_F(Primitive3DBaseTest, exactRayTestsSeeTheRebuiltGeometryNotTheCachedOne) {
  const auto cube = std::make_shared<ZrvCubePrimitive>();
  cube->init();
  cube->addToScene(nullptr);
  cube->setXmlId(7);
  // Uses the id given to the cube above, so that the cube qualifies for the mesh cache and stale
  // cached triangles could show up in the second ray test.
  engine->markMeshCacheEligibleXmlId(7);
  engine->getRootSceneNode()->_update(true, false);
  // At x = 40 the ray meets the default cube, which spans -50 to 50, and misses it at width 20,
  // where it spans -10 to 10.
  const Ogre::Ray ray({40, 0, 500}, Ogre::Vector3::NEGATIVE_UNIT_Z);
  ASSERT_TRUE(engine->checkEntityRayIntersection(cube->getEntity(), ray, false));

  cube->setWidth(20);
  // Brings the nodes' derived transforms and bounds up to date before the ray is tested again.
  engine->getRootSceneNode()->_update(true, false);
  EXPECT_FALSE(engine->checkEntityRayIntersection(cube->getEntity(), ray, false));
}

TEST_F(Primitive3DBaseTest, afterClearSettersStoreButBuildNothing) {
  for (const RebuildCase& c : everyShape()) {
    SCOPED_TRACE(c.shape);
    const auto shape = c.make();
    const std::size_t meshes = meshCount();
    shape->clear();
    // The shape's own mesh was part of the count, so clear must lower it by exactly one.
    ASSERT_EQ(meshCount(), meshes - 1);
    // A size setter is used because it always attempts a build; beginMesh then returns false for a
    // cleared shape.
    c.sameSize(*shape);
    EXPECT_EQ(shape->getEntity(), nullptr);
    EXPECT_FALSE(meshExists(shape->getMeshName()));
  }
}

// Occupies one of the names the next cube will need, so that its constructor throws halfway
// through convertToMesh. With the mesh name taken, the conversion itself fails; with the entity
// name taken, the mesh already exists and has to be released as well.
TEST_F(Primitive3DBaseTest, aFailedFirstBuildReleasesItsNodeMeshAndEntity) {
  struct Case {
    const char* taken;
    bool meshName;
  };
  for (const Case& c : {Case{"mesh name", true}, Case{"entity name", false}}) {
    SCOPED_TRACE(c.taken);
    Ogre::SceneManager& scene = *engine->getSceneManager();
    // Ids are handed out in turn: the next cube takes the one after this.
    const int nextId = std::stoi(std::make_shared<ZrvCubePrimitive>()->getId()) + 1;
    const std::string nextMesh = "cube" + std::to_string(nextId);
    const std::string nextEntity = "cube_entity_" + std::to_string(nextId);
    if (c.meshName) {
      Ogre::MeshManager::getSingleton().createManual(nextMesh, Ogre::RGN_DEFAULT);
    } else {
      scene.createEntity(nextEntity, Ogre::SceneManager::PT_CUBE);
    }
    // Counted after the blocking object is made, so the totals include it and must be the same
    // again after the failure.
    const std::size_t meshes = meshCount();
    const std::size_t entities = entityCount();
    const std::size_t nodes = sceneNodeCount(scene);

    // A constructor that throws gets no destructor call for its own class; only the bases already
    // constructed are destroyed, so the cleanup has to come from them.
    EXPECT_THROW(std::make_shared<ZrvCubePrimitive>(), Ogre::Exception);

    EXPECT_EQ(meshCount(), meshes);
    EXPECT_EQ(entityCount(), entities);
    EXPECT_EQ(sceneNodeCount(scene), nodes);
    if (c.meshName) {
      // Frees the name again, so that the blocker does not outlive its case.
      Ogre::MeshManager::getSingleton().remove(nextMesh, Ogre::RGN_DEFAULT);
    } else {
      // Checked only here, because in the other case the blocker itself carries this mesh name.
      EXPECT_FALSE(meshExists(nextMesh));
      scene.destroyEntity(nextEntity);
    }
  }
}

TEST_F(Primitive3DBaseTest, aThousandRebuildsLeaveOneMeshAndClearLeavesNone) {
  const std::size_t meshes = meshCount();
  const std::size_t entities = entityCount();
  const std::size_t nodes = sceneNodeCount(*engine->getSceneManager());
  const auto sphere = std::make_shared<ZrvSpherePrimitive>();
  // The first call sets 50, the radius the sphere already has. It rebuilds as well, so the loop
  // makes a thousand builds.
  for (int i = 0; i < 1000; ++i) sphere->setRadius(i % 2 ? 40.0f : 50.0f);
  EXPECT_EQ(meshCount(), meshes + 1);
  EXPECT_EQ(entityCount(), entities + 1);
  sphere->clear();
  EXPECT_EQ(meshCount(), meshes);
  EXPECT_EQ(entityCount(), entities);
  EXPECT_EQ(sceneNodeCount(*engine->getSceneManager()), nodes);
}

// Uses the engine fixture directly, in place of PrimitiveTest, to get an engine without a scene
// manager.
class PrimitiveWithoutSceneTest : public TimedEngineTest {};

TEST_F(PrimitiveWithoutSceneTest, constructingAShapeWithoutASceneFailsWithAClearError) {
  const std::function<void()> makers[] = {
      [] { std::make_shared<ZrvCubePrimitive>(); },     [] { std::make_shared<ZrvCylinderPrimitive>(); },
      [] { std::make_shared<ZrvConePrimitive>(); },     [] { std::make_shared<ZrvSpherePrimitive>(); },
      [] { std::make_shared<ZrvPlanePrimitive>(); },    [] { std::make_shared<ZrvTorusPrimitive>(); },
      [] { std::make_shared<ZrvKnotPrimitive>(); },
  };
  for (const auto& make : makers) {
    try {
      make();
      // Reached only when the constructor returned normally. An exception of another type is not
      // caught below and fails the test by itself.
      ADD_FAILURE() << "a shape was made without a scene";
    } catch (const std::runtime_error& error) {
      // Only the end of the message is compared, since the part before it contains the shape's
      // name.
      EXPECT_NE(std::string(error.what()).find("the engine has no scene"), std::string::npos) << error.what();
    }
  }
}
