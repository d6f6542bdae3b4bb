#pragma once

#include "engine/core/WindowedEngineFixture.h"
#include "engine/scene/SceneObjectTestFixture.h"

#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

#include <memory>
#include <string>

namespace Zorvane3D::Testing {

// Scene objects with entities and the materials they show, on an engine of
// `Base`'s kind.
template <class Base>
class LookTestOf : public Base {
 protected:
  // Registered, in the scene, with an entity of the prefab cube.
  std::shared_ptr<TestSceneObject> withEntity(const std::string& name = "box") {
    auto object = placeTestObject(name, Ogre::Vector3::ZERO);
    object->giveEntity();
    return object;
  }
  void updateGraph() { this->engine->getRootSceneNode()->_update(true, false); }
  // A material of `passes` passes with `units` texture units each.
  static Ogre::MaterialPtr makeMaterial(const std::string& name, int passes = 1, int units = 0) {
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(name, Ogre::RGN_DEFAULT);
    Ogre::Technique* technique = material->getTechnique(0);
    while (technique->getNumPasses() < passes) technique->createPass();
    for (Ogre::Pass* pass : technique->getPasses()) {
      for (int u = 0; u < units; ++u) pass->createTextureUnitState("ZrvGrid.png");
    }
    return material;
  }
  static std::string shown(const ZrvBase3D& object, unsigned sub = 0) {
    const Ogre::MaterialPtr& material = object.getEntity()->getSubEntity(sub)->getMaterial();
    return material ? material->getName() : "null";
  }
  static bool materialExists(const std::string& name) {
    return static_cast<bool>(Ogre::MaterialManager::getSingleton().getByName(name, Ogre::RGN_DEFAULT));
  }
};

// In a window: materials, clones and textures as the engine has them.
class LookGlTest : public LookTestOf<WindowedEngineTest> {
 protected:
  void play() { engine->setRunning(true); }
};

// Headless, with stand-ins for the two placeholder materials a windowed
// engine reads from its media.
class LookTest : public LookTestOf<SceneObjectTest> {
 protected:
  void SetUp() override {
    LookTestOf::SetUp();
    for (const char* builtIn : {"defaultMaterial", "transparentMaterial"}) {
      Ogre::MaterialManager::getSingleton().create(builtIn, Ogre::RGN_DEFAULT);
    }
  }
};

}  // namespace Zorvane3D::Testing
