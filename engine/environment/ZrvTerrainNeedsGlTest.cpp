// What a terrain needs to be built: a new one wears the media folder's own
// ground, flat without a height picture; one that lacks a picture says
// which, on its block and in the log, and is built once it is mended.
#include "engine/environment/TerrainTestFixture.h"

#include "engine/script/ZrvScriptErrors.h"
#include "utils/storage/ShippedPictures.h"

#include <Terrain/OgreTerrain.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Adds to the terrain fixture what tests of build faults need: a count of log lines, the shipped
// pictures, and a clean error store after each test.
class TerrainNeedsTest : public TerrainTest {
 protected:
  void TearDown() override {
    // The listeners capture local variables of the test body by reference, and those are gone when
    // TearDown runs. They are taken off first, so that nothing the base class does while clearing
    // up can call them.
    engine->getScriptErrors().setListener(nullptr);
    engine->getScriptErrors().setForgetListener(nullptr);
    engine->getScriptErrors().endRun();
    TerrainTest::TearDown();
  }
  // Replaces the fixture's own test pictures. The setters only ask for a rebuild, so the caller
  // has to end the frame.
  void wearTheShippedLook(ZrvTerrain& terrain) {
    terrain.setTexturePicture(std::string(ShippedPictures::kTerrainBase));
    terrain.setGrassPicture(std::string(ShippedPictures::kTerrainGrass));
    terrain.setRockPicture(std::string(ShippedPictures::kTerrainRock));
  }
  // Counts lines, not occurrences: a line that holds the fragment twice counts once.
  int linesHolding(const std::string& fragment) const {
    const auto lines = window->log.recorder().lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(fragment) != std::string::npos;
    }));
  }
};

TEST_F(TerrainNeedsTest, withoutAHeightPictureTheTerrainIsFlatAndWearsTheMediaFoldersGround) {
  engine->setShowLights(false);
  auto terrain = makeTerrain(60, "");
  wearTheShippedLook(*terrain);
  endFrame();
  ASSERT_TRUE(terrain->isBuilt());
  Ogre::Terrain* built = terrain->getTerrain();
  // The points are the centre and two near the corners, within the 2500 units from the centre to
  // each edge. A flat terrain gives exactly 0, so no tolerance is needed.
  for (const auto& [x, z] : {std::pair{0.0f, 0.0f}, {-2000.0f, 1500.0f}, {2400.0f, -2400.0f}}) {
    EXPECT_EQ(built->getHeightAtWorldPosition(x, 0, z), 0.0f) << x << ", " << z;
  }
  // Only the base picture spans the terrain and is turned, which gives it the suffix. Grass and
  // rock keep their names.
  EXPECT_EQ(built->getLayerTextureName(0, 0), std::string(ShippedPictures::kTerrainBase) + "_flipped");
  EXPECT_EQ(built->getLayerTextureName(1, 0), ShippedPictures::kTerrainGrass);
  EXPECT_EQ(built->getLayerTextureName(2, 0), ShippedPictures::kTerrainRock);
  // The ground's earthy brown, as the build step paints it, not OGRE's
  // stand-in white nor the background.
  const Ogre::ColourValue seen = centreFromAbove(1000.0f);
  EXPECT_NEAR(seen.r, 146.0f / 255, 0.12f);
  EXPECT_NEAR(seen.g, 124.0f / 255, 0.12f);
  EXPECT_NEAR(seen.b, 88.0f / 255, 0.12f);
  // Red exceeds blue by (146 - 88) / 255, about 0.23, in the picture's brown. White or any grey
  // would give 0 and fail here.
  EXPECT_GT(seen.r - seen.b, 0.1f);
  EXPECT_FALSE(logged("error")) << "no build failed";
}

