// Building terrains: sizes, layers, heights, bad pictures, deferred
// rebuilds, drawing and the end of a terrain.
#include "engine/environment/TerrainTestFixture.h"
#include "engine/environment/TerrainPng.h"

#include "engine/core/WindowedEngineFixture.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/scene/OfferedMembersProbe.h"
#include "engine/script/binding/LuaState.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <OgreTextureManager.h>
#include <Terrain/OgreTerrainLayerBlendMap.h>
#include <btBulletDynamicsCommon.h>
#include <Terrain/OgreTerrainGroup.h>
#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using TerrainBuildTest = TerrainTest;

TEST(TerrainSizeTest, segmentCountsGiveAPowerOfTwoPlusOneVerticesAndNeverFewerThanThree) {
  // The count is raised to the next power of two, with 2 as the least, and one vertex is added. So
  // 60 becomes 64 and gives 65, 64 stays and gives 65 too, while 65 already needs 128 and gives
  // 129. Zero and negative counts end at 2 + 1 = 3.
  const struct {
    int segments;
    int vertices;
  } cases[] = {{-5, 3}, {0, 3}, {2, 3}, {3, 5}, {4, 5}, {5, 9}, {60, 65}, {64, 65}, {65, 129}, {500, 513}, {2048, 2049}};
  for (const auto& c : cases) EXPECT_EQ(ZrvTerrain::nearestValidTerrainSize(c.segments), c.vertices) << c.segments;
}

TEST_F(TerrainBuildTest, theLargerSegmentCountSetsTheVerticesAndHugeCountsAreClampedWithALogLine) {
  // Only the larger of the two counts matters: 64 by 10 gives 65 as 64 alone would, and 5 by 1
  // rounds 5 up to 8 and gives 9.
  const struct {
    int w, h, vertices;
  } cases[] = {{60, 60, 65}, {64, 10, 65}, {65, 65, 129}, {2, 2, 3}, {5, 1, 9}, {500, 500, 513}};
  for (const auto& c : cases) {
    auto terrain = makeTerrain(c.w, flat);
    terrain->setSegmentsH(c.h);
    // The setter only asks for a rebuild. It runs at the end of the frame, so the size must not be
    // read before this call.
    endFrame();
    ASSERT_TRUE(terrain->isBuilt()) << c.w << " x " << c.h;
    EXPECT_EQ(terrain->getTerrain()->getSize(), c.vertices) << c.w << " x " << c.h;
    terrain->clear();
  }
  // Without the clamp 100000 would round up to 131072 segments. Clamped to 2048 first, it gives
  // 2048 + 1 = 2049 vertices a side.
  auto huge = makeTerrain(100000, flat);
  ASSERT_TRUE(huge->isBuilt());
  EXPECT_EQ(huge->getTerrain()->getSize(), 2049);
  EXPECT_TRUE(logged("segments 100000 clamped to 2048"));
}

TEST_F(TerrainBuildTest, smallTerrainsWithAndWithoutNormalMapsBuildDrawAndClear) {
  for (int segments : {2, 5, 16, 32}) {
    for (bool normals : {false, true}) {
      auto terrain = makeTerrain(segments, flat);
      // The three normal maps are set on a terrain that makeTerrain has already asked for, so they
      // need a frame end of their own. One is enough for all three, as setters of the same frame
      // share a rebuild.
      if (normals) {
        terrain->setNormalsPicture(normal);
        terrain->setGrassNormalPicture(normal);
        terrain->setRockNormalPicture(normal);
        endFrame();
      }
      ASSERT_TRUE(terrain->isBuilt()) << segments << (normals ? " with" : " without") << " normal maps";
      engine->getRoot()->renderOneFrame();
      // The height change rebuilds a terrain that has just been drawn, which is a different path
      // from the first build: the old one has to be given up while the scene still runs.
      terrain->setTerrainHeight(100.0f);
      endFrame();
      EXPECT_TRUE(terrain->isBuilt());
      terrain->clear();
      EXPECT_FALSE(terrain->isBuilt());
    }
  }
  EXPECT_FALSE(logged("error")) << "no build failed";
}

