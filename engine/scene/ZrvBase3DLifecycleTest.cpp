/*
 * Follows scene objects from their generated names to the release of their OGRE and Bullet
 * resources, by clear, by destruction without it, and by destruction during engine shutdown. Names
 * are copied out beforehand, because the scene is asked about entities after their objects are
 * gone.
 */
#include "engine/scene/SceneObjectTestFixture.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using LifecycleTest = SceneObjectTest;

}  // namespace

TEST_F(LifecycleTest, objectsOfOneNameGetTheirOwnIdsAndNames) {
  auto first = make("box");
  auto second = make("box");
  EXPECT_NE(first->getId(), second->getId());
  // Compared as numbers, since as text "10" would sort before "9".
  EXPECT_LT(std::stoi(first->getId()), std::stoi(second->getId()));
  EXPECT_EQ(first->getEntityName(), "box_entity_" + first->getId());
  EXPECT_EQ(first->getMeshName(), "box" + first->getId());
  EXPECT_EQ(first->getManualObject()->getName(), "manual_box" + first->getId());
  EXPECT_NE(first->getEntityName(), second->getEntityName());
  EXPECT_NE(first->getMeshName(), second->getMeshName());
  // The entity name keeps the name the object was made with, so a rename does not break lookups in
  // the scene.
  first->setName("crate");
  EXPECT_EQ(first->getName(), "crate");
  EXPECT_EQ(first->getEntityName(), "box_entity_" + first->getId());
}

TEST_F(LifecycleTest, anObjectDestroyedUnclearedTakesItsNodeAndEntityAlong) {
  Ogre::SceneManager* scene = engine->getSceneManager();
  // Declared before the object so that it outlives it, even if the assertion below ends the test
  // early.
  OwnedBody body;
  auto object = make("box");
  object->giveEntity();
  object->setRigidBody(&body.body);
  object->addToScene(nullptr);
  object->setAxisX(1);
  auto child = make("child");
  child->addToScene(object->getNode());
  const std::string entityName = object->getEntity()->getName();
  // The child hangs under the object's node, so it is not in this count and the root loses exactly
  // one node.
  const std::size_t rootChildren = scene->getRootSceneNode()->numChildren();
  ASSERT_TRUE(body.body.isInWorld());

  // With cleared still false, the destructor itself runs releaseSceneResources.
  object.reset();
  EXPECT_FALSE(scene->hasEntity(entityName));
  EXPECT_EQ(scene->getRootSceneNode()->numChildren(), rootChildren - 1);
  EXPECT_FALSE(body.body.isInWorld());
  // Destroying a node lets its children go rather than destroying them, so the child keeps a valid
  // node without a parent.
  EXPECT_EQ(child->getNode()->getParent(), nullptr);
}

TEST_F(LifecycleTest, clearThenDestructionReleasesOnce) {
  Ogre::SceneManager* scene = engine->getSceneManager();
  auto object = make("box");
  object->giveEntity();
  object->addToScene(nullptr);
  const std::string entityName = object->getEntity()->getName();
  object->clear();
  // Returns at the cleared flag, as does the destructor's release step after the reset below.
  object->clear();
  EXPECT_FALSE(scene->hasEntity(entityName));
  EXPECT_EQ(object->getManualObject(), nullptr);
  object.reset();
}

TEST_F(LifecycleTest, whileTheEngineShutsDownOgreKeepsTheSceneToItself) {
  Ogre::SceneManager* scene = engine->getSceneManager();
  auto object = make("box");
  object->giveEntity();
  const std::string entityName = object->getEntity()->getName();
  // From here the destructor leaves the scene alone, so the entity outlives its object.
  engine->onClose();
  object.reset();
  EXPECT_TRUE(scene->hasEntity(entityName));
}
