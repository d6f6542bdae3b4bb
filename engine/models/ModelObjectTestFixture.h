#pragma once

#include "engine/models/ModelTestFixture.h"
#include "engine/models/ZrvModel.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// Model objects on the headless engine, played frame by frame.
class ModelObjectTest : public ModelTest {
 protected:
  void TearDown() override {
    for (const auto& object : objects) object->clear();
    objects.clear();
    ModelTest::TearDown();
  }
  // Named, registered and in the scene, showing `file` when one is given.
  template <class T = ZrvModel>
  std::shared_ptr<T> model(const std::string& file, const std::string& name = "hero") {
    auto object = std::make_shared<T>();
    object->setName(name);
    object->init();
    object->addToScene(nullptr);
    objects.push_back(object);
    if (!file.empty()) object->setFileName(file);
    return object;
  }
  // Whole frames of 1/60 s through the engine's frame step and frame end.
  void seconds(double length) {
    for (long frame = std::lround(length * 60); frame > 0; --frame) engine->wholeFrame();
  }
  static float timeOf(const ZrvModel& object) {
    const Ogre::AnimationState* state = object.getCurrentAnimationState();
    return state ? state->getTimePosition() : -1.0f;
  }

  std::vector<std::shared_ptr<ZrvModel>> objects;
};

}  // namespace Zorvane3D::Testing
