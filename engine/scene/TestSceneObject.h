#pragma once

#include "engine/scene/ZrvBase3D.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <functional>
#include <memory>
#include <string>

namespace Zorvane3D::Testing {

// A scene object with nothing of its own: a level, and a hook that runs
// before the base clear.
class TestSceneObject : public ZrvBase3D {
 public:
  explicit TestSceneObject(std::string name, std::string objectLevel = {}) : ZrvBase3D(std::move(name)) {
    setLevel(std::move(objectLevel));
  }
  // An entity of the named mesh, or of the prefab cube, on the object's
  // node (needs software buffers).
  void giveEntity(const std::string& meshName = {}) {
    entity = meshName.empty() ? sceneManager->createEntity(Ogre::SceneManager::PT_CUBE)
                              : sceneManager->createEntity(meshName);
    node->attachObject(entity);
  }
  // Makes `shown` the object's own mesh, with an entity of it on the node.
  void giveMesh(const Ogre::MeshPtr& shown) {
    mesh = shown;
    entity = sceneManager->createEntity(entityName, shown);
    node->attachObject(entity);
  }
  void clear() override {
    if (onClear) onClear();
    ZrvBase3D::clear();
  }

  std::function<void()> onClear;
};

// Registered and under the scene root.
inline std::shared_ptr<TestSceneObject> placeTestObject(const std::string& name, const Ogre::Vector3& position) {
  auto object = std::make_shared<TestSceneObject>(name);
  object->init();
  object->addToScene(nullptr);
  object->setPosition(position);
  return object;
}

}  // namespace Zorvane3D::Testing
