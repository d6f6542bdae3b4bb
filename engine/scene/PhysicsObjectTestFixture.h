#pragma once

#include "engine/primitives/PrimitiveTestFixture.h"

#include <OgreFrameListener.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

namespace Zorvane3D::Testing {

// Shapes in a running game on a headless engine, stepped frame by frame.
class PhysicsObjectTest : public PrimitiveTest {
 protected:
  void SetUp() override {
    PrimitiveTest::SetUp();
    play();
    // The first frame measures from the engine's start; after it, frames
    // step exactly their own time.
    frames(1.0 / 60);
  }
  // Registered, in the scene at `at`, with collision switched on.
  template <class Shape>
  std::shared_ptr<Shape> collider(const std::string& name, const Ogre::Vector3& at, bool isStatic = false) {
    auto shape = std::make_shared<Shape>();
    shape->setName(name);
    shape->init();
    shape->addToScene(nullptr);
    shape->setPosition(at);
    shape->setStatic(isStatic ? 1 : 0);
    shape->setCollision(1);
    return shape;
  }
  // Whole frames of 1/60 s through the engine's frame step.
  void frames(double seconds) {
    const int count = static_cast<int>(std::lround(seconds * 60));
    for (int frame = 0; frame < count; ++frame) {
      engine->advance(std::chrono::microseconds(16667));
      Ogre::FrameEvent event{};
      event.timeSinceLastFrame = 1.0f / 60;
      engine->frameRenderingQueued(event);
    }
  }
  int bodiesInWorld() const { return engine->getBulletWorld()->getNumCollisionObjects(); }
  static Ogre::Vector3 of(const btVector3& value) { return {value.x(), value.y(), value.z()}; }
};

}  // namespace Zorvane3D::Testing
