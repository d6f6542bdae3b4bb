/*
 * Sets up a small rendered scene in the shared engine window and lets tests read back what a
 * shader draws. A test makes a shader with shader(), lets the scene use it, and compares the
 * colour from probe() with near(). The log and resource helpers tell whether a failure was
 * reported and which programs or materials exist. The document fixture builds on the same scene
 * but loads a whole game into the source store, which playGame() then starts. Both fixtures undo
 * their set-up in TearDown(), since engine and store outlive a single test.
 */
#pragma once

#include "engine/core/SuiteEngineWindow.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/shaders/ZrvShader.h"
#include "engine/shaders/ZrvShaderManager.h"

#include <OgreEntity.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreTechnique.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// A white plane filling the middle of the shared engine window, and user
// shaders made in code; each test leaves the shader manager empty.
class ShaderSceneTest : public SuiteEngineTest {
 protected:
  static constexpr const char* kWhite = "ShaderTestWhite";

  void SetUp() override {
    SuiteEngineTest::SetUp();
    // A fatal failure in the base only returns from the base's SetUp(), so it has to be checked
    // before the engine is used.
    if (HasFatalFailure()) return;
    // Saved before it is overwritten, so that TearDown() can give the shared engine its setting
    // back.
    flipBefore = engine->getEnableZAxisFlip();
    engine->setEnableZAxisFlip(0);
    engine->getCamNode()->setPosition(0, 0, 500);
    engine->getCamNode()->resetOrientation();
    Ogre::MaterialPtr white = engine->getMaterialManager()->resetOrCreateMaterial(kWhite);
    // Unlit, so the plane's colour does not depend on the lights in the scene.
    white->getTechnique(0)->getPass(0)->setLightingEnabled(false);
    plane = scene().createEntity(Ogre::SceneManager::PT_PLANE);
    plane->setMaterialName(kWhite);
    planeNode = scene().getRootSceneNode()->createChildSceneNode();
    planeNode->attachObject(plane);
  }
  void TearDown() override {
    // The manager is emptied while the shaders owned by this fixture still exist; they are
    // destroyed next.
    ZrvShaderManager::getInstance()->clear();
    shaders.clear();
    // TearDown() also runs after a SetUp() that stopped early, when node and plane are still null.
    if (planeNode) {
      // The plane is detached before its node goes and is destroyed on its own afterwards.
      planeNode->detachAllObjects();
      scene().destroySceneNode(planeNode);
    }
    if (plane) scene().destroyEntity(plane);
    MaterialManager::releaseMaterialResource(kWhite);
    engine->setEnableZAxisFlip(flipBefore ? 1 : 0);
  }

  Ogre::SceneManager& scene() { return *engine->getSceneManager(); }
  // A material shader of that name whose pixel stage is `body`, with
  // `params` as (name, type, value); built unless `init` is false.
  ZrvShader& shader(const std::string& name, const std::vector<std::string>& body,
                    const std::vector<std::array<std::string, 3>>& params = {}, bool init = true) {
    // Held by pointer, so the returned reference stays valid when the vector grows, until
    // TearDown() clears it.
    shaders.push_back(std::make_unique<ZrvShader>());
    ZrvShader& made = *shaders.back();
    made.setName(name);
    for (const auto& [paramName, type, value] : params) made.addParam(paramName, type, value);
    made.beginPixel();
    for (const std::string& line : body) made.addStatement(line);
    // init() comes after the parameters and statements; pass false to change the shader further
    // before building it.
    if (init) made.init();
    return made;
  }
  // The centre pixel after two frames.
  Ogre::ColourValue probe() {
    engine->getRoot()->renderOneFrame();
    engine->getRoot()->renderOneFrame();
    return GlTestWindow::pixelOf(*engine->getWindow(), cx, cy);
  }
  bool logged(const std::string& fragment) const { return window->log.recorder().contains(fragment); }
  // The last logged line holding `fragment`.
  std::string loggedLine(const std::string& fragment) const {
    // Overwritten by each match, so the last one remains; empty when no line matches.
    std::string found;
    for (const std::string& line : window->log.recorder().lines()) {
      if (line.find(fragment) != std::string::npos) found = line;
    }
    return found;
  }
  static bool programExists(const std::string& name) {
    return Ogre::HighLevelGpuProgramManager::getSingleton().resourceExists(name, Ogre::RGN_DEFAULT);
  }
  static bool materialExists(const std::string& name) {
    return Ogre::MaterialManager::getSingleton().resourceExists(name, Ogre::RGN_DEFAULT);
  }

  std::vector<std::unique_ptr<ZrvShader>> shaders;
  Ogre::Entity* plane = nullptr;
  Ogre::SceneNode* planeNode = nullptr;
  bool flipBefore = true;
};

// A game document of shader blocks, played on the shader scene; `game()`
// is the whole document.
class ShaderDocumentTest : public ShaderSceneTest {
 protected:
  virtual const char* game() const = 0;
  void SetUp() override {
    ShaderSceneTest::SetUp();
    if (HasFatalFailure()) return;
    // The store is a shared instance, so anything left in it would become part of this game.
    store->clear();
    ASSERT_TRUE(store->addSourceFile(game()));
  }
  void TearDown() override {
    // The game is stopped and settled before its document and then the scene are taken away.
    engine->stop(nullptr);
    settle();
    store->clear();
    ShaderSceneTest::TearDown();
  }
  void playGame() {
    engine->play();
    settle();
    // A failure here leaves only playGame(); the calling test goes on unless it checks
    // HasFatalFailure().
    ASSERT_EQ(engine->getPlayStatus(), Playing);
  }

  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
};

// Allows just under 0.05 per channel, about 12 steps of 255, and ignores alpha.
inline bool near(const Ogre::ColourValue& seen, const Ogre::ColourValue& expected) {
  return std::abs(seen.r - expected.r) < 0.05f && std::abs(seen.g - expected.g) < 0.05f &&
         std::abs(seen.b - expected.b) < 0.05f;
}

}  // namespace Zorvane3D::Testing
