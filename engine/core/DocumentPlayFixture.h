#pragma once

#include "engine/core/LoggedLuaErrors.h"
#include "engine/core/SchemaEngineFixture.h"

#include <OgreMaterialManager.h>

#include <string>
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
  void playDocument(const std::string& body) { playWholeDocument("<Quillmoor3D>" + body + "</Quillmoor3D>"); }
  // Plays a whole document, root element included, until it runs.
  void playWholeDocument(const std::string& document) {
    store->clear();
    ASSERT_TRUE(store->addSourceFile(document));
    playedFromLine = ogre.log().lines().size();
    ::testing::internal::CaptureStdout();
    engine->play();
    framesUntilLoaded();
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
