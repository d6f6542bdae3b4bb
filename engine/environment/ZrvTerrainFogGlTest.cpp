/*
 * Renders a terrain from 500 units up and compares the centre pixel with and without fog, to show
 * that a terrain takes the fog it is bound to and ignores a scene-wide one. The fixture empties
 * the shared fog manager around each test, so that no fog carries over. Each test first records
 * the terrain's own colour as its baseline, then changes the fogs and compares again.
 */
#include "engine/environment/TerrainTestFixture.h"
#include "engine/lighting/ColorUtils.h"
#include "engine/lighting/ZrvFog.h"
#include "engine/lighting/ZrvFogManager.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class TerrainFogTest : public TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    ZrvFogManager::getInstance()->clear();
  }
  void TearDown() override {
    ZrvFogManager::getInstance()->clear();
    TerrainTest::TearDown();
  }
  std::shared_ptr<ZrvFog> addFog(const std::string& name, const Ogre::ColourValue& colour, bool global) {
    auto fog = std::make_shared<ZrvFog>();
    fog->setName(name);
    fog->setFogColor(ColorUtils::colorToString(colour));
    fog->setMinDistance(0);
    // The camera of these tests is 500 units away, five times the end distance, so a fogged pixel
    // is purely the fog's colour.
    fog->setMaxDistance(100);
    fog->setEffectAllMaterials(global ? 1 : 0);
    fog->addToScene();
    return fog;
  }
  static bool near(const Ogre::ColourValue& actual, const Ogre::ColourValue& expected) {
    // Alpha is left out, and 0.03 is about 8 steps of an 8-bit channel.
    return std::abs(actual.r - expected.r) < 0.03f && std::abs(actual.g - expected.g) < 0.03f &&
           std::abs(actual.b - expected.b) < 0.03f;
  }
};

}  // namespace

TEST_F(TerrainFogTest, aTerrainBoundToAVisibleFogReadsItFarAway) {
  auto terrain = makeTerrain(64, flat);
  terrain->setName("Land");
  const Ogre::ColourValue own = centreFromAbove(500);
  auto green = addFog("Green", Ogre::ColourValue(0, 1, 0), false);
  terrain->setFog("Green");
  const Ogre::ColourValue fogged = centreFromAbove(500);
  EXPECT_TRUE(near(fogged, Ogre::ColourValue(0, 1, 0))) << fogged << " own " << own;
  green->setVisible(0);
  const Ogre::ColourValue hidden = centreFromAbove(500);
  EXPECT_TRUE(near(hidden, own)) << "an invisible fog of its own shows none: " << hidden;
}

TEST_F(TerrainFogTest, anUnboundTerrainUnderAGlobalFogShowsItsTextureWhenEverItWasMade) {
  auto before = makeTerrain(64, flat);
  const Ogre::ColourValue own = centreFromAbove(500);
  // Rules out a blank white picture, against which the later comparisons would say nothing about
  // the texture.
  ASSERT_FALSE(near(own, Ogre::ColourValue::White)) << own;
  auto haze = addFog("Haze", Ogre::ColourValue(0, 0, 1), true);
  const Ogre::ColourValue madeBefore = centreFromAbove(500);
  EXPECT_TRUE(near(madeBefore, own)) << "made before the scene fog: " << madeBefore;
  // The second terrain is built while the fog exists, which covers the opposite order of creation.
  before->clear();
  auto after = makeTerrain(64, flat);
  const Ogre::ColourValue madeAfter = centreFromAbove(500);
  EXPECT_TRUE(near(madeAfter, own)) << "made under the scene fog: " << madeAfter;
  haze->clear();
  const Ogre::ColourValue gone = centreFromAbove(500);
  EXPECT_TRUE(near(gone, own)) << "the scene fog gone: " << gone;
}
