// Brush strokes kept in the game: a terrain of a game document sculpted and
// painted through synthetic input, its files in the local asset folder, the
// element pointing at them in one undo step, and the ground seen again after
// a save and a reload.
#include "engine/environment/TerrainTestFixture.h"

#include "engine/document/ZrvSourceFiles.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/input/ZrvMouseManager.h"
#include "engine/input/ZrvSyntheticInput.h"
#include "utils/storage/LocalStorage.h"

#include <OgreImage.h>
#include <Terrain/OgreTerrainLayerBlendMap.h>
#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

namespace fs = std::filesystem;

// The height the tests take for a map value of 1. A saved height range covers at least 0 to this,
// even where the ground stays lower, so the precision expected of a reloaded height depends on it.
constexpr float kHeightScale = 255.0f;

// Each test plays a small game document through open(), works the ground with stroke() and then
// reads three results: the terrain's attributes in the document, the files in the asset folder and
// the pixels in the window. The store is a shared instance, so whatever a test leaves in it must
// be taken out again in TearDown.
class TerrainSaveTest : public TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before the engine is used.
    if (HasFatalFailure()) return;
    // The pictures are 65 pixels wide because 64 segments have 65 vertices a side. Black in
    // flat.png is height 0, and each layer has one plain colour, so a single pixel tells which
    // layer the ground wears.
    for (const auto& [name, colour] : {std::pair{"flat.png", Ogre::ColourValue::Black},
                                       std::pair{"base.png", kBaseColour}, std::pair{"grass.png", kGrassColour},
                                       std::pair{"rock.png", kRockColour}}) {
      Ogre::Image picture(Ogre::PF_BYTE_RGB, 65, 65);
      for (unsigned y = 0; y < 65; ++y) {
        for (unsigned x = 0; x < 65; ++x) picture.setColourAt(colour, x, y, 0);
      }
      picture.save(LocalStorage::getAssetFilePath("textures", name));
    }
    // As the editor does: an undone or redone document is played again.
    store->setOnSnapshotApplied([this](const std::string& text) {
      // The snapshot's text has to be in the store before the script is played, or the document
      // from before the undo would be played again.
      store->updateSourceFile(text);
      engine->updateScript(false, nullptr, false);
    });
  }
  void TearDown() override {
    // Keys and buttons are let go here as well, so that nothing held carries over into the next
    // test.
    engine->getKeyboard()->clearKeys();
    ZrvMouseManager::getInstance()->setMouseButtonDown(OgreBites::BUTTON_LEFT, false);
    ZrvMouseManager::getInstance()->setMouseButtonDown(OgreBites::BUTTON_RIGHT, false);
    store->setHistoryEnabled(false);
    // The callback captures this fixture, while the store can outlive it, so it has to go before
    // the fixture does.
    store->setOnSnapshotApplied(nullptr);
    store->clear();
    reload();
    TerrainTest::TearDown();
  }

  // A game with one terrain named `name`, played in edit mode, its history
  // starting there.
  void open(const std::string& name = "Ground", float rotationY = 0.0f) {
    store->clear();
    // The name goes into the XML as it stands, so it must hold no quote, ampersand or angle
    // bracket. Ground at height 0 lies below both blend heights and shows the base colour; ground
    // raised far enough shows rock.
    ASSERT_TRUE(store->addSourceFile(
        "<Quillmoor3D><Level name=\"a\"><Terrain name=\"" + name + "\" rotationY=\"" + std::to_string(rotationY) +
        "\" heightMap=\"local:flat.png\" texturePicture=\"local:base.png\" grassPicture=\"local:grass.png\""
        " rockPicture=\"local:rock.png\" segmentsW=\"64\" segmentsH=\"64\" textureTile=\"2\""
        " grassBlendHeight=\"0.1\" grassBlendFade=\"0.1\" rockBlendHeight=\"0.4\" rockBlendFade=\"0.1\"/>"
        "</Level></Quillmoor3D>"));
    store->setHistoryEnabled(true);
    store->resetHistory();
    // Set before reload(), which waits for the terrain it finds under this name.
    terrainName = name;
    reload();
    ASSERT_NE(terrain(), nullptr);
    ASSERT_TRUE(terrain()->isBuilt());
  }
  // Plays whatever the store holds. After a clear() there is no terrain to find, and the wait is
  // then given a null pointer.
  void reload() {
    engine->updateScript(false, nullptr, false);
    settle();
    untilReady();
  }
  // Looked up anew on each call, since playing the document again can replace the terrain; a
  // pointer kept across a reload, an undo or a redo may dangle. A model of another type gives
  // null.
  ZrvTerrain* terrain() { return dynamic_cast<ZrvTerrain*>(engine->getModelByName(terrainName)); }
  pugi::xml_node element() { return store->getMainSourceFile()->first_child().child("Level").child("Terrain"); }
  // A missing attribute and an empty one both read as "", as pugixml returns an empty value for
  // either.
  std::string attribute(const char* name) { return element().attribute(name).value(); }

  // The camera above the origin looking down, as a user sets the view.
  void lookDown() {
    engine->getCamNode()->setPosition(0, 3000, 0);
    engine->getCamNode()->setOrientation(Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));
  }
  // A stroke as a user makes it, through the engine's synthetic input: the
  // pointer at (x, y), Alt (and Shift) held, a button down for `seconds`,
  // then everything let go.
  void stroke(int x, int y, float seconds, bool shift = false,
              OgreBites::ButtonType button = OgreBites::BUTTON_LEFT) {
    // The pointer is given in window pixels, so the camera must be in place first for (x, y) to
    // mean the same spot of ground in every stroke.
    lookDown();
    untilReady();
    // Frames measure their time from the one before: the clock runs first.
    engine->getRoot()->renderOneFrame();
    engine->dispatchSyntheticMouseMove(x, y, 0, 0);
    // The modifiers go down before the button, so the press already arrives with them held. With
    // Shift the stroke paints layers; without it, it changes heights.
    key("Alt", true);
    if (shift) key("Shift", true);
    engine->dispatchSyntheticMouseButton(x, y, button, true);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<float>(seconds);
    // At least three frames are drawn however short the time is: a stroke of 0.05 seconds on a
    // slow machine still gets frames with the button down.
    for (int frame = 0; frame < 3 || std::chrono::steady_clock::now() < until; ++frame) {
      engine->getRoot()->renderOneFrame();
    }
    // The button goes up and a frame passes while the modifiers are still held, so the release is
    // seen under the same keys as the press.
    engine->dispatchSyntheticMouseButton(x, y, button, false);
    engine->getRoot()->renderOneFrame();
    if (shift) key("Shift", false);
    key("Alt", false);
    engine->getRoot()->renderOneFrame();
  }
  // The modifier mask follows what is held, as SDL reports it.
  void key(const std::string& name, bool down) {
    const std::uint16_t mask = ZrvSyntheticInput::modifierOf(name);
    // Only the bits of this key change: with Alt and Shift held, letting Shift go leaves Alt's
    // bits set for the event that follows.
    modifiers = down ? modifiers | mask : modifiers & ~mask;
    engine->dispatchSyntheticKey(engine->getKeyboard()->getKeyCode(name), modifiers, down);
  }
  // The terrain's heights, row by row.
  std::vector<float> heights() {
    Ogre::Terrain* built = terrain()->getTerrain();
    const float* data = built->getHeightData();
    // A copy, because the buffer belongs to the OGRE terrain and is gone once that is rebuilt.
    // With 64 segments it holds 65 * 65 = 4225 heights.
    return std::vector<float>(data, data + built->getSize() * built->getSize());
  }
  // Where the pointer at (x, y) meets the ground.
  float heightUnder(int x, int y) {
    lookDown();
    const float width = static_cast<float>(engine->getWindow()->getWidth());
    const float height = static_cast<float>(engine->getWindow()->getHeight());
    const Ogre::Ray ray = engine->getCamera()->getCameraToViewportRay(static_cast<float>(x) / width, y / height);
    // Follows the ray to the plane y = 0: from 3000 up with a direction of y = -0.6 that is 3000 /
    // 0.6 = 5000 along it. The height is then read at that x and z, so raised ground does not
    // shift the place that is measured.
    const Ogre::Vector3 point = ray.getPoint(ray.getOrigin().y / -ray.getDirection().y);
    return terrain()->getTerrain()->getHeightAtWorldPosition(point);
  }
  void untilReady() { TerrainTest::untilReady(terrain()); }
  Ogre::ColourValue seenAt(int x, int y) {
    lookDown();
    untilReady();
    engine->getRoot()->renderOneFrame();
    engine->getRoot()->renderOneFrame();
    return GlTestWindow::pixelOf(*engine->getWindow(), x, y);
  }
  // The editor's save and open: the document's text into the local
  // project, then read back and played.
  void saveAndReopen() {
    // The document is written out, then an empty one is played before the text is read back, so
    // the ground seen afterwards is built from the saved project and its files and not from the
    // terrain that was sculpted.
    ASSERT_TRUE(LocalStorage::writeProjectXml("Hills", store->getMainSourceFileString(false, true)));
    store->clear();
    reload();
    std::string text;
    ASSERT_TRUE(LocalStorage::readProjectXml("Hills", text));
    ASSERT_TRUE(store->addSourceFile(text));
    store->resetHistory();
    reload();
    ASSERT_NE(terrain(), nullptr);
  }
  // "local:a.png" gives "a.png"; any other value gives an empty string, which no file name pattern
  // in these tests matches.
  static std::string fileOf(const std::string& value) {
    return value.rfind("local:", 0) == 0 ? value.substr(6) : std::string();
  }

  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  std::string terrainName = "Ground";
  std::uint16_t modifiers = 0;
  // Off the centre, so that a mirrored picture would show.
  int atX() const { return cx + 140; }
  // Together with atX() this is the worked spot. The tests also look at (cx - 140, cy + 90), the
  // point opposite it through the centre, which must stay untouched.
  int atY() const { return cy - 90; }
};