TEST_F(TerrainBuildTest, layersTakeTheirWorldSizesAndTheBaseTextureIsTurnedWhenItSpansTheTerrain) {
  auto terrain = makeTerrain(60, flat);
  terrain->setBeachPicture(grass);
  // The terrain is 5000 wide, so a tile of 150 gives 5000 / 150 = 33.333 world units, the size
  // expected at index 2 below. Without a beach picture the grass is layer 1, so layer indices must
  // not be taken as fixed.
  terrain->setGrassTile(150.0f);
  endFrame();
  Ogre::Terrain* built = terrain->getTerrain();
  ASSERT_NE(built, nullptr);
  ASSERT_EQ(built->getLayerCount(), 4);
  EXPECT_FLOAT_EQ(built->getLayerWorldSize(0), 5000.0f);
  EXPECT_NEAR(built->getLayerWorldSize(1), 100.0f, 1e-3f);
  EXPECT_NEAR(built->getLayerWorldSize(2), 33.333f, 1e-3f);
  EXPECT_NEAR(built->getLayerWorldSize(3), 50.0f, 1e-3f);
  // The turned base texture is a new texture named after the picture, with a suffix for what was
  // done to it. It has to be registered in the default group, as the layer finds it by that name.
  EXPECT_EQ(built->getLayerTextureName(0, 0), "base.png_flipped");
  EXPECT_TRUE(Ogre::TextureManager::getSingleton().resourceExists("base.png_flipped", Ogre::RGN_DEFAULT));

  terrain->setRotationY(90.0f);
  // The height change makes sure that a rebuild follows, since the texture name is put together
  // while building. The angle is part of the name, so each rotation has a texture of its own.
  terrain->setTerrainHeight(254.0f);
  endFrame();
  EXPECT_EQ(terrain->getTerrain()->getLayerTextureName(0, 0), "base.png_flipped_rot_90.000000");

  // Tiled twice, the base no longer spans the terrain once, so the layer goes back to the plain
  // picture name although the terrain is still rotated by 90 degrees.
  terrain->setTextureTile(2.0f);
  // A beach tile of 0 is a way to switch the beach off, and the build goes on with base, grass and
  // rock. A grass tile of 0 is a fault that stops the build.
  terrain->setBeachTile(0.0f);
  endFrame();
  ASSERT_TRUE(terrain->isBuilt());
  EXPECT_EQ(terrain->getTerrain()->getLayerTextureName(0, 0), "base.png");
  EXPECT_EQ(terrain->getTerrain()->getLayerCount(), 3) << "beachTile 0 leaves the beach out";
}

TEST_F(TerrainBuildTest, aHeightMapPixelSetsTheHeightOfItsVertexAlone) {
  const std::string map = pictures.writePixels("dot.png", 65, 65, [](unsigned x, unsigned y) {
    return x == 16 && y == 8 ? Ogre::ColourValue::White : Ogre::ColourValue::Black;
  });
  // 64 segments over 6400 units put the vertices 100 units apart, and the terrain is centred on
  // the origin. Pixel (16, 8) therefore lies at x = 16 * 100 - 3200 = -1600 and z = 3200 - 8 * 100
  // = 2400: the picture's top row is the side of the largest z.
  auto terrain = makeTerrain(64, map, 6400.0f, 255.0f);
  Ogre::Terrain* built = terrain->getTerrain();
  ASSERT_NE(built, nullptr);
  EXPECT_NEAR(built->getHeightAtWorldPosition(-1600, 0, 2400), 255.0f, 0.5f);
  // The four points are the next vertices on each side. They must still read 0, which shows that a
  // picture of matching size is taken over pixel by pixel, neither shifted nor smoothed.
  for (const auto& [dx, dz] : {std::pair{100, 0}, {-100, 0}, {0, 100}, {0, -100}}) {
    EXPECT_NEAR(built->getHeightAtWorldPosition(-1600 + dx, 0, 2400 + dz), 0.0f, 0.5f) << dx << ", " << dz;
  }
}

