/*
 * Drives spot lights through their setters, the scene and Lua, then reads the results back from
 * the OGRE light, the billboard set, the material manager and the log. Shaft work put off to the
 * frame's end runs when a test calls wholeFrame, so the tests count builds after whole frames.
 * Lights share the name "Lamp" unless a script names its own, and since the shaft material and log
 * lines carry that name, tests that put a light in the scene clear it before they finish.
 */
#include "engine/lighting/ZrvSpotLight.h"

#include "engine/lighting/LightTestFixture.h"
#include "engine/lighting/ZrvShadowManager.h"

#include <OgreBillboard.h>
#include <OgreBillboardSet.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgreTechnique.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Spot lights on the headless engine, which has no shadow textures, with a
// stand-in for the shaft material the media hold.
class SpotLightTest : public LightTest {
 protected:
  // Without this material createVolumetricLighting would throw on its missing source and remove
  // the shafts, and the slice tests would find no billboard set.
  void SetUp() override {
    LightTest::SetUp();
    Ogre::MaterialPtr shafts = Ogre::MaterialManager::getSingleton().create(ZrvSpotLight::kShaftMaterial,
                                                                            Ogre::RGN_DEFAULT);
    // A newly created OGRE material already has a technique with one pass, so both can be indexed
    // here.
    shafts->getTechnique(0)->getPass(0)->createTextureUnitState();
  }
  // The name and the configuration are set before the light joins the scene, so a test can choose
  // between values present at that moment and changes made afterwards.
  std::shared_ptr<ZrvSpotLight> spotInScene(const std::function<void(ZrvSpotLight&)>& configure = {}) {
    auto spot = std::make_shared<ZrvSpotLight>();
    spot->setName("Lamp");
    if (configure) configure(*spot);
    spot->addToScene(nullptr);
    return spot;
  }
  // The line is logged after the scene check but before anything can fail, so this counts attempts
  // at a build, including those that find no shadow texture.
  long builds() { return logCount("createVolumetricLighting START for: Lamp"); }
};

}  // namespace

// The light never enters a scene, so these are the values it has straight after construction.
TEST_F(SpotLightTest, aNewSpotLightHasItsDefaults) {
  ZrvSpotLight spot;
  EXPECT_FLOAT_EQ(spot.getInnerAngle(), 30.0f);
  EXPECT_FLOAT_EQ(spot.getOuterAngle(), 45.0f);
  EXPECT_FLOAT_EQ(spot.getRange(), 300.0f);
  EXPECT_FLOAT_EQ(spot.getIntensity(), 1.0f);
  EXPECT_FLOAT_EQ(spot.getRotationX(), 45.0f);
  EXPECT_FLOAT_EQ(spot.getAmbient(), 0.4f);
  EXPECT_EQ(spot.getCastShadows(), -1);
  EXPECT_EQ(spot.getVolumetricEnabled(), 0);
  EXPECT_EQ(spot.getVolumetricQuality(), 100);
  EXPECT_FLOAT_EQ(spot.getVolumetricDensity(), 0.3f);
  EXPECT_EQ(spot.getVolumetricNoiseEnabled(), 1);
  EXPECT_FLOAT_EQ(spot.getVolumetricNoiseScale(), 1.0f);
  EXPECT_FLOAT_EQ(spot.getVolumetricNoiseSpeed(), 1.0f);
  EXPECT_FLOAT_EQ(spot.getVolumetricAttenuation(), 0.5f);
}

