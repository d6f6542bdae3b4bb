// Shapes seen through the engine's camera: their faces towards the camera
// are drawn, so they hide what lies inside them.
#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/primitives/ZrvCubePrimitive.h"
#include "engine/primitives/ZrvCylinderPrimitive.h"
#include "engine/primitives/ZrvSpherePrimitive.h"
#include "testing/GlTestWindow.h"
#include "testing/LogRecorder.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <OgreEntity.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// One engine with its window for the whole suite: set-up is the slow part.
struct ShapesEngineWindow {
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  TestLogManager log;
  std::unique_ptr<Zorvane3DEngine> engine;
};

bool distinctColours(const Ogre::ColourValue& a, const Ogre::ColourValue& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.15f;
}

class PrimitivesGlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    GlTestWindow::requireDisplay();
    window = std::make_unique<ShapesEngineWindow>();
    window->engine = std::make_unique<Zorvane3DEngine>("Zorvane3D");
    window->engine->initApp();
  }
  static void TearDownTestSuite() {
    if (!window) return;
    window->engine->onClose();
    window->engine->closeApp();
    window->engine.reset();
    window.reset();
  }

  void SetUp() override {
    ASSERT_TRUE(window && window->engine && window->engine->getWindow()) << "no engine window";
    engine = window->engine.get();
    engine->getGridNode()->setVisible(false);
    engine->getWindow()->getViewport(0)->setBackgroundColour(Ogre::ColourValue(0, 0, 1));
    engine->getCamNode()->resetOrientation();
    engine->getCamNode()->setPosition(0, 0, 500);
  }
  void TearDown() override {
    for (const auto& object : objects) object->clear();
    objects.clear();
  }

  template <class Shape>
  Shape& place(std::shared_ptr<Shape> shape) {
    shape->init();
    shape->addToScene(nullptr);
    objects.push_back(shape);
    return *shape;
  }
  Ogre::ColourValue centre() {
    engine->getRoot()->renderOneFrame();
    Ogre::RenderWindow& target = *engine->getWindow();
    return GlTestWindow::pixelOf(target, target.getWidth() / 2, target.getHeight() / 2);
  }

  static std::unique_ptr<ShapesEngineWindow> window;
  Zorvane3DEngine* engine = nullptr;
  std::vector<std::shared_ptr<ZrvBase3D>> objects;
};

std::unique_ptr<ShapesEngineWindow> PrimitivesGlTest::window;

}  // namespace

TEST_F(PrimitivesGlTest, shapesOnTheLineOfSightHideARedMarkerInsideThem) {
  // A small self-lit red box at the origin, inside every shape below.
  auto& marker = place(std::make_shared<ZrvCubePrimitive>(10, 10, 10));
  marker.getEntity()->setMaterialName(
      engine->getMaterialManager()->generateColorMaterial(Ogre::ColourValue::Red, false, false, true, false));
  const Ogre::ColourValue background(0, 0, 1);
  const Ogre::ColourValue markerSeen = centre();
  ASSERT_TRUE(distinctColours(markerSeen, background)) << "the marker is drawn";

  struct Case {
    const char* shape;
    std::function<std::shared_ptr<ZrvBase3D>()> make;
  };
  const Case cases[] = {
      {"cube", [] { return std::make_shared<ZrvCubePrimitive>(); }},
      {"sphere", [] { return std::make_shared<ZrvSpherePrimitive>(); }},
      {"cylinder", [] { return std::make_shared<ZrvCylinderPrimitive>(); }},
      {"cube of width -20", [] { return std::make_shared<ZrvCubePrimitive>(-20); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    auto& shape = place(c.make());
    const Ogre::ColourValue seen = centre();
    EXPECT_TRUE(distinctColours(seen, markerSeen)) << "the face towards the camera hides the marker: " << seen.r << ", "
                                                    << seen.g << ", " << seen.b;
    EXPECT_TRUE(distinctColours(seen, background));
    shape.removeFromScene();
  }
  EXPECT_FALSE(window->log.recorder().contains("Error"));
}