TEST_F(TerrainNeedsTest, aTerrainThatLacksAPictureOrASizeSaysWhichOnceOnItsBlockAndIsBuiltWhenMended) {
  const std::string text = pictures.writeBytes("notes.png", "just some words, no picture");
  // breakIt brings one fault into a terrain that is already built, and mend takes it away again.
  // The reason is the start of the text expected after the common prefix.
  struct Case {
    const char* what;
    std::function<void(ZrvTerrain&)> breakIt;
    std::function<void(ZrvTerrain&)> mend;
    std::string reason;
  };
  // Two cases differ from the rest. The "local:" prefix of a library picture does not appear in
  // the message, and a bad height picture is mended by clearing it, as a terrain without one is
  // simply flat.
  const Case cases[] = {
      {"the base picture cleared", [](ZrvTerrain& t) { t.setTexturePicture(""); },
       [this](ZrvTerrain& t) { t.setTexturePicture(base); },
       "it has no base picture (texturePicture is empty): a terrain is drawn with a base, a grass and a rock picture"},
      {"the grass picture cleared", [](ZrvTerrain& t) { t.setGrassPicture(""); },
       [this](ZrvTerrain& t) { t.setGrassPicture(grass); }, "it has no grass picture (grassPicture is empty)"},
      {"a rock picture that is not there", [](ZrvTerrain& t) { t.setRockPicture("gone.png"); },
       [this](ZrvTerrain& t) { t.setRockPicture(rock); },
       "its rock picture (rockPicture) cannot be read: picture not found: gone.png"},
      {"a library picture that is not there", [](ZrvTerrain& t) { t.setGrassPicture("local:lost.png"); },
       [this](ZrvTerrain& t) { t.setGrassPicture(grass); },
       "its grass picture (grassPicture) cannot be read: picture not found: lost.png"},
      {"a height picture that is no picture", [&text](ZrvTerrain& t) { t.setHeightMap(text); },
       [](ZrvTerrain& t) { t.setHeightMap(""); },
       "its height picture (heightMap) cannot be read: not a picture: notes.png"},
      {"a tile of 0", [](ZrvTerrain& t) { t.setGrassTile(0.0f); }, [](ZrvTerrain& t) { t.setGrassTile(150.0f); },
       "grassTile must be greater than 0"},
  };
  std::vector<ZrvScriptErrors::Report> heard;
  engine->getScriptErrors().setListener([&](const ZrvScriptErrors::Report& report) { heard.push_back(report); });
  int mended = 0;
  // Called with the ids of blocks whose faults are over. Only block 7 is counted, the id each
  // terrain below is given.
  engine->getScriptErrors().setForgetListener(
      [&](const std::unordered_set<std::int64_t>& ids) { mended += static_cast<int>(ids.count(7)); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    heard.clear();
    window->log.recorder().clear();
    auto terrain = makeTerrain(16, flat);
    terrain->setXmlId(7);
    ASSERT_TRUE(terrain->isBuilt());
    // Reset only after the first build, so that whatever was announced up to then does not count
    // as mending.
    mended = 0;
    c.breakIt(*terrain);
    endFrame();
    EXPECT_FALSE(terrain->isBuilt());
    ASSERT_EQ(heard.size(), 1u) << "the block is told";
    EXPECT_EQ(heard.front().blockId, 7);
    EXPECT_NE(heard.front().message.find("the terrain is not built: " + c.reason), std::string::npos)
        << heard.front().message;
    // The report to the listener and the log line are two separate outputs, and each must come
    // exactly once.
    EXPECT_EQ(linesHolding("\xE2\x9A\xA0\xEF\xB8\x8F Error (#7): the terrain is not built: " + c.reason), 1);
    // Another rebuild with the same fault is counted, not said again.
    terrain->setTerrainHeight(200.0f);
    endFrame();
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(mended, 0);
    // Edited, as the editor's properties panel edits it: a fault that came
    // back would be said again; mended, nothing is said, it is built and
    // the block is told so.
    engine->getScriptErrors().forgetBlocks({7});
    c.mend(*terrain);
    endFrame();
    EXPECT_TRUE(terrain->isBuilt());
    EXPECT_EQ(heard.size(), 1u);
    // At least one, because the block may be told more than once that it is well.
    EXPECT_GE(mended, 1);
    terrain->clear();
    // Ends the run so that the next case, which uses the same block id, starts with nothing
    // remembered.
    engine->getScriptErrors().endRun();
  }
}

}  // namespace