// The angle being set wins and pulls the other along: inner 60 lifts outer from 45 to 60, and
// outer 20 lowers inner from 30 to 20. Outer 120 is cut to 90 and leaves inner at 30. NaN for the
// inner angle gives 0, the low end, unlike the shaft setters, where NaN gives the high end.
TEST_F(SpotLightTest, theConeAnglesStayWithinNinetyAndInnerNeverPassesOuter) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    std::function<void(ZrvSpotLight&)> set;
    float inner;
    float outer;
  } cases[] = {
      {"inner 60 with outer 45", [](ZrvSpotLight& s) { s.setInnerAngle(60); }, 60, 60},
      {"outer 20 with inner 30", [](ZrvSpotLight& s) { s.setOuterAngle(20); }, 20, 20},
      {"outer 120", [](ZrvSpotLight& s) { s.setOuterAngle(120); }, 30, 90},
      {"inner -5", [](ZrvSpotLight& s) { s.setInnerAngle(-5); }, 0, 45},
      {"outer 0", [](ZrvSpotLight& s) { s.setOuterAngle(0); }, 0, 0},
      {"inner NaN", [nan](ZrvSpotLight& s) { s.setInnerAngle(nan); }, 0, 45},
  };
  for (const auto& c : cases) {
    // A fresh light for each case, because the expected pairs start from the defaults 30 and 45.
    auto spot = spotInScene();
    c.set(*spot);
    EXPECT_FLOAT_EQ(spot->getInnerAngle(), c.inner) << c.what;
    EXPECT_FLOAT_EQ(spot->getOuterAngle(), c.outer) << c.what;
    const Ogre::Light& light = *spot->getOgreLight();
    EXPECT_NEAR(light.getSpotlightInnerAngle().valueDegrees(), c.inner, 1e-3) << c.what << ": full angles in OGRE";
    EXPECT_NEAR(light.getSpotlightOuterAngle().valueDegrees(), c.outer, 1e-3) << c.what;
    spot->clear();
  }
}

// The expected numbers follow a reach of 5 times the range, a linear term of 0.9 / range and a
// quadratic term of 3 / range². Range 300 gives 1500, 0.003 and 3 / 90000 = 0.0000333; range 1
// gives 5, 0.9 and 3. Both 0 and -10 fall back to range 1.
TEST_F(SpotLightTest, theRangeSetsTheAttenuationAndTheIntensityScalesTheColours) {
  const struct {
    float given;
    float range;
    float reach;
    float linear;
    float quadratic;
  } cases[] = {{300, 300, 1500, 0.003f, 0.0000333f}, {1, 1, 5, 0.9f, 3}, {0, 1, 5, 0.9f, 3}, {-10, 1, 5, 0.9f, 3}};
  auto spot = spotInScene();
  for (const auto& c : cases) {
    spot->setRange(c.given);
    EXPECT_FLOAT_EQ(spot->getRange(), c.range) << c.given;
    const Ogre::Light& light = *spot->getOgreLight();
    EXPECT_FLOAT_EQ(light.getAttenuationRange(), c.reach) << c.given;
    EXPECT_FLOAT_EQ(light.getAttenuationConstant(), 1.0f) << c.given;
    // The tolerance is small because the quadratic term at range 300 is itself only about 3e-5.
    EXPECT_NEAR(light.getAttenuationLinear(), c.linear, 1e-7) << c.given;
    EXPECT_NEAR(light.getAttenuationQuadric(), c.quadratic, 1e-7) << c.given;
  }
  spot->setColor("0xFF0000");
  // Full red at half intensity reads 0.5; a negative intensity is stored as 0, which turns the
  // same red black.
  spot->setIntensity(0.5f);
  EXPECT_FLOAT_EQ(spot->getOgreLight()->getDiffuseColour().r, 0.5f);
  spot->setIntensity(-1);
  EXPECT_FLOAT_EQ(spot->getIntensity(), 0.0f);
  EXPECT_FLOAT_EQ(spot->getOgreLight()->getDiffuseColour().r, 0.0f) << "black";
  spot->clear();
}

