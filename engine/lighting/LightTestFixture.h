#pragma once

#include "engine/core/TimedEngineFixture.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/TestLight.h"
#include "engine/lighting/ZrvLightManager.h"

#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Zorvane3D::Testing {

// Lights on a headless engine with a scene. The light manager outlives
// engines: each test leaves it empty.
class LightTest : public TimedEngineTest {
 protected:
  void SetUp() override {
    TimedEngineTest::SetUp();
    setupScene();
    lights = ZrvLightManager::getInstance();
    lights->clear();
    materials = engine->getMaterialManager();
  }
  void TearDown() override {
    lights->clear();
    TimedEngineTest::TearDown();
  }

  // A test light under `name`, in the scene.
  std::shared_ptr<TestLight> addLight(const std::string& name, ZrvLightKind kind = ZrvLightKind::Point) {
    auto light = std::make_shared<TestLight>(kind);
    light->setName(name);
    light->addToScene(nullptr);
    return light;
  }
  // A lit colour material the engine made (the game's).
  std::string colourMaterial(const Ogre::ColourValue& colour) {
    return materials->generateColorMaterial(colour, false, true, false, true);
  }
  static Ogre::Pass& firstPass(const std::string& material) {
    return *MaterialManager::getFirstPass(Ogre::MaterialManager::getSingleton().getByName(material, Ogre::RGN_DEFAULT));
  }

  ZrvLightManager* lights = nullptr;
  std::shared_ptr<MaterialManager> materials;
};

}  // namespace Zorvane3D::Testing
