#include "engine/core/Zorvane3DEngine.h"

#include "engine/physics/DynamicsWorld.h"
#include "engine/script/binding/LuaBinding.h"
#include "testing/GlTestWindow.h"
#include "testing/LogRecorder.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <OgreCamera.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>
#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

bool near(const Ogre::ColourValue& a, const Ogre::ColourValue& b) {
  return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
}

}  // namespace

TEST(EngineWindow, setUpPlacesCameraGridAndPhysicsAndTheWindowRenders) {
  ASSERT_NO_THROW(GlTestWindow::requireDisplay());
  TempDir home;
  ScopedEnv homeEnv("HOME", home.path().string());
  ScopedEnv dataEnv("XDG_DATA_HOME", (home / "data").string());
  TestLogManager log;

  auto engine = std::make_unique<Zorvane3DEngine>("Zorvane3D");
  engine->initApp();
  ASSERT_NE(engine->getWindow(), nullptr);

  Ogre::Camera* camera = engine->getCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(engine->getCamNode()->getPosition(), Ogre::Vector3(0, 100, 500));
  EXPECT_FLOAT_EQ(camera->getNearClipDistance(), 15.0f);
  EXPECT_FLOAT_EQ(camera->getFarClipDistance(), 1000000.0f);
  EXPECT_NEAR(camera->getFOVy().valueDegrees(), 60.0f, 1e-4f);
  EXPECT_TRUE(camera->isReflected());
  EXPECT_EQ(engine->getGridNode()->getPosition(), Ogre::Vector3(0, -50, 0));
  const btVector3 gravity = engine->getBulletWorld()->getGravity();
  EXPECT_EQ(Ogre::Vector3(gravity.x(), gravity.y(), gravity.z()), Ogre::Vector3(0, -1000, 0));

  const Ogre::ColourValue background(0.2f, 0.4f, 0.6f);
  engine->getWindow()->getViewport(0)->setBackgroundColour(background);
  engine->getRoot()->renderOneFrame();
  Ogre::RenderWindow& window = *engine->getWindow();
  EXPECT_TRUE(near(GlTestWindow::pixelOf(window, 2, 2), background)) << "the sky above the horizon";
  EXPECT_FALSE(near(GlTestWindow::pixelOf(window, window.getWidth() / 2, window.getHeight() - 3), background))
      << "the grid below the camera";

  engine->onClose();
  {
    auto result = LuaState::run(engine->getLua(), "return engine == nil");
    ASSERT_TRUE(result);
    EXPECT_TRUE(result.values.at(0).as<bool>());
  }
  engine->closeApp();
  engine.reset();
  EXPECT_FALSE(log.recorder().contains("Error in"));
}