TEST_F(TerrainBuildTest, aSixteenBitHeightMapKeepsEveryStepAndItsRangeReachesPastTheHeightScale) {
  // 16-bit grey, most significant byte first: black but for a white pixel
  // and two neighbours one step apart.
  std::vector<unsigned char> levels(65 * 65 * 2, 0);
  // 1000 is stored as the bytes 3 and 232, 1001 as 3 and 233. The two differ in the low byte
  // alone, so a reader that kept only the high byte would make them equal.
  const auto level = [&](unsigned x, unsigned y, unsigned value) {
    levels[2 * (y * 65 + x)] = static_cast<unsigned char>(value >> 8);
    levels[2 * (y * 65 + x) + 1] = static_cast<unsigned char>(value & 0xff);
  };
  level(16, 8, 65535);
  level(40, 8, 1000);
  level(41, 8, 1001);
  // Writes the levels as a PNG, with the range as a text entry if one is given; a null range
  // leaves the entry out.
  const auto heightMap = [&](const std::string& name, const char* range) {
    lodepng::State state;
    state.info_raw.colortype = state.info_png.color.colortype = LCT_GREY;
    state.info_raw.bitdepth = state.info_png.color.bitdepth = 16;
    // With automatic conversion on, lodepng may choose a smaller colour type or depth for the
    // file. Switched off, the file stays 16-bit grey as set above.
    state.encoder.auto_convert = 0;
    state.encoder.text_compression = 0;
    if (range) lodepng_add_text(&state.info_png, TerrainPng::kRangeKeyword, range);
    std::vector<unsigned char> png;
    EXPECT_EQ(lodepng::encode(png, levels, 65, 65, state), 0u);
    return pictures.writeBytes(name, std::string(png.begin(), png.end()));
  };
  struct Case {
    const char* range;
    float low, high;
  };
  // The range gives the heights of black and white as multiples of the height scale of 255. For
  // "-0.5 2" black lies at -127.5 and white at 510, and one step is 637.5 / 65535, about 0.0097. A
  // range that is not finite is dropped for the usual 0 to 1.
  for (const Case& c : {Case{nullptr, 0.0f, 1.0f}, Case{"-0.5 2", -0.5f, 2.0f}, Case{"nan 1", 0.0f, 1.0f}}) {
    SCOPED_TRACE(c.range ? c.range : "no range");
    window->log.recorder().clear();
    auto terrain = makeTerrain(64, heightMap("deep" + std::to_string(terrains.size()) + ".png", c.range), 6400.0f);
    Ogre::Terrain* built = terrain->getTerrain();
    ASSERT_NE(built, nullptr);
    const float span = (c.high - c.low) * 255.0f;
    EXPECT_NEAR(built->getHeightAtWorldPosition(-1600, 0, 2400), c.high * 255.0f, 0.01f);
    // The origin falls on pixel (32, 32), which is black and so shows the low end of the range.
    EXPECT_NEAR(built->getHeightAtWorldPosition(0, 0, 0), c.low * 255.0f, 0.01f);
    // Pixels 40 and 41 lie at x = 40 * 100 - 3200 = 800 and at 900. The tolerance is a tenth of a
    // step, so a lost or doubled step fails.
    EXPECT_NEAR(built->getHeightAtWorldPosition(900, 0, 2400) - built->getHeightAtWorldPosition(800, 0, 2400),
                span / 65535.0f, span / 65535.0f / 10)
        << "one 16-bit step";
    // Compared for equality, so the warning must also be absent in the two cases whose range is
    // fine or not given. The null check comes first because a std::string cannot be made from a
    // null pointer.
    EXPECT_EQ(logged("height range is ignored"), c.range && std::string(c.range) == "nan 1");
    terrain->clear();
  }
}

TEST_F(TerrainBuildTest, aBlendPictureOfAnotherSizeGivesGreenToGrassAndBlueToRock) {
  const std::string blend = pictures.writePixels("blend.png", 256, 256, [](unsigned, unsigned) {
    return Ogre::ColourValue(1.0f, 0.25f, 0.75f);
  });
  auto terrain = makeTerrain(16, flat);
  terrain->setBlendPicture(blend);
  endFrame();
  Ogre::Terrain* built = terrain->getTerrain();
  ASSERT_NE(built, nullptr);
  ASSERT_EQ(built->getLayerCount(), 3);
  // The picture has one colour throughout, so any texel would do whatever size it is scaled to.
  // The middle one keeps clear of the edges.
  const std::size_t middle = built->getLayerBlendMapSize() / 2;
  EXPECT_NEAR(built->getLayerBlendMap(1)->getBlendValue(middle, middle), 0.25f, 0.01f);
  EXPECT_NEAR(built->getLayerBlendMap(2)->getBlendValue(middle, middle), 0.75f, 0.01f);

  // Unlike a missing height, grass or rock picture, a missing blend picture is only logged and
  // does not stop the build.
  terrain->setBlendPicture("gone.png");
  endFrame();
  EXPECT_TRUE(terrain->isBuilt()) << "a missing blend picture leaves OGRE's weights";
  EXPECT_TRUE(logged("its blend picture (blendPicture) cannot be read: picture not found: gone.png"));
}

