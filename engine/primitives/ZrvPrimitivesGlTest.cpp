// Shapes seen through the engine's camera: their faces towards the camera
// are drawn, so they hide what lies inside them.
#include "engine/core/WindowedEngineFixture.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/primitives/ZrvCubePrimitive.h"
#include "engine/primitives/ZrvCylinderPrimitive.h"
#include "engine/primitives/ZrvSpherePrimitive.h"
#include "testing/GlTestWindow.h"

#include <OgreEntity.h>
#include <OgreManualObject.h>
#include <OgreSubEntity.h>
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

bool distinctColours(const Ogre::ColourValue& a, const Ogre::ColourValue& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.15f;
}

class PrimitivesGlTest : public WindowedEngineTestOf<DefaultWindowEngine> {
 protected:
  void SetUp() override {
    WindowedEngineTestOf::SetUp();
    if (HasFatalFailure()) return;
    engine->getGridNode()->setVisible(false);
    engine->getWindow()->getViewport(0)->setBackgroundColour(Ogre::ColourValue(0, 0, 1));
    engine->getCamNode()->resetOrientation();
    engine->getCamNode()->setPosition(0, 0, 500);
  }
  void TearDown() override {
    for (const auto& object : objects) object->clear();
    objects.clear();
    WindowedEngineTestOf::TearDown();
  }

  template <class Shape>
  Shape& place(std::shared_ptr<Shape> shape) {
    shape->init();
    shape->addToScene(nullptr);
    objects.push_back(shape);
    return *shape;
  }
  Ogre::ColourValue centre() {
    renderFrame();
    Ogre::RenderWindow& target = *engine->getWindow();
    return GlTestWindow::pixelOf(target, target.getWidth() / 2, target.getHeight() / 2);
  }

  std::vector<std::shared_ptr<ZrvBase3D>> objects;
};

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
  EXPECT_FALSE(log.recorder().contains("Error"));
}

TEST_F(PrimitivesGlTest, aRebuildKeepsTheObjectsCloneAndOutline) {
  auto& cube = place(std::make_shared<ZrvCubePrimitive>());
  const std::string red = engine->getMaterialManager()->generateColorMaterial(Ogre::ColourValue::Red, false, true,
                                                                              true, true);
  cube.setTexture(red);
  cube.setScaleU(2);
  engine->getRootSceneNode()->_update(true, false);
  cube.setSelected(true);
  ASSERT_NE(cube.getBoundingBoxObject(), nullptr);
  cube.setWidth(300);
  EXPECT_EQ(cube.getEntity()->getSubEntity(0)->getMaterialName(), red + "_clone_" + cube.getId());
  ASSERT_NE(cube.getBoundingBoxObject(), nullptr);
  EXPECT_FLOAT_EQ(cube.getBoundingBoxObject()->getBoundingBox().getSize().x, 300.0f);
}
