#pragma once

#include "engine/core/TimedEngineFixture.h"
#include "engine/scene/TestSceneObject.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Zorvane3D::Testing {

// A static box body that a test owns and hands to an object.
struct OwnedBody {
  btBoxShape shape{btVector3(1, 1, 1)};
  btRigidBody body{0.0f, nullptr, &shape};

  Ogre::Vector3 origin() const {
    const btVector3& at = body.getWorldTransform().getOrigin();
    return {at.x(), at.y(), at.z()};
  }
};

// Scene objects on a headless engine with a scene and a physics world.
class SceneObjectTest : public TimedEngineTest {
 protected:
  void SetUp() override {
    TimedEngineTest::SetUp();
    setupScene();
  }
  std::shared_ptr<TestSceneObject> make(const std::string& name = "box") {
    return std::make_shared<TestSceneObject>(name);
  }
  // Registered and under the scene root.
  std::shared_ptr<TestSceneObject> place(const std::string& name, const Ogre::Vector3& position) {
    return placeTestObject(name, position);
  }
  // World transforms as OGRE's own scene-graph update derives them.
  void updateGraph() { engine->getRootSceneNode()->_update(true, false); }
};

// Whether two quaternions turn alike (q and -q do).
inline bool sameTurn(const Ogre::Quaternion& a, const Ogre::Quaternion& b) { return std::abs(a.Dot(b)) > 0.99999f; }

inline void expectNear(const Ogre::Vector3& actual, const Ogre::Vector3& expected, float tolerance,
                       const std::string& context = {}) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << context;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << context;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << context;
}

}  // namespace Zorvane3D::Testing