TEST_F(TerrainBuildTest, heightBandsWithAZeroOrNonFiniteFadeGiveHardStepsNeverNaN) {
  // Height 0 on the left half, 255 on the right.
  const std::string split = pictures.writeSplit("split.png", 65, Ogre::ColourValue::Black, Ogre::ColourValue::White);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Start and fade are fractions of the terrain height, where the low half is 0 and the high half
  // 1. With a fade of 0 the weight is 1 only strictly above the start, so ground exactly at the
  // start gets 0. A start or fade that is not finite gives 0 everywhere.
  struct Case {
    const char* what;
    float start, fade;
    float low, high;  // grass weight on the low and on the high half
  } cases[] = {
      {"fade 0 at the ground's own height", 0.0f, 0.0f, 0, 1},
      {"fade 0 at the top's own height", 1.0f, 0.0f, 0, 0},
      {"fade 0 between the halves", 0.5f, 0.0f, 0, 1},
      {"fade 0 below both halves", -0.5f, 0.0f, 1, 1},
      {"start NaN", nan, 0.1f, 0, 0},
      {"fade NaN", 0.5f, nan, 0, 0},
      {"fade infinite", 0.5f, inf, 0, 0},
      {"an ordinary band", 0.5f, 0.1f, 0, 1},
  };
  auto terrain = makeTerrain(16, split);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terrain->setGrassBlendHeight(c.start);
    terrain->setGrassBlendFade(c.fade);
    endFrame();
    // Each case rebuilds the terrain, so the terrain, its blend map and the map's size are fetched
    // anew after the frame end. Pointers from the case before must not be used.
    Ogre::Terrain* built = terrain->getTerrain();
    ASSERT_NE(built, nullptr);
    Ogre::TerrainLayerBlendMap* grass = built->getLayerBlendMap(1);
    const std::size_t size = built->getLayerBlendMapSize();
    // Looks at every texel for NaN, as a division by a fade of 0 would leave one just where the
    // height equals the start: 0 / 0. The two weights are read an eighth in from the left and
    // right edges, far from the slope between the halves.
    const auto check = [&](const char* pass) {
      for (std::size_t index = 0; index < size * size; ++index) {
        ASSERT_FALSE(std::isnan(grass->getBlendPointer()[index])) << pass << " texel " << index;
      }
      EXPECT_EQ(grass->getBlendValue(size / 8, size / 2), c.low) << pass;
      EXPECT_EQ(grass->getBlendValue(size - 1 - size / 8, size / 2), c.high) << pass;
    };
    check("build");
    // 0.5 is none of the expected weights, so old values that the region update left in place
    // would show in the second check. Both ways to fill the map must agree.
    std::fill_n(grass->getBlendPointer(), size * size, 0.5f);
    // The region is given in vertices, whose indices end at size - 1: 17 vertices a side make 0 to
    // 16.
    const int last = static_cast<int>(built->getSize()) - 1;
    terrain->updateBlendMapsForRegion(built, 0, 0, last, last);
    check("brush region");
  }
}

