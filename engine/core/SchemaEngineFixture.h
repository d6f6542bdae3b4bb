#pragma once

#include "engine/core/TimedEngineFixture.h"
#include "engine/document/ZrvSourceFiles.h"
#include "testing/FramesUntil.h"

#include <OgreResourceGroupManager.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace Zorvane3D::Testing {

// A timed engine with a scene, whose generator and runner read the code
// schema given (the shipped one by default), and the document store emptied
// before and after each test.
class SchemaEngineTest : public TimedEngineTest {
 protected:
  // `schemaText` empty: the shipped schema.
  explicit SchemaEngineTest(std::string schemaText = {}) : schema(std::move(schemaText)) {}

  void SetUp() override {
    std::filesystem::path folder = ZRV_TEST_MEDIA_DIR;
    if (!schema.empty()) {
      std::ofstream(media / "codeSchema.xml", std::ios::binary | std::ios::trunc) << schema;
      folder = media.path();
    }
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(folder.string(), "FileSystem", Ogre::RGN_DEFAULT);
    groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
    TimedEngineTest::SetUp();
    setupScene();
    store->clear();
  }
  void TearDown() override {
    TimedEngineTest::TearDown();
    store->clear();
  }
  // One whole frame of a 60 Hz game: the frame step, then the frame end.
  void frame() { engine->wholeFrame(); }
  // Frames until the game's loads have ended, or false after `limit`:
  // assets load on worker threads, which a busy machine slows down, so no
  // number of frames bounds the wait.
  bool framesUntilLoaded(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    return framesUntil([this] { frame(); }, [this] { return engine->scriptLoadsInFlight == 0; }, limit);
  }

  std::string schema;
  TempDir media;
  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
};

}  // namespace Zorvane3D::Testing
