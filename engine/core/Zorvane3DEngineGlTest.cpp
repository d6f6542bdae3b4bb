/*
 * Builds the whole engine in a real window and checks in one long test what set-up leaves behind:
 * camera, grid, gravity, a rendered frame, the script's view of the camera, and shutdown. The
 * steps share one engine and depend on their order, since the frame must be rendered before its
 * pixels are read and the Lua state must still exist when the script globals are checked. The log
 * recorder stays alive past the engine, so errors from any stage, destruction included, reach the
 * last check.
 */
#include "engine/core/Zorvane3DEngine.h"

#include "engine/physics/DynamicsWorld.h"
#include "engine/script/binding/LuaBinding.h"
#include "testing/GlTestWindow.h"
#include "testing/LogRecorder.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <OgreCamera.h>
#include <OgreRay.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>
#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Compares red, green and blue only; alpha is ignored. The tolerance of 0.02 is about five steps
// of an 8-bit channel, which absorbs the rounding of a pixel read back from the window.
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

  // Created after the environment overrides, so that whatever the engine reads from these
  // variables points into the temporary folder.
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

  {
    // The script call takes window pixels and a distance, while the camera ray below takes
    // fractions of the viewport; half the width and height matches 0.5, 0.5.
    const std::string centre = "math.unproject(" + std::to_string(window.getWidth() / 2) + ", " +
                               std::to_string(window.getHeight() / 2) + ", 100)";
    auto point = LuaState::run(engine->getLua(), "local p = " + centre + " return p.x, p.y, p.z");
    ASSERT_TRUE(point) << point.error;
    const Ogre::Vector3 p(point.values[0].as<float>(), point.values[1].as<float>(), point.values[2].as<float>());
    const Ogre::Ray ray = camera->getCameraToViewportRay(0.5f, 0.5f);
    EXPECT_NEAR(p.distance(ray.getOrigin()), 100.0f, 1e-2f);
    EXPECT_NEAR(p.distance(ray.getPoint(100.0f)), 0.0f, 1e-2f) << "on the camera's ray through the centre";
  }

  engine->onClose();
  {
    auto result = LuaState::run(engine->getLua(), "return engine == nil");
    ASSERT_TRUE(result);
    EXPECT_TRUE(result.values.at(0).as<bool>());
  }
  engine->closeApp();
  // Destroyed here rather than at the end of the scope, so that errors logged by the destructor
  // come before the check.
  engine.reset();
  EXPECT_FALSE(log.recorder().contains("Error in"));
}