TEST_F(TerrainBuildTest, badHeightMapsLogTheirReasonAndBuildNothing) {
  const std::string text = pictures.writeBytes("notes.png", "just some words, no picture");
  // A PNG header that claims 9000 x 9000 pixels: refused before decoding.
  std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x23\x28\0\0\x23\x28\x08\x02\0\0\0\0\0\0\0", 33);
  // The header is given its length of 33 because its zero bytes would otherwise end the string
  // early: 8 bytes of signature and 25 of the IHDR chunk. The bytes 23 28 in hex are 9000.
  const std::string huge = pictures.writeBytes("huge.png", header);
  const struct {
    std::string map, reason;
  } cases[] = {{"missing.png", "picture not found: missing.png"},
               {text, "not a picture: notes.png"},
               {huge, "picture too large (9000 x 9000, at most 8192 a side): huge.png"}};
  for (const auto& c : cases) {
    window->log.recorder().clear();
    auto terrain = makeTerrain(60, c.map);
    EXPECT_FALSE(terrain->isBuilt()) << c.map;
    // A failed build must not leave an empty terrain group behind, so the group is checked as well
    // as the built flag.
    EXPECT_EQ(terrain->getTerrainGroup(), nullptr) << c.map;
    EXPECT_TRUE(logged("the terrain is not built: its height picture (heightMap) cannot be read: " + c.reason))
        << c.map;
    terrain->clear();
  }
}

TEST_F(TerrainBuildTest, setterCallsOfOneFrameRebuildOnceAtItsEndAndNeverAfterClear) {
  auto terrain = makeTerrain(16, flat);
  // The build count starts from the recorder's lines, so clearing it takes out the build that
  // makeTerrain caused.
  window->log.recorder().clear();
  terrain->setTerrainHeight(100.0f);
  terrain->setGrassTile(20.0f);
  terrain->setRockTile(30.0f);
  EXPECT_EQ(buildCount(), 0);
  endFrame();
  EXPECT_EQ(buildCount(), 1);
  // A frame without setter calls must not build again: the request is used up by the rebuild it
  // caused.
  endFrame();
  EXPECT_EQ(buildCount(), 1);

  terrain->setHeightMap("");
  endFrame();
  ASSERT_TRUE(terrain->isBuilt()) << "without a height map the terrain is flat";
  EXPECT_EQ(terrain->getTerrain()->getHeightAtWorldPosition(0, 0, 0), 0.0f);

  // This leaves a rebuild waiting when clear is called. Neither that one nor the height set
  // afterwards may bring the cleared terrain back at the next frame end.
  terrain->setHeightMap(flat);
  terrain->clear();
  window->log.recorder().clear();
  terrain->setTerrainHeight(50.0f);
  endFrame();
  EXPECT_EQ(buildCount(), 0);
}

TEST_F(TerrainBuildTest, nonFiniteSizesAndPositionsAreRefused) {
  auto terrain = makeTerrain(16, flat);
  // A size is accepted by the setter and refused when the terrain is built, so a finite width is
  // enough to get it built again. A position is refused at once and keeps its last finite value,
  // here 300 for x and 0 for z.
  terrain->setTerrainWidth(std::numeric_limits<float>::infinity());
  endFrame();
  EXPECT_FALSE(terrain->isBuilt());
  EXPECT_TRUE(logged("must be finite"));
  terrain->setTerrainWidth(5000.0f);
  endFrame();
  ASSERT_TRUE(terrain->isBuilt());
  terrain->setX(300.0f);
  terrain->setX(std::nanf(""));
  terrain->setZ(std::numeric_limits<float>::infinity());
  EXPECT_EQ(terrain->getX(), 300.0f);
  EXPECT_EQ(terrain->getZ(), 0.0f);
  // No frame end lies between setX and this line: a move reaches the built terrain directly,
  // without a rebuild.
  EXPECT_EQ(terrain->getTerrain()->getPosition().x, 300.0f);
}

TEST_F(TerrainBuildTest, withLightingInactiveTheTerrainShowsItsTexturesColour) {
  // With lighting out of the way the colour seen can be compared with the texture's own, within
  // 0.06 a channel.
  engine->setShowLights(false);
  auto terrain = makeTerrain(16, flat);
  terrain->setTextureTile(2.0f);
  endFrame();
  const Ogre::ColourValue seen = centreFromAbove(1000.0f);
  EXPECT_NEAR(seen.r, kBaseColour.r, 0.06f);
  EXPECT_NEAR(seen.g, kBaseColour.g, 0.06f);
  EXPECT_NEAR(seen.b, kBaseColour.b, 0.06f);
}