// The pending flag rises inside the setter, so it can be read without a scene or a frame. Quality
// 100 equals the default and density is merely stored, so those two cases must leave the flag
// down.
TEST_F(SpotLightTest, shaftSettersClampAndOnlyLookChangesAskForARebuild) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    std::function<void(ZrvSpotLight&)> set;
    std::function<float(const ZrvSpotLight&)> get;
    float expected;
    bool rebuilds;
  } cases[] = {
      {"quality 0", [](ZrvSpotLight& s) { s.setVolumetricQuality(0); },
       [](const ZrvSpotLight& s) { return float(s.getVolumetricQuality()); }, 1, true},
      {"quality 500", [](ZrvSpotLight& s) { s.setVolumetricQuality(500); },
       [](const ZrvSpotLight& s) { return float(s.getVolumetricQuality()); }, 200, true},
      {"quality unchanged", [](ZrvSpotLight& s) { s.setVolumetricQuality(100); },
       [](const ZrvSpotLight& s) { return float(s.getVolumetricQuality()); }, 100, false},
      {"noise scale 0", [](ZrvSpotLight& s) { s.setVolumetricNoiseScale(0); },
       [](const ZrvSpotLight& s) { return s.getVolumetricNoiseScale(); }, 0.1f, true},
      {"noise speed 9", [](ZrvSpotLight& s) { s.setVolumetricNoiseSpeed(9); },
       [](const ZrvSpotLight& s) { return s.getVolumetricNoiseSpeed(); }, 5, true},
      {"noise speed NaN", [nan](ZrvSpotLight& s) { s.setVolumetricNoiseSpeed(nan); },
       [](const ZrvSpotLight& s) { return s.getVolumetricNoiseSpeed(); }, 5, true},
      {"attenuation -1", [](ZrvSpotLight& s) { s.setVolumetricAttenuation(-1); },
       [](const ZrvSpotLight& s) { return s.getVolumetricAttenuation(); }, 0, true},
      {"density 2", [](ZrvSpotLight& s) { s.setVolumetricDensity(2); },
       [](const ZrvSpotLight& s) { return s.getVolumetricDensity(); }, 1, false},
  };
  for (const auto& c : cases) {
    // The flag stays up until a build, so a light reused between cases would hide a setter that
    // fails to raise it.
    ZrvSpotLight spot;
    c.set(spot);
    EXPECT_FLOAT_EQ(c.get(spot), c.expected) << c.what;
    EXPECT_EQ(spot.isVolumetricRecreatePending(), c.rebuilds) << c.what;
  }
}

// Each side is twice the distance times the tangent of half the outer angle. For 45 degrees that
// is 16 × 0.41421 = 6.627 at distance 8 and 594.16 × 0.41421 = 246.109 at 297.08. An outer angle
// of 0 still makes 100 slices, each of size zero.
TEST_F(SpotLightTest, slicesStandDownTheConeAsWideAsItsHalfAngle) {
  const struct {
    float outer;
    float firstSide;
    float lastSide;
  } cases[] = {{45, 6.627417f, 246.1086f},
               {10, 16 * std::tan(5 * 0.017453292f), 2 * 297.08f * std::tan(5 * 0.017453292f)},
               {0, 0, 0}};
  for (const auto& c : cases) {
    auto spot = spotInScene([&](ZrvSpotLight& s) { s.setOuterAngle(c.outer); });
    // Enabling a light that is already in the scene builds at once, so the slices can be read
    // without running a frame.
    spot->setVolumetricEnabled(1);
    Ogre::BillboardSet* slices = spot->getVolumetricBillboards();
    ASSERT_NE(slices, nullptr) << c.outer;
    ASSERT_EQ(slices->getNumBillboards(), 100) << c.outer;
    const Ogre::Billboard* first = slices->getBillboard(0);
    const Ogre::Billboard* last = slices->getBillboard(99);
    EXPECT_FLOAT_EQ(first->getPosition().z, -8.0f) << c.outer;
    EXPECT_NEAR(last->getPosition().z, -297.08f, 1e-3) << c.outer;
    EXPECT_NEAR(first->getOwnWidth(), c.firstSide, 1e-4) << c.outer;
    // A looser tolerance than for the first slice, since the last side adds 99 rounded float
    // steps.
    EXPECT_NEAR(last->getOwnHeight(), c.lastSide, 1e-2) << c.outer;
    EXPECT_EQ(slices->getMaterial()->getName(), "Zorvane3D/LightShafts_Lamp") << c.outer;
    spot->clear();
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists("Zorvane3D/LightShafts_Lamp", Ogre::RGN_DEFAULT))
        << "the clone goes with the shafts";
  }
}

