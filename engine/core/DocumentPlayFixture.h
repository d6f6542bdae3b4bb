#pragma once

#include "engine/core/LoggedLuaErrors.h"
#include "engine/core/SchemaEngineFixture.h"

#include <OgreMaterialManager.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace Zorvane3D::Testing {

// Game documents played on the headless timed engine with the shipped
// schema.
class DocumentPlayTest : public SchemaEngineTest {
 protected:
  void SetUp() override {
    SchemaEngineTest::SetUp();
    Ogre::MaterialManager::getSingleton().create("defaultMaterial", Ogre::RGN_DEFAULT);
  }
  // Plays `body` as the content of the document's root, until it runs.
  void playDocument(const std::string& body) {
    store->clear();
    ASSERT_TRUE(store->addSourceFile("<Quillmoor3D>" + body + "</Quillmoor3D>"));
    playedFromLine = ogre.log().lines().size();
    ::testing::internal::CaptureStdout();
    engine->play();
    // Assets load on worker threads, which a busy machine slows down: the
    // wait is bounded by time, not by a number of frames.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (engine->scriptLoadsInFlight > 0 && std::chrono::steady_clock::now() < deadline) {
      frame();
      if (engine->scriptLoadsInFlight > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    printed = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(engine->getPlayStatus(), Playing);
  }
  // Every Lua error logged since the game began to load.
  std::vector<std::string> luaErrors() { return loggedLuaErrors(ogre.log().lines(), playedFromLine); }
  void stopGame() {
    engine->stop(nullptr);
    for (int index = 0; index < 5; ++index) frame();
  }

  std::string printed;
  std::size_t playedFromLine = 0;
};

}  // namespace Zorvane3D::Testing