TEST_F(TerrainBuildTest, aHiddenTerrainDrawsNothingAndShowsAgain) {
  engine->setShowLights(false);
  auto terrain = makeTerrain(16, flat);
  terrain->setTextureTile(2.0f);
  endFrame();
  const Ogre::ColourValue shown = centreFromAbove(1000.0f);
  // Visibility takes effect on the next drawn frame and needs no rebuild. The hidden picture is
  // compared with the shown one, so the test does not depend on a certain background colour.
  terrain->setVisibility(0);
  const Ogre::ColourValue hidden = centreFromAbove(1000.0f);
  EXPECT_GT(std::abs(hidden.r - shown.r) + std::abs(hidden.g - shown.g), 0.2f);
  terrain->setVisibility(1);
  const Ogre::ColourValue again = centreFromAbove(1000.0f);
  EXPECT_NEAR(again.r, shown.r, 0.02f);
}

TEST_F(TerrainBuildTest, aTerrainCollectedWithoutClearLeavesTheRootsFrameListeners) {
  Ogre::SceneNode* root = engine->getSceneManager()->getRootSceneNode();
  const auto nodesBefore = root->numChildren();
  // Made here and not with makeTerrain, so that this pointer is the only owner in the test. The
  // expired check below then proves that no listener or waiting rebuild keeps the terrain alive.
  auto terrain = std::make_shared<ZrvTerrain>();
  terrain->setHeightMap(flat);
  terrain->setTexturePicture(base);
  terrain->setGrassPicture(grass);
  terrain->setRockPicture(rock);
  terrain->setSegmentsW(16);
  endFrame();
  ASSERT_TRUE(terrain->isBuilt());
  const std::weak_ptr<ZrvTerrain> watched = terrain;
  terrain.reset();
  EXPECT_TRUE(watched.expired());
  // A listener left on the root would be called on a freed object in the frames that follow. The
  // frame number has to rise by exactly the ten frames drawn.
  const unsigned long firstFrame = engine->getRoot()->getNextFrameNumber();
  for (int frame = 0; frame < 10; ++frame) {
    engine->getRoot()->renderOneFrame();
    endFrame();
  }
  EXPECT_EQ(engine->getRoot()->getNextFrameNumber(), firstFrame + 10) << "every frame ran to its end";
  EXPECT_EQ(root->numChildren(), nodesBefore) << "the terrain left nothing in the scene";
}

TEST_F(TerrainBuildTest, scriptsSeeTheTerrainMembersAndBuildATerrainWithThem) {
  const std::vector<std::string> expected = {
      "init", "addToScene", "removeFromScene", "clear", "xmlId", "getNode", "name", "level", "width", "scaleV",
      "collision", "static", "mass", "friction", "restitution", "gravityX", "gravityY", "gravityZ",
      "linearVelocityX", "linearVelocityY", "linearVelocityZ", "angularVelocityX", "angularVelocityY",
      "angularVelocityZ", "x", "y", "z", "rotationX", "rotationY", "rotationZ", "gizmoEnabled", "visible",
      "terrainWidth", "terrainHeight", "terrainDepth", "segmentsW", "segmentsH", "heightMap", "normalsPicture",
      "blendPicture", "texturePicture", "textureTile", "grassPicture", "grassNormalPicture", "grassTile",
      "rockPicture", "rockNormalPicture", "rockTile", "beachPicture", "beachNormalPicture", "beachTile",
      "grassBlendHeight", "grassBlendFade", "rockBlendHeight", "rockBlendFade", "lightMap", "lightMapDirectionX",
      "lightMapDirectionY", "lightMapDirectionZ", "translateX", "translateY", "translateZ", "lightPicker",
      "shadowType", "castShadowsEnable", "fog", "RotateTowards"};
  // The probe gets the expected names and seven that must not be offered. Equality with the
  // expected list fails both for a lost member and for one too many, such as scaleU, which scripts
  // know as width.
  std::vector<std::string> candidates = expected;
  for (const char* absent : {"scaleU", "scaleX", "texture", "alpha", "guid", "remove", "polygonCollision"}) {
    candidates.emplace_back(absent);
  }
  EXPECT_EQ(offeredMembers(engine->getLua(), "ZrvTerrain", candidates), expected);
  // The script sets lightMap to 2 and reads back 1, so the test also shows that the setter's rule
  // holds for scripts. addToScene builds the terrain inside the script, with no frame end.
  const auto result = LuaState::run(engine->getLua(),
                                    "local t = ZrvTerrain.new()\nt:init()\nt.segmentsW = 16\nt.heightMap = '" + flat +
                                        "'\nt.texturePicture = '" + base + "'\nt.grassPicture = '" + grass +
                                        "'\nt.rockPicture = '" + rock +
                                        "'\nt.lightMap = 2\nt.fog = 'mist'\nt:addToScene(nil)\n"
                                        "local seen = t.lightMap .. ' ' .. t.fog .. ' ' .. t.segmentsW\n"
                                        "t:clear()\nreturn seen");
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(result.values.front().as<std::string>(), "1 mist 16");
  EXPECT_TRUE(logged("[ZrvTerrain::initTerrain] TOTAL"));
}