TEST_F(TerrainSaveTest, aSculptedTerrainIsTheSameAfterASaveAndAReloadAndAnUndoBringsTheOldGroundBack) {
  open();
  ASSERT_FLOAT_EQ(heightUnder(atX(), atY()), 0.0f);
  ASSERT_TRUE(coloursNear(seenAt(atX(), atY()), kBaseColour)) << seenAt(atX(), atY());
  const std::size_t steps = store->getHistory().getEntryCount();

  stroke(atX(), atY(), 0.5f);
  const float raised = heightUnder(atX(), atY());
  ASSERT_GT(raised, 10.0f);
  const std::vector<float> sculpted = heights();
  // The heights span 0 to the highest point: one 16-bit step of that.
  const float highest = *std::max_element(sculpted.begin(), sculpted.end());
  ASSERT_GT(highest, kHeightScale) << "raised above the height map's own range";
  // With a highest point of 510 a step is 510 / 65535, about 0.0078. Rounding to the nearest level
  // costs at most half of that, so a whole step as tolerance leaves room for float arithmetic.
  const float step = highest / 65535.0f;
  EXPECT_EQ(store->getHistory().getEntryCount(), steps + 1) << "one stroke, one undo step";
  EXPECT_EQ(store->getEditGroupDepth(), 0);
  const std::string saved = fileOf(attribute("heightMap"));
  ASSERT_TRUE(std::regex_match(saved, std::regex("Ground_heights_[0-9a-f]{16}\\.png"))) << attribute("heightMap");
  EXPECT_EQ(attribute("blendPicture"), "") << "the layers follow the heights: nothing painted";

  std::vector<unsigned char> pixels;
  unsigned width = 0;
  unsigned height = 0;
  lodepng::State state;
  std::vector<unsigned char> png;
  ASSERT_EQ(lodepng::load_file(png, LocalStorage::getAssetFilePath("textures", saved)), 0u);
  ASSERT_EQ(lodepng::decode(pixels, width, height, state, png), 0u);
  // The colour type is read from info_png, which describes the file itself; the decoded pixels are
  // converted to lodepng's default format and would not show the 16 bits.
  EXPECT_EQ(state.info_png.color.colortype, LCT_GREY);
  EXPECT_EQ(state.info_png.color.bitdepth, 16u);
  EXPECT_EQ(width, 65u);

  // Undo calls the callback set in SetUp, which plays the older document again. The height map it
  // names is still in the folder, because a stroke writes a file under a new name.
  ASSERT_TRUE(store->undo());
  settle();
  EXPECT_EQ(attribute("heightMap"), "local:flat.png");
  EXPECT_FLOAT_EQ(heightUnder(atX(), atY()), 0.0f) << "rebuilt from the old height map";
  EXPECT_TRUE(coloursNear(seenAt(atX(), atY()), kBaseColour)) << seenAt(atX(), atY());
  ASSERT_TRUE(store->redo());
  settle();
  // Near and not equal: the redone ground comes from the 16-bit picture, no longer from the
  // brush's floats.
  EXPECT_NEAR(heightUnder(atX(), atY()), raised, step);

  saveAndReopen();
  EXPECT_EQ(attribute("heightMap"), "local:" + saved);
  EXPECT_NEAR(heightUnder(atX(), atY()), raised, step);
  const std::vector<float> reloaded = heights();
  ASSERT_EQ(reloaded.size(), sculpted.size());
  // Comparing vertex by vertex also catches a picture that is mirrored or turned, which the lowest
  // and highest heights alone would not show.
  for (std::size_t i = 0; i < sculpted.size(); ++i) ASSERT_NEAR(reloaded[i], sculpted[i], step) << "vertex " << i;
  EXPECT_TRUE(coloursNear(seenAt(atX(), atY()), kRockColour))
      << "the raised ground wears rock: " << seenAt(atX(), atY());
  EXPECT_TRUE(coloursNear(seenAt(cx - 140, cy + 90), kBaseColour)) << "and only where it was raised";
}

