/*
 * Plays a small game twice against a stub web server and checks that its sounds are fetched just
 * once. One sound comes from the local store and the other over HTTP, so the request count tells
 * the two routes apart. The fixture drives the engine frame by frame until it is playing, and
 * records the loader's progress on the way.
 */
#include "engine/assets/AssetTestFixture.h"
#include "engine/core/SchemaEngineFixture.h"
#include "engine/engineui/Loader.h"
#include "testing/StubHttpServer.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

constexpr const char* kSoundSchema = R"(<Zorvane3D><commands>
  <command name="LoadSound" hasAssets="true"><attribute name="fileName" hasAssets="true"/></command>
</commands><engineCommands/><globalCommands/></Zorvane3D>)";

// The engine's own reload, with the service's web root on a stand-in.
class AssetPlayTest : public SchemaEngineTest {
 protected:
  AssetPlayTest() : SchemaEngineTest(kSoundSchema) {}

  void frame() {
    engine->wholeFrame();
    // Progress counts only while the loader is visible, so an empty list means it was never seen.
    if (engine->getLoader()->isVisible()) progress.push_back(engine->getLoader()->getTargetProgress());
  }
  void playToTheGame() {
    engine->play();
    for (int index = 0; index < 400 && engine->getPlayStatus() != Playing; ++index) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(engine->getPlayStatus(), Playing);
  }

  StubHttpServer server;
  // Needs the server's address, so it must stay declared after the server; it is also destroyed
  // first, which restores the old root.
  ScopedWebRoot webRoot{server.baseUrl()};
  std::vector<float> progress;
};

TEST_F(AssetPlayTest, playLoadsTheGamesAssetsAndASecondPlayFetchesNothing) {
  server.reply("GET", "/editor/sounds/boom.wav", StubReply::text(200, "RIFF-boom"));
  std::ofstream(LocalStorage::getAssetFilePath("sounds", "ding.wav"), std::ios::binary) << "RIFF-ding";
  ASSERT_TRUE(store->addSourceFile(
      R"(<Quillmoor3D><LoadSound fileName="local:ding.wav"/><LoadSound fileName="boom.wav"/></Quillmoor3D>)"));

  playToTheGame();
  const std::string cache = FileManager::getAssetsCachePath("Zorvane3D") + "/";
  EXPECT_TRUE(std::filesystem::exists(cache + "local_ding.wav"));
  EXPECT_TRUE(std::filesystem::exists(cache + "boom.wav"));
  // Just boom.wav reaches the server, since "local:ding.wav" is read from the store.
  EXPECT_EQ(server.requestCount(), 1u);
  // An empty list would pass the sorted check below.
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << "the bar only fills";

  bool stopped = false;
  engine->stop([&] { stopped = true; });
  // Stopping reports through its callback, so frames run until it fires, at most 20.
  for (int index = 0; index < 20 && !stopped; ++index) frame();
  playToTheGame();
  EXPECT_EQ(server.requestCount(), 1u) << "the second play fetches nothing";
}

}  // namespace