// Counts the collision objects whose shape is a height field, so other bodies in the world do not
// matter.
std::size_t terrainBodies(Zorvane3DEngine& engine) {
  std::size_t count = 0;
  const btCollisionObjectArray& objects = engine.getBulletWorld()->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    if (dynamic_cast<const btHeightfieldTerrainShape*>(objects[i]->getCollisionShape())) ++count;
  }
  return count;
}

TEST_F(TerrainBuildTest, playAndStopCyclesOfAGameWithACollidingTerrainLeaveOneBodyAtMost) {
  auto store = ZrvSourceFiles::getInstance();
  store->clear();
  ASSERT_TRUE(store->addSourceFile("<Quillmoor3D><Level name=\"a\"><Terrain name=\"ground\" heightMap=\"" + flat +
                                   "\" texturePicture=\"" + base + "\" grassPicture=\"" + grass +
                                   "\" rockPicture=\"" + rock +
                                   "\" segmentsW=\"16\" segmentsH=\"16\" collision=\"1\"/></Level></Quillmoor3D>"));
  // The game loads on worker threads, which a busy machine slows down: the
  // wait for them is bounded by time, not by a number of frames.
  auto settle = [&] {
    // These frames come before the first look at the counter, so that loads which start a little
    // later are not missed: a counter still at 0 would end the wait at once. The frames after it
    // let finished loads take effect.
    for (int frame = 0; frame < 4; ++frame) engine->getRoot()->renderOneFrame();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (engine->scriptLoadsInFlight > 0 && std::chrono::steady_clock::now() < deadline) {
      engine->getRoot()->renderOneFrame();
    }
    for (int frame = 0; frame < 3; ++frame) engine->getRoot()->renderOneFrame();
  };
  // A body left over from one cycle shows as 1 after stop, or as 2 after the next play, so both
  // counts are checked in each round.
  for (int cycle = 0; cycle < 30; ++cycle) {
    engine->play();
    settle();
    ASSERT_EQ(engine->getPlayStatus(), Playing) << cycle;
    EXPECT_EQ(terrainBodies(*engine), 1u) << cycle;
    engine->stop(nullptr);
    settle();
    ASSERT_EQ(engine->getPlayStatus(), Stopped) << cycle;
    EXPECT_EQ(terrainBodies(*engine), 0u) << cycle;
  }
  // The edit view still shows the document's terrain: the suite's next
  // tests start without it, as after a reload.
  store->clear();
  engine->clear();
  settle();
}

using TerrainEngineEndTest = WindowedEngineTest;

TEST_F(TerrainEngineEndTest, theEngineFreesTheTerrainOptionsBeforeTheRoot) {
  // Uses the plain engine fixture, as the test closes the engine itself. The terrain is cleared
  // and released first, so that nothing still needs the options when they go.
  auto terrain = std::make_shared<ZrvTerrain>();
  EXPECT_EQ(engine->getTerrainGlobalOptions(), Ogre::TerrainGlobalOptions::getSingletonPtr());
  ASSERT_NE(Ogre::TerrainGlobalOptions::getSingletonPtr(), nullptr);
  terrain->clear();
  terrain.reset();
  engine->onClose();
  EXPECT_EQ(Ogre::TerrainGlobalOptions::getSingletonPtr(), nullptr);
}

}  // namespace