TEST_F(TerrainSaveTest, aLoweredAndTurnedTerrainKeepsEveryHeight) {
  // The picture is turned back before it is written, so a wrong turn would show here as heights at
  // other vertices.
  for (const float turn : {90.0f, 180.0f}) {
    SCOPED_TRACE(turn);
    open("Ground", turn);
    stroke(atX(), atY(), 0.1f);
    // The right button digs below the height map's black.
    stroke(cx - 60, cy + 120, 0.2f, false, OgreBites::BUTTON_RIGHT);
    const std::vector<float> sculpted = heights();
    const auto [lowest, highest] = std::minmax_element(sculpted.begin(), sculpted.end());
    ASSERT_LT(*lowest, -10.0f);
    ASSERT_GT(*highest, 10.0f);
    // The saved range runs from the lowest point up to the highest or to 255, whichever is more.
    // With heights from -60 to 120 it is 315 wide, and a step is 315 / 65535, about 0.0048.
    const float step = (std::max(*highest, kHeightScale) - *lowest) / 65535.0f;
    saveAndReopen();
    const std::vector<float> reloaded = heights();
    ASSERT_EQ(reloaded.size(), sculpted.size());
    for (std::size_t i = 0; i < sculpted.size(); ++i) ASSERT_NEAR(reloaded[i], sculpted[i], step) << "vertex " << i;
  }
}

