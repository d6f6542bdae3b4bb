#pragma once

#include "engine/scene/ZrvBase3D.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <functional>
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
  void clear() override {
    if (onClear) onClear();
    ZrvBase3D::clear();
  }

  std::function<void()> onClear;
};

}  // namespace Zorvane3D::Testing
