/*
 * Shows a Video element naming a local file, first in the edit view and then in Play, once with
 * the file present and once with it missing. The outcome is read from the engine log, the asset
 * cache and, for the player itself, captured stderr. Log counts add up over a whole test, so the
 * checks after Play include the lines the edit view wrote.
 */
#include "engine/assets/AssetTestFixture.h"
#include "engine/core/SchemaEngineFixture.h"
#include "testing/StubHttpServer.h"
#include "utils/storage/AssetNames.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A Video naming a file of the user's local store, in the edit view and in
// Play, with the shipped schema's generated program.
class VideoFileTest : public SchemaEngineTest {
 protected:
  // Adds the element as source, regenerates the script and runs frames until loading ends. The
  // name goes into the XML unescaped, so it must hold no quotes or markup.
  void show(const std::string& fileName) {
    ASSERT_TRUE(store->addSourceFile(R"(<Quillmoor3D><Video name="intro" fileName=")" + fileName +
                                     R"(" autoPlay="1"/></Quillmoor3D>)"));
    engine->updateScript(false, nullptr, false);
    frame();
    ASSERT_TRUE(framesUntilLoaded());
  }
  void playToTheGame() {
    engine->play();
    // Gives up after 30 seconds if the game never reaches Playing.
    ASSERT_TRUE(framesUntil([this] { frame(); }, [this] { return engine->getPlayStatus() == Playing; },
                            std::chrono::seconds(30)));
    frame();
  }

  // Joins the matching log lines into the text of a failed check; empty if none match.
  std::string linesWith(const std::string& fragment) {
    std::string said;
    for (const std::string& line : ogre.log().lines()) {
      if (line.find(fragment) != std::string::npos) said += line + "\n";
    }
    return said;
  }

  StubHttpServer server;
  ScopedWebRoot webRoot{server.baseUrl()};
};

TEST_F(VideoFileTest, aVideoInTheStoresVideosFolderIsFoundInTheEditViewAndInPlay) {
  // The length 16 is needed because the header holds null bytes: without it the string would end
  // after "RIFF" and one more byte. The temporary stream closes at the end of the statement, so
  // the file is complete before it is loaded.
  std::ofstream(LocalStorage::getAssetFilePath("videos", "clip.avi"), std::ios::binary)
      << std::string("RIFF\x10\0\0\0AVI LIST", 16);
  show("local:clip.avi");
  EXPECT_EQ(logCount("Failed to fetch data"), 0);
  EXPECT_EQ(logCount("Built URL 'local://videos/clip.avi'"), 1) << linesWith("clip.avi");
  EXPECT_EQ(logCount("cannot read"), 0) << linesWith("clip.avi");
  EXPECT_TRUE(std::filesystem::exists(FileManager::getAssetsCachePath("Zorvane3D") + "/local_clip.avi"));

  ::testing::internal::CaptureStderr();
  playToTheGame();
  // This build's player opens nothing, but it is handed the file.
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("[MyVideoPlayer] libVLC not available on this build"),
            std::string::npos);
  EXPECT_EQ(logCount("Failed to fetch data"), 0);
  EXPECT_EQ(logCount("local video not found"), 0);
  EXPECT_EQ(logCount("cannot read"), 0);
}

TEST_F(VideoFileTest, aMissingVideoIsNamedAsTheLibraryShowsIt) {
  const std::string shown = AssetNames::shownName("local:gone.avi");
  show("local:gone.avi");
  EXPECT_EQ(logCount("cannot read the video '" + shown + "': not found"), 1) << "one line in the edit view";
  EXPECT_EQ(logCount("local://textures/"), 0);

  ::testing::internal::CaptureStderr();
  playToTheGame();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find("libVLC"), std::string::npos) << "nothing is opened";
  // One line from the edit view plus one from Play makes two.
  EXPECT_EQ(logCount("cannot read the video '" + shown + "': not found"), 2) << "and one more when the game loads";
  EXPECT_EQ(logCount("[ZrvVideo] local video not found: " + shown), 1);
}

}  // namespace