TEST_F(TerrainSaveTest, paintingWritesTheLayerPictureAndTheReloadedGroundWearsIt) {
  open();
  const std::size_t steps = store->getHistory().getEntryCount();
  stroke(atX(), atY(), 0.5f, true);
  EXPECT_EQ(store->getHistory().getEntryCount(), steps + 1);
  EXPECT_EQ(attribute("heightMap"), "local:flat.png") << "no height changed";
  const std::string saved = fileOf(attribute("blendPicture"));
  ASSERT_TRUE(std::regex_match(saved, std::regex("Ground_layers_[0-9a-f]{16}\\.png"))) << attribute("blendPicture");
  Ogre::Terrain* painted = terrain()->getTerrain();
  const std::size_t size = painted->getLayerBlendMapSize();
  // Copied before the reload replaces the terrain. Blend maps start at layer 1, since the base
  // layer 0 has none; here 1 is grass and 2 is rock.
  std::vector<float> grass(painted->getLayerBlendMap(1)->getBlendPointer(),
                           painted->getLayerBlendMap(1)->getBlendPointer() + size * size);
  std::vector<float> rock(painted->getLayerBlendMap(2)->getBlendPointer(),
                          painted->getLayerBlendMap(2)->getBlendPointer() + size * size);
  ASSERT_GT(*std::max_element(rock.begin(), rock.end()), 0.9f);
  EXPECT_TRUE(coloursNear(seenAt(atX(), atY()), kRockColour)) << seenAt(atX(), atY());

  std::vector<unsigned char> png;
  ASSERT_EQ(lodepng::load_file(png, LocalStorage::getAssetFilePath("textures", saved)), 0u);
  unsigned width = 0;
  unsigned height = 0;
  lodepng::State state;
  // Reads the header only, which is enough for the colour type and the size.
  ASSERT_EQ(lodepng_inspect(&width, &height, &state, png.data(), png.size()), 0u);
  EXPECT_EQ(state.info_png.color.colortype, LCT_RGBA);
  EXPECT_EQ(width, size);

  saveAndReopen();
  Ogre::Terrain* reloaded = terrain()->getTerrain();
  const float* grassAgain = reloaded->getLayerBlendMap(1)->getBlendPointer();
  const float* rockAgain = reloaded->getLayerBlendMap(2)->getBlendPointer();
  for (std::size_t i = 0; i < size * size; ++i) {
    // A weight is kept in 8 bits, so it may be off by half a level: 0.5 is 127.5 levels, and a
    // stored 128 reads back as 0.50196. The 1e-4 is for float arithmetic.
    ASSERT_NEAR(grassAgain[i], grass[i], 0.5f / 255 + 1e-4f) << "texel " << i;
    ASSERT_NEAR(rockAgain[i], rock[i], 0.5f / 255 + 1e-4f) << "texel " << i;
  }
  EXPECT_TRUE(coloursNear(seenAt(atX(), atY()), kRockColour)) << seenAt(atX(), atY());
  EXPECT_TRUE(coloursNear(seenAt(cx - 140, cy + 90), kBaseColour)) << seenAt(cx - 140, cy + 90);

  // Sculpting a terrain whose layers come from a picture writes both again.
  stroke(cx, cy, 0.2f);
  EXPECT_NE(attribute("heightMap"), "local:flat.png");
  // endStroke finds blendPicture set and saves the layers along with the heights. The file name
  // carries a tag of the content, so a changed picture gets a new name.
  EXPECT_NE(attribute("blendPicture"), "local:" + saved);
}

