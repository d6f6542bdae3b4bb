/*
 * Checks the shadow settings from C++ and Lua: the fallbacks, when a change rebuilds the lights,
 * and the return to defaults. The manager is one object per process, so the fixture clears it
 * before and after each case; a quality set in one would otherwise carry over into the next.
 * Rebuilds are read from a counter on the fixture's light.
 */
#include "engine/lighting/ZrvShadowManager.h"

#include "engine/lighting/LightTestFixture.h"

#include <OgreSceneManager.h>

#include <cmath>
#include <limits>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class ShadowSettingsTest : public LightTest {
 protected:
  void SetUp() override {
    LightTest::SetUp();
    shadows = ZrvShadowManager::getInstance();
    shadows->clear();
  }
  void TearDown() override {
    shadows->clear();
    LightTest::TearDown();
  }
  ZrvShadowManager* shadows = nullptr;
};

}  // namespace

TEST_F(ShadowSettingsTest, qualityNamesChooseTheTextureSize) {
  const struct {
    const char* written;
    int size;
    const char* read;
  } cases[] = {{"Low", 512, "Low"},   {"Medium", 1024, "Medium"}, {"Very High", 4096, "Very High"},
               {"High", 2048, "High"}, {"low", 2048, "High"},      {"", 2048, "High"}};
  // Names match exactly: "low" is not "Low", so it gives 2048 and reads back as "High".
  for (const auto& c : cases) {
    shadows->setShadowQuality(c.written);
    EXPECT_EQ(shadows->getShadowTextureSize(), c.size) << c.written;
    EXPECT_EQ(shadows->getShadowQualityString(), c.read) << c.written;
  }
}

TEST_F(ShadowSettingsTest, distancesThatAreNotPositiveNumbersGiveTheDefault) {
  for (float distance : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    // Moves the distance off the default first, so finding 3000 afterwards proves that the bad
    // value was replaced and not just ignored.
    shadows->setShadowDistance(100.0f);
    shadows->setShadowDistance(distance);
    EXPECT_FLOAT_EQ(shadows->getShadowDistance(), 3000.0f) << distance;
  }
  shadows->setShadowDistance(250.0f);
  EXPECT_FLOAT_EQ(shadows->getShadowDistance(), 250.0f);
}

TEST_F(ShadowSettingsTest, changesRebuildDirectionalShadowsOnlyWhileShadowsRender) {
  auto sun = addLight("Sun", ZrvLightKind::Directional);
  shadows->setShadowQuality("Low");
  EXPECT_EQ(sun->shadowRebuilds, 0) << "no shadows yet: the next set-up reads the value";
  // Set directly on the scene manager with no request filed, since the technique alone decides
  // whether a change rebuilds.
  engine->getSceneManager()->setShadowTechnique(Ogre::SHADOWTYPE_TEXTURE_MODULATIVE);
  shadows->setShadowQuality("Low");
  shadows->setShadowDistance(3000.0f);
  EXPECT_EQ(sun->shadowRebuilds, 0) << "unchanged values";
  shadows->setShadowQuality("Medium");
  shadows->setShadowDistance(10.0f);
  // One rebuild for each of the two setter calls; they are not gathered into one.
  EXPECT_EQ(sun->shadowRebuilds, 2);
}

TEST_F(ShadowSettingsTest, luaReadsAndWritesTheSettingsAndCannotSetTheSize) {
  run(R"lua(
    engine.shadowManager.shadowQuality = "Very High"
    engine.shadowManager.shadowDistance = 500
  )lua");
  EXPECT_EQ(eval("engine.shadowManager.textureSize"), "4096");
  EXPECT_EQ(eval("engine.shadowManager.shadowQuality"), "Very High");
  EXPECT_EQ(shadows->getShadowDistance(), 500.0f);
  EXPECT_FALSE(LuaState::run(engine->getLua(), "engine.shadowManager.textureSize = 512"));
  EXPECT_EQ(shadows->getShadowTextureSize(), 4096);

  // The manager outlives the Lua state, so its settings have to be reset along with it.
  engine->resetLuaState();
  EXPECT_EQ(eval("engine.shadowManager.textureSize"), "2048");
  EXPECT_EQ(eval("engine.shadowManager.shadowDistance"), "3000.0");
}
