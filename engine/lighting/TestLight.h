/*
 * Gives tests a light that takes the usual path into a scene, with shadow and debug work reduced
 * to flags and counters. addToScene initialises the light, makes the OGRE light on first use,
 * hands over to the base class, registers the name and then applies the current lighting state. A
 * test sets the public flags to steer the shadow answers and reads the counters to see how often
 * the shadow methods ran.
 */
#pragma once

#include "engine/lighting/ZrvLightBase.h"
#include "engine/lighting/ZrvLightManager.h"

#include <OgreLight.h>
#include <OgreSceneManager.h>

#include <stdexcept>
#include <string>

namespace Zorvane3D::Testing {

// A light kind for tests: an OGRE point light registered under a chosen
// kind, with a debug model that is only counted.
class TestLight : public ZrvLightBase {
 public:
  explicit TestLight(ZrvLightKind lightKind = ZrvLightKind::Point) : kind(lightKind) {}

  void init() override {
    if (name.empty()) name = ZrvLightManager::getNextLightName("testlight");
    initialized = true;
  }
  // A call while the light is already in the scene changes nothing, and without a scene manager it
  // is initialised but not placed. lightManager must be set before a placement.
  void addToScene(Ogre::SceneNode* parent) override {
    if (!initialized) init();
    if (addedToScene || !sceneManager) return;
    if (!light) {
      light = sceneManager->createLight();
      updateLightProperties();
    }
    ZrvLightBase::addToScene(parent);
    if (!name.empty()) registerWithManager();
    updateLightState(lightManager->isLightingActive());
  }
  void clear() override { destroyLight(); }

  void createDebugModel() override { debugModel = true; }
  void removeDebugModel() override { debugModel = false; }
  void updateDebugModel() override {}
  void syncDebugModelToLight() override {}
  void showDebugModel() override {}
  void hideDebugModel() override {}
  void configureShadows() override {}
  void registerByName(const std::string& lightName) override {
    lightManager->registerLightByName(kind, lightName, this);
  }
  void unregisterByName(const std::string& lightName) override {
    lightManager->unregisterLightByName(kind, lightName, this);
  }
  void enableShadowsIfNeeded() override { ++shadowRequests; }
  void reconfigureShadows() override { ++shadowRebuilds; }
  bool hasShadows() const override { return shadowed; }
  // The throw comes before the count, so a failed update leaves shadowUpdates as it was.
  void updateShadows() override {
    if (failShadows) throw std::runtime_error("no cube map");
    ++shadowUpdates;
  }

  bool debugModel = false;
  bool shadowed = false;
  bool failShadows = false;
  int shadowRequests = 0;
  int shadowRebuilds = 0;
  int shadowUpdates = 0;

 private:
  ZrvLightKind kind;
};

}  // namespace Zorvane3D::Testing