// With no shadow textures, each build leaves the rebuild pending, so it is the settings generation
// that must stop the retries. The quality change then schedules build 3, which fails under a new
// generation and earns build 4.
TEST_F(SpotLightTest, aMissingShadowTextureIsRetriedOnceAndLoggedOnce) {
  auto spot = spotInScene([](ZrvSpotLight& s) { s.setVolumetricEnabled(1); });
  // More frames than the two builds need, so that a retry repeated on each frame would show in the
  // count.
  for (int i = 0; i < 5; ++i) engine->wholeFrame();
  EXPECT_EQ(builds(), 2) << "the first build at the frame's end, then one retry";
  EXPECT_EQ(logCount("SpotLight: no shadows for Lamp"), 1);
  EXPECT_TRUE(spot->isVolumetricRecreatePending());
  ZrvShadowManager::getInstance()->setShadowQuality("Low");
  spot->setVolumetricQuality(20);
  for (int i = 0; i < 5; ++i) engine->wholeFrame();
  EXPECT_EQ(builds(), 4) << "new settings: a rebuild and one more retry";
  spot->clear();
  // The shadow manager is a singleton that outlives the test, so the changed quality must not
  // carry over to the next one.
  ZrvShadowManager::getInstance()->clear();
}

// Covers two ways for queued work to become stale. First the light is cleared and released with
// its actions still waiting, so running them must not reach the object. Then a light stays alive
// but is cleared, and the state checks inside the action have to stop the build.
TEST_F(SpotLightTest, actionsLeftForTheFrameEndDoNothingOnceTheLightIsGone) {
  auto spot = spotInScene([](ZrvSpotLight& s) { s.setVolumetricEnabled(1); });
  spot->setVolumetricQuality(10);
  spot->clear();
  spot.reset();
  lights->clear();
  engine->wholeFrame();
  EXPECT_EQ(builds(), 0);

  auto kept = spotInScene([](ZrvSpotLight& s) { s.setVolumetricEnabled(1); });
  kept->clear();
  engine->wholeFrame();
  EXPECT_EQ(builds(), 0) << "a cleared light is out of the scene";
}

// Runs the setters through the Lua properties and checks that scripts see clamped values: outer
// 120 reads back as 90.0 and quality 500 as 200. Being in the scene makes the light findable by
// kind and name, and clear ends that.
TEST_F(SpotLightTest, luaMakesASpotLightWithItsProperties) {
  run(R"lua(
    lamp = ZrvSpotLight.new()
    lamp.name = "LuaLamp"
    lamp.innerAngle = 20
    lamp.outerAngle = 120
    lamp.range = 50
    lamp.volumetricQuality = 500
    lamp.castShadows = 0
    lamp:addToScene(nil)
  )lua");
  ASSERT_NE(lights->getLightByKind(ZrvLightKind::Spot, "LuaLamp"), nullptr);
  EXPECT_EQ(eval("lamp.outerAngle"), "90.0");
  EXPECT_EQ(eval("lamp.volumetricQuality"), "200");
  // The float 0.4 has no exact binary form; widened to Lua's double and printed with 14 digits, it
  // shows its rounding.
  EXPECT_EQ(eval("lamp.ambient"), "0.40000000596046");
  // Quality is an integer property: a fractional number makes the script fail instead of being
  // rounded.
  EXPECT_FALSE(LuaState::run(engine->getLua(), "lamp.volumetricQuality = 2.5"));
  run("lamp:clear()");
  EXPECT_EQ(lights->getLightByKind(ZrvLightKind::Spot, "LuaLamp"), nullptr);
}
