/*
 * Builds small scenes of boxes and point lights in the shared engine window and reads the colour
 * shown at a world position. A test adds boxes and lights, places the camera with look(), then
 * calls probe(), which renders before it hands over to pixelAt(); pixelAt() alone samples the last
 * frame. Since the engine outlives each test, TearDown() has to undo what the test changed.
 */
#include "engine/lighting/PointLightTestScene.h"

#include "engine/lighting/LitBox.h"
#include "testing/GlTestWindow.h"

#include <OgreCamera.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>

#include <cmath>

namespace Zorvane3D::Testing {

void PointLightSceneTest::TearDown() {
  // Tests may still hold pointers handed out by box(), so emptying the list alone wouldn't be sure
  // to take the boxes out of the scene.
  for (const auto& object : boxes) object->clear();
  boxes.clear();
  ZrvLightManager::getInstance()->clear();
  // look() depends on this setting, so a test that switched the flip off must not pass that on to
  // the next one.
  engine->setEnableZAxisFlip(1);
  SuiteEngineTest::TearDown();
}

std::shared_ptr<ZrvCube> PointLightSceneTest::box(const Ogre::Vector3& centre, const Ogre::Vector3& size,
                                                  const Ogre::ColourValue& colour) {
  boxes.push_back(makeLitBox(*engine->getMaterialManager(), centre, size, colour));
  return boxes.back();
}

std::shared_ptr<ZrvPointLight> PointLightSceneTest::pointLight(const std::string& name, const Ogre::Vector3& position,
                                                               int castShadows) {
  auto light = std::make_shared<ZrvPointLight>();
  light->setName(name);
  light->setX(position.x);
  light->setY(position.y);
  light->setZ(position.z);
  light->setEffectAllMaterials(1);
  light->setCastShadows(castShadows);
  light->setGizmoEnabled(0);
  light->init();
  light->addToScene(nullptr);
  return light;
}

void PointLightSceneTest::look(const Ogre::Vector3& position, const Ogre::Vector3& direction) {
  // The flipped camera shows the world mirrored in z = 0: it stands at the
  // mirror image of where it looks from, as the engine's setCamera places it.
  const Ogre::Vector3 mirror(1, 1, engine->getEnableZAxisFlip() ? -1 : 1);
  // With the flip on, a position of (0, 100, -300) puts the camera node at (0, 100, 300), and the
  // direction's z changes sign in the same way.
  engine->getCamNode()->setPosition(position * mirror);
  // An unrotated camera looks along negative z, so the turn is measured from there.
  engine->getCamNode()->setOrientation(
      Ogre::Vector3::NEGATIVE_UNIT_Z.getRotationTo((direction * mirror).normalisedCopy()));
}

void PointLightSceneTest::renderFrames(int count) {
  for (int i = 0; i < count; ++i) engine->getRoot()->renderOneFrame();
}

Ogre::ColourValue PointLightSceneTest::probe(const Ogre::Vector3& world) {
  renderFrames();
  return pixelAt(world);
}

Ogre::ColourValue PointLightSceneTest::pixelAt(const Ogre::Vector3& world) {
  const Ogre::Camera& camera = *engine->getCamera();
  // Multiplying a Matrix4 by a Vector3 in OGRE also divides by w, so the result already runs from
  // -1 to 1 across the view.
  const Ogre::Vector3 clip = camera.getProjectionMatrix() * (camera.getViewMatrix() * world);
  Ogre::RenderWindow& window = *engine->getWindow();
  // A point outside the view has no pixel to read, so the test fails here and gets a zero colour
  // back.
  if (std::fabs(clip.x) > 1 || std::fabs(clip.y) > 1 || std::fabs(clip.z) > 1) {
    ADD_FAILURE() << world << " is not in view";
    return Ogre::ColourValue::ZERO;
  }
  const auto x = static_cast<unsigned>(std::lround((clip.x * 0.5f + 0.5f) * (window.getWidth() - 1)));
  // Rows count from the top: y of 1 gives row 0 and y of -1 gives the last row. Scaling by height
  // - 1 keeps the index inside the window.
  const auto y = static_cast<unsigned>(std::lround((0.5f - clip.y * 0.5f) * (window.getHeight() - 1)));
  return GlTestWindow::pixelOf(window, x, y);
}

}  // namespace Zorvane3D::Testing
