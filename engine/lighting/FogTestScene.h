#pragma once

#include "engine/core/WindowedEngineFixture.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/ZrvFog.h"
#include "engine/lighting/ZrvFogManager.h"

#include <OgreCamera.h>
#include <OgreManualObject.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>

#include <memory>
#include <string>

namespace Zorvane3D::Testing {

inline const Ogre::ColourValue kFogTestRed(1, 0, 0, 1);
inline const Ogre::ColourValue kFogTestGreen(0, 1, 0, 1);
inline const Ogre::ColourValue kFogTestBlue(0, 0, 1, 1);

// The engine's window on black with one upright square straight ahead of
// the start camera, `distance` away, filling the centre of the view. The
// fog manager outlives engines: each test leaves it empty.
class FogSceneTest : public WindowedEngineTest {
 protected:
  void SetUp() override {
    WindowedEngineTest::SetUp();
    if (HasFatalFailure()) return;
    fogs = ZrvFogManager::getInstance();
    fogs->clear();
    engine->getWindow()->getViewport(0)->setBackgroundColour(Ogre::ColourValue::Black);
    engine->getSceneManager()->setAmbientLight(Ogre::ColourValue::Black);
    engine->enableGrid(false);
  }
  void TearDown() override {
    if (fogs) fogs->clear();
    WindowedEngineTest::TearDown();
  }

  // A square of `material` across the view's axis, `distance` ahead; one
  // facing away shows its back face.
  Ogre::ManualObject* squareAhead(const std::string& material, float distance, bool facingAway = false) {
    const Ogre::Camera& camera = *engine->getCamera();
    const Ogre::Vector3 centre = camera.getDerivedPosition() + camera.getDerivedDirection() * distance;
    const Ogre::Vector3 right = camera.getDerivedRight() * distance;
    const Ogre::Vector3 up = camera.getDerivedUp() * distance;
    auto* square = engine->getSceneManager()->createManualObject();
    square->begin(material, Ogre::RenderOperation::OT_TRIANGLE_LIST);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& corner : corners) {
      square->position(centre + right * corner[0] + up * corner[1]);
      square->normal(-camera.getDerivedDirection());
      square->textureCoord((corner[0] + 1) / 2, (1 - corner[1]) / 2);
    }
    if (facingAway) {
      square->quad(3, 2, 1, 0);
    } else {
      square->quad(0, 1, 2, 3);
    }
    square->end();
    engine->getSceneManager()->getRootSceneNode()->attachObject(square);
    return square;
  }

  // A fog in the scene.
  std::shared_ptr<ZrvFog> addFog(const std::string& name, const std::string& colour, bool global, float start = 0,
                                 float end = 5000) {
    auto fog = std::make_shared<ZrvFog>();
    fog->setName(name);
    fog->setFogColor(colour);
    fog->setMinDistance(start);
    fog->setMaxDistance(end);
    fog->setEffectAllMaterials(global ? 1 : 0);
    fog->addToScene();
    return fog;
  }

  // Two frames: the first makes the shaders.
  Ogre::ColourValue centre() {
    renderFrame();
    renderFrame();
    return GlTestWindow::pixelOf(*engine->getWindow(), 960, 540);
  }

  std::string unlitColour(const Ogre::ColourValue& colour) {
    return engine->getMaterialManager()->generateColorMaterial(colour, false, false, false, true);
  }

  ZrvFogManager* fogs = nullptr;
};

}  // namespace Zorvane3D::Testing
