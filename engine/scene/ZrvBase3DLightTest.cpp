/*
 * Checks how a light mask gets onto entities, once straight from an object and once by way of a
 * material. Objects come from a helper that initialises them, adds them to the scene and gives
 * them an entity, in that order. The light manager is shared by the whole process, so teardown
 * empties it; a light left behind would shift the mask bits that the next test counts on.
 */
#include "engine/scene/ZrvBase3D.h"

#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/TestLight.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/scene/SceneObjectTestFixture.h"

#include <OgreEntity.h>
#include <OgreMaterial.h>
#include <OgrePass.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class ObjectLightTest : public SceneObjectTest {
 protected:
  void TearDown() override {
    ZrvLightManager::getInstance()->clear();
    SceneObjectTest::TearDown();
  }
  std::shared_ptr<TestSceneObject> withEntity(const std::string& name) {
    auto object = make(name);
    object->init();
    object->addToScene(nullptr);
    object->giveEntity();
    return object;
  }
};

}  // namespace

TEST_F(ObjectLightTest, entityLightMasksReachEveryDescendant) {
  auto parent = withEntity("parent");
  auto child = make("child");
  child->init();
  auto grandchild = make("grandchild");
  grandchild->init();
  grandchild->giveEntity();
  parent->addChild(child);
  child->addChild(grandchild);
  parent->setEntityLightMask(6);
  EXPECT_EQ(parent->getEntity()->getLightMask(), 6u);
  EXPECT_EQ(grandchild->getEntity()->getLightMask(), 6u) << "through a child without an entity";
}

TEST_F(ObjectLightTest, aPickedMaterialsMaskGoesOnTheEntityWithItsLightingOn) {
  auto materials = engine->getMaterialManager();
  auto lamp = std::make_shared<TestLight>();
  lamp->setName("Lamp");
  lamp->addToScene(nullptr);
  Ogre::Pass* pass = MaterialManager::getFirstPass(materials->resetOrCreateMaterial("picked"));
  pass->setLightingEnabled(false);
  materials->setLightPicker("picked", "Lamp");
  auto object = withEntity("box");
  object->applyMaterialLightMask("picked");
  // Lamp is the first and only light, so it holds the lowest bit and the mask is 1.
  EXPECT_EQ(object->getEntity()->getLightMask(), 1u);
  EXPECT_TRUE(pass->getLightingEnabled());

  // This material has no picker and no light is set to affect all materials, so its lighting stays
  // off and the entity's mask falls from 1 back to 0.
  MaterialManager::getFirstPass(materials->resetOrCreateMaterial("plain"))->setLightingEnabled(false);
  object->applyMaterialLightMask("plain");
  EXPECT_EQ(object->getEntity()->getLightMask(), 0u);
  EXPECT_FALSE(MaterialManager::getFirstPass(materials->getMaterialSafe("plain"))->getLightingEnabled())
      << "no light may reach it";
}
