#pragma once

#include "engine/core/SuiteEngineWindow.h"
#include "engine/environment/SkyPictures.h"
#include "engine/environment/ZrvTerrain.h"

#include <OgreCamera.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>
#include <Terrain/OgreTerrain.h>
#include <Terrain/OgreTerrainGroup.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// Terrains in the suite's engine window, made from pictures written for the
// test: a flat black height map, and one-colour layer textures.
class TerrainTest : public SuiteEngineTest {
 protected:
  static inline const Ogre::ColourValue kBaseColour{0.8f, 0.2f, 0.2f};
  static inline const Ogre::ColourValue kGrassColour{0.1f, 0.7f, 0.1f};
  static inline const Ogre::ColourValue kRockColour{0.3f, 0.3f, 0.8f};

  void SetUp() override {
    SuiteEngineTest::SetUp();
    if (HasFatalFailure()) return;
    flat = pictures.write("flat.png", 65, 65, Ogre::ColourValue::Black, Ogre::ColourValue::Black);
    base = pictures.write("base.png", 8, 8, kBaseColour, kBaseColour);
    grass = pictures.write("grass.png", 8, 8, kGrassColour, kGrassColour);
    rock = pictures.write("rock.png", 8, 8, kRockColour, kRockColour);
    normal = pictures.write("normal.png", 8, 8, Ogre::ColourValue(0.5f, 0.5f, 1.0f), Ogre::ColourValue(0.5f, 0.5f, 1.0f));
    window->log.recorder().clear();
  }
  void TearDown() override {
    for (const auto& terrain : terrains) terrain->clear();
    terrains.clear();
    endFrame();
    engine->setRunning(false);
    engine->setShowLights(true);
    SuiteEngineTest::TearDown();
  }

  // A terrain with every picture it needs, built and in the scene.
  std::shared_ptr<ZrvTerrain> makeTerrain(int segments, const std::string& heightMap, float width = 5000.0f,
                                          float height = 255.0f) {
    auto terrain = std::make_shared<ZrvTerrain>();
    terrains.push_back(terrain);
    terrain->init();
    terrain->setSegmentsW(segments);
    terrain->setSegmentsH(segments);
    terrain->setTerrainWidth(width);
    terrain->setTerrainDepth(width);
    terrain->setTerrainHeight(height);
    terrain->setHeightMap(heightMap);
    terrain->setTexturePicture(base);
    terrain->setGrassPicture(grass);
    terrain->setRockPicture(rock);
    // Bands out of reach: the base texture shows everywhere.
    terrain->setGrassBlendHeight(10.0f);
    terrain->setRockBlendHeight(10.0f);
    endFrame();
    terrain->addToScene(nullptr);
    return terrain;
  }
  // The engine runs a deferred action at the end of the frame after the
  // one that asked for it.
  void endFrame() {
    engine->executeDeferredActions();
    engine->executeDeferredActions();
  }
  int buildCount() const {
    int count = 0;
    for (const auto& line : window->log.recorder().lines()) {
      if (line.find("[ZrvTerrain::initTerrain] START") != std::string::npos) ++count;
    }
    return count;
  }
  bool logged(const std::string& fragment) const { return window->log.recorder().contains(fragment); }
  // OGRE works out a new or changed terrain's normals and light over some
  // frames, on its work queue, and may draw the terrain only in part till
  // then; how many frames that takes depends on the machine's load.
  void untilReady(const ZrvTerrain* terrain) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (terrain && terrain->getTerrainGroup() && terrain->getTerrainGroup()->isDerivedDataUpdateInProgress() &&
           std::chrono::steady_clock::now() < until) {
      engine->getRoot()->renderOneFrame();
    }
  }
  // The camera above the origin looking straight down; the centre pixel
  // after two frames, once every terrain of the test is ready.
  Ogre::ColourValue centreFromAbove(float height) {
    engine->getCamNode()->setPosition(0, height, 0);
    engine->getCamNode()->setOrientation(Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));
    for (const auto& terrain : terrains) untilReady(terrain.get());
    engine->getRoot()->renderOneFrame();
    engine->getRoot()->renderOneFrame();
    return GlTestWindow::pixelOf(*engine->getWindow(), cx, cy);
  }

  SkyPictures pictures;
  std::string flat, base, grass, rock, normal;
  std::vector<std::shared_ptr<ZrvTerrain>> terrains;
};

}  // namespace Zorvane3D::Testing