TEST_F(TerrainSaveTest, aHostileTerrainNameStaysInsideTheAssetFolder) {
  const std::string folder = LocalStorage::getAssetsPath("textures");
  // fileStem turns each character outside letters, digits and "-" into "_" and cuts at 64:
  // "C:z.png" becomes "C_z_png", and 200 dots become 64 underscores.
  for (const std::string& hostile : {std::string("../../../etc/x"), std::string("..\\..\\y"), std::string("C:z.png"),
                                     std::string("/abs/olute"), std::string(".."), std::string(200, '.')}) {
    SCOPED_TRACE(hostile);
    open(hostile);
    stroke(cx, cy, 0.05f);
    const std::string saved = fileOf(attribute("heightMap"));
    ASSERT_TRUE(std::regex_match(saved, std::regex("[A-Za-z0-9_-]{1,64}_heights_[0-9a-f]{16}\\.png"))) << saved;
    EXPECT_TRUE(fs::is_regular_file(fs::path(folder) / saved));
  }
  // Walks the whole home folder of the test, so a height file that landed outside the asset folder
  // is found wherever it went.
  for (const auto& entry : fs::recursive_directory_iterator(window->home.path())) {
    // The asset cache holds copies as "local_" + name.
    const std::string file = entry.path().filename().string();
    if (entry.path().parent_path() == fs::path(folder) || file.rfind("local_", 0) == 0) continue;
    EXPECT_EQ(file.find("_heights_"), std::string::npos) << entry.path();
  }
}

TEST_F(TerrainSaveTest, aFileThatCannotBeWrittenChangesNoAttribute) {
  open();
  // The folder's place taken by a file: no file can be written there.
  const fs::path folder = LocalStorage::getAssetsPath("textures");
  const fs::path moved = folder.string() + ".moved";
  fs::rename(folder, moved);
  { std::ofstream(folder) << "in the way"; }
  const std::size_t steps = store->getHistory().getEntryCount();
  // Emptied so that the message looked for below can only come from this stroke.
  window->log.recorder().clear();

  stroke(atX(), atY(), 0.2f);
  EXPECT_TRUE(logged("Error in ZrvTerrain::saveEdits")) << "reported";
  // saveEdits writes the files before it opens an edit group, so a failed write returns with the
  // document and its history untouched.
  EXPECT_EQ(attribute("heightMap"), "local:flat.png");
  EXPECT_EQ(attribute("blendPicture"), "");
  EXPECT_EQ(store->getHistory().getEntryCount(), steps);
  EXPECT_FALSE(store->isPendingEdit());
  const std::vector<float> sculpted = heights();
  EXPECT_GT(*std::max_element(sculpted.begin(), sculpted.end()), 50.0f) << "the ground stays as sculpted";

  fs::remove(folder);
  fs::rename(moved, folder);
  // A save takes the heights of the whole terrain, so this short stroke also keeps what the failed
  // one had raised.
  stroke(atX(), atY(), 0.05f);
  EXPECT_NE(attribute("heightMap"), "local:flat.png") << "the next stroke keeps both";
}

TEST_F(TerrainSaveTest, aTerrainWithoutAnElementIsSculptedButNothingIsWritten) {
  auto loose = makeTerrain(64, flat);
  // stroke() waits for the terrain found under this name, so it has to match the one set on the
  // next line.
  terrainName = "loose";
  loose->setName("loose");
  window->log.recorder().clear();
  const std::size_t files = LocalStorage::listLocalAssets("textures").size();
  // The brush works on the terrain itself; only the save at the end of the stroke needs an
  // element, and without one it logs a line and returns before any file is made.
  stroke(cx, cy, 0.1f);
  EXPECT_GT(loose->getTerrain()->getHeightAtWorldPosition(0, 0, 0), 10.0f);
  EXPECT_TRUE(logged("is not kept")) << "said";
  EXPECT_EQ(LocalStorage::listLocalAssets("textures").size(), files);
}

}  // namespace
