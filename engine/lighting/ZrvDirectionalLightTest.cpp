/*
 * Checks directional lights against a headless engine, from direction and shadow distance to
 * naming and Lua access. Most tests get a light called "Sun" from sunInScene, change it or the
 * camera, and compare its getters with the OGRE light, the node, the light manager or the log.
 * Shadow setup fails in this engine, so the tests cover the distance arithmetic and the failure
 * path. A test that places a light takes it out again at its end.
 */
#include "engine/lighting/ZrvDirectionalLight.h"

#include "engine/app/ZrvEventManager.h"
#include "engine/app/ZrvFarClipChangedEvent.h"
#include "engine/lighting/LightTestFixture.h"
#include "engine/lighting/ZrvShadowManager.h"

#include <OgreCamera.h>
#include <OgreLight.h>
#include <OgreSceneNode.h>

#include <functional>
#include <limits>
#include <memory>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class DirectionalLightTest : public LightTest {
 protected:
  // The settings are applied before addToScene, so the first shadow decision already sees them.
  // The light is made through make_shared because its far-clip listener needs a weak pointer to
  // it.
  std::shared_ptr<ZrvDirectionalLight> sunInScene(const std::function<void(ZrvDirectionalLight&)>& configure = {}) {
    auto sun = std::make_shared<ZrvDirectionalLight>();
    sun->setName("Sun");
    if (configure) configure(*sun);
    sun->addToScene(nullptr);
    return sun;
  }
  void fireFarClip(float farClip) {
    // The camera is changed before the event is sent, because the listener reads the camera and
    // not the event's figure.
    engine->getCamera()->setFarClipDistance(farClip);
    engine->fireEvents(ZrvEventEnum::FarClipChanged,
                       std::make_shared<ZrvFarClipChangedEvent>(ZrvEventEnum::FarClipChanged, farClip));
  }
};

::testing::AssertionResult near(const Ogre::Vector3& actual, const Ogre::Vector3& expected) {
  // Sines and cosines of 90 degrees are not exact in float, so an exact comparison would fail.
  if (actual.positionEquals(expected, 1e-5f)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " instead of " << expected;
}

}  // namespace

TEST_F(DirectionalLightTest, theAnglesOrTheQuaternionGiveTheDirectionTheNodeShinesAlong) {
  const struct {
    const char* what;
    std::function<void(ZrvDirectionalLight&)> set;
    Ogre::Vector3 direction;
  } cases[] = {
      {"rotationX 90", [](ZrvDirectionalLight& l) { l.setRotationX(90); }, {0, -1, 0}},
      {"rotationY 90", [](ZrvDirectionalLight& l) {
         // Clears the default 45 degrees, which would otherwise tilt the result to (0.707, -0.707,
         // 0).
         l.setRotationX(0);
         l.setRotationY(90);
       }, {1, 0, 0}},
      {"the default 45", [](ZrvDirectionalLight&) {}, {0, -0.7071068f, 0.7071068f}},
      {"the identity quaternion", [](ZrvDirectionalLight& l) { l.setOrientationW(1); }, {0, 0, -1}},
      {"rotationX 90 and rotationZ 90", [](ZrvDirectionalLight& l) {
         // X turns +Z down to (0, -1, 0), then Z turns that to (1, 0, 0); the opposite order would
         // leave it at (0, -1, 0).
         l.setRotationX(90);
         l.setRotationZ(90);
       }, {1, 0, 0}},
      {"back to the angles after the quaternion", [](ZrvDirectionalLight& l) {
         // The setter called last decides the mode, so the quaternion set here must not show in
         // the result.
         l.setOrientationW(1);
         l.setRotationX(90);
       }, {0, -1, 0}},
  };
  for (const auto& c : cases) {
    auto sun = sunInScene(c.set);
    EXPECT_TRUE(near(sun->getDirection(), c.direction)) << c.what;
    // Read back from the node as well, since getDirection could be right while the node was not
    // turned.
    const Ogre::Vector3 nodeAxis = sun->getNode()->getOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
    EXPECT_TRUE(near(nodeAxis, c.direction)) << c.what << ": the node";
    // Frees the name "Sun" for the next case.
    sun->clear();
  }
}

TEST_F(DirectionalLightTest, aNewLightHasTheSunsDefaults) {
  // Can live on the stack because it is never initialised, so no listener needs a weak pointer to
  // it.
  ZrvDirectionalLight sun;
  EXPECT_FLOAT_EQ(sun.getRotationX(), 45.0f);
  EXPECT_FLOAT_EQ(sun.getSpecular(), 0.3f);
  EXPECT_FLOAT_EQ(sun.getAmbient(), 1.0f);
  // -1 is neither on nor off: the light casts when an object asks for it.
  EXPECT_EQ(sun.getCastShadows(), -1);
  EXPECT_FLOAT_EQ(sun.getShadowDistance(), 0.0f);
}

TEST_F(DirectionalLightTest, aFractionFollowsTheFarClipAndOtherDistancesAreAbsolute) {
  engine->getCamera()->setFarClipDistance(5000);
  // With castShadows 0, placing the light does not attempt a setup, whose failure would write to
  // the distance.
  auto sun = sunInScene([](ZrvDirectionalLight& l) { l.setCastShadows(0); });
  const struct {
    float given;
    float distance;
    float ratio;
  } cases[] = {{0.5f, 2500, 0.5f}, {1.0f, 5000, 1.0f}, {1.5f, 1.5f, 0.0f}, {250.0f, 250, 0.0f}, {0.0f, 0, 0.0f}};
  for (const auto& c : cases) {
    sun->setShadowDistance(c.given);
    EXPECT_FLOAT_EQ(sun->getShadowDistance(), c.distance) << c.given;
    EXPECT_FLOAT_EQ(sun->getShadowDistanceRatio(), c.ratio) << c.given;
  }
  sun->setShadowDistance(0.5f);
  // 0.5 of 8000 is 4000.
  fireFarClip(8000);
  EXPECT_FLOAT_EQ(sun->getShadowDistance(), 4000.0f) << "event 24";
  // An absolute distance sets the fraction to 0, which is what makes the next far-clip change pass
  // it by.
  sun->setShadowDistance(100.0f);
  fireFarClip(2000);
  EXPECT_FLOAT_EQ(sun->getShadowDistance(), 100.0f) << "an absolute distance stays";
  sun->clear();
  fireFarClip(3000);
  EXPECT_FLOAT_EQ(sun->getShadowDistance(), 100.0f) << "a cleared light no longer listens";
}

TEST_F(DirectionalLightTest, shadowDistancesThatAreNoFiniteNumberAreIgnored) {
  engine->getCamera()->setFarClipDistance(5000);
  auto sun = sunInScene([](ZrvDirectionalLight& l) { l.setCastShadows(0); });
  const float inf = std::numeric_limits<float>::infinity();
  // One fraction and one absolute distance, so both branches of the setter have a state to lose.
  for (const float held : {0.5f, 250.0f}) {
    sun->setShadowDistance(held);
    const float distance = sun->getShadowDistance();
    const float ratio = sun->getShadowDistanceRatio();
    const bool casts = sun->getOgreLight()->getCastShadows();
    for (const float given : {std::numeric_limits<float>::quiet_NaN(), inf, -inf}) {
      sun->setShadowDistance(given);
      // Compared exactly: an ignored value must leave the fields untouched, not recomputed to
      // something close.
      EXPECT_EQ(sun->getShadowDistance(), distance) << held << " then " << given;
      EXPECT_EQ(sun->getShadowDistanceRatio(), ratio) << held << " then " << given;
      EXPECT_EQ(sun->getOgreLight()->getCastShadows(), casts) << held << " then " << given;
    }
  }
  sun->clear();
}

TEST_F(DirectionalLightTest, aScriptsFarClipRescalesTheShadowBeforeTheAssignmentReturns) {
  auto sun = sunInScene([](ZrvDirectionalLight& l) { l.setCastShadows(1); });
  // Set after placing, because a failed setup while placing would put the distance back to 0.
  sun->setShadowDistance(0.5f);
  play();
  // No event is fired by hand: the script's assignment itself must reach the light, giving 0.5 of
  // 5000.
  run("setCamera.maxDistance = 5000");
  EXPECT_FLOAT_EQ(sun->getShadowDistance(), 2500.0f);
  sun->clear();
}

TEST_F(DirectionalLightTest, anInfiniteFarClipOrOneOfAMillionCountsAsTenThousand) {
  auto sun = sunInScene();
  const struct {
    float farClip;
    // The pair 1,000,000 and 999,999 pins the limit as exclusive.
    float counted;
  } cases[] = {{1000000, 10000}, {0, 10000}, {999999, 999999}, {5000, 5000}};
  for (const auto& c : cases) {
    engine->getCamera()->setFarClipDistance(c.farClip);
    EXPECT_FLOAT_EQ(sun->currentCameraFarClip(), c.counted) << c.farClip;
  }
  sun->clear();
}

TEST_F(DirectionalLightTest, shadowsThatCannotBeMadeAreLoggedOnceAndTheLightRunsWithout) {
  // The headless engine has no texture manager: no shadow texture.
  auto sun = sunInScene([](ZrvDirectionalLight& l) { l.setCastShadows(1); });
  lights->updateLightingState();
  // A failure leaves the distance at 0 and the OGRE light not casting, so this call gets past its
  // early returns and asks again. The log must still hold one line.
  sun->enableShadowsIfNeeded();
  EXPECT_EQ(logCount("DirectionalLight: no shadows for Sun: no shadow texture could be made"), 1);
  EXPECT_FLOAT_EQ(sun->getShadowDistance(), 0.0f);
  EXPECT_FALSE(sun->getOgreLight()->getCastShadows());
  // A refused request must not stay on file with the manager.
  EXPECT_EQ(ZrvShadowManager::getInstance()->textureShadowRequestCount(), 0u);
  EXPECT_EQ(engine->getSceneManager()->getShadowTechnique(), Ogre::SHADOWTYPE_NONE);
  sun->clear();
}

TEST_F(DirectionalLightTest, castShadowsZeroNeverAsksForShadows) {
  auto sun = sunInScene([](ZrvDirectionalLight& l) { l.setCastShadows(0); });
  // An object's demand would be enough for the default -1, but 0 is checked first.
  lights->markLightNeedsShadows("Sun");
  lights->updateLightingState();
  // A request would fail here and be logged, so the missing line shows that none was filed.
  EXPECT_EQ(logCount("no shadows for Sun"), 0);
  EXPECT_FALSE(sun->getOgreLight()->getCastShadows());
  sun->clear();
}

TEST_F(DirectionalLightTest, aClearedLightKeepsItsSettingsAndEntersTheSceneAgain) {
  auto sun = sunInScene([](ZrvDirectionalLight& l) {
    l.setRotationX(90);
    l.setColor("0xFF8000");
    l.setShadowDistance(120);
  });
  sun->clear();
  EXPECT_EQ(sun->getOgreLight(), nullptr);
  EXPECT_EQ(lights->getLightByName("Sun"), nullptr);
  // clear dropped the OGRE light, so this placement makes a new one and must give it the type, the
  // colour and the name entry again.
  sun->addToScene(nullptr);
  ASSERT_NE(sun->getOgreLight(), nullptr);
  EXPECT_EQ(lights->getLightByName("Sun"), sun->getOgreLight());
  EXPECT_EQ(lights->getLightByKind(ZrvLightKind::Directional, "Sun"), sun.get());
  EXPECT_EQ(sun->getColor(), "0xFF8000");
  EXPECT_EQ(sun->getOgreLight()->getType(), Ogre::Light::LT_DIRECTIONAL);
  EXPECT_TRUE(near(sun->getDirection(), {0, -1, 0}));
  sun->clear();
}

TEST_F(DirectionalLightTest, twoLightsOfOneNameEachGetAnOgreLight) {
  auto first = sunInScene();
  // The first light holds the name in OGRE, so this one is created there without a name.
  auto second = sunInScene();
  ASSERT_NE(second->getOgreLight(), nullptr);
  EXPECT_NE(first->getOgreLight(), second->getOgreLight());
  EXPECT_EQ(lights->getLightByName("Sun"), second->getOgreLight()) << "the later light takes the name";
  first->clear();
  second->clear();
}

TEST_F(DirectionalLightTest, luaMakesALightWithItsProperties) {
  run(R"lua(
    sun = ZrvDirectionalLight.new()
    sun.name = "LuaSun"
    sun.rotationX = 90
    sun.shadowDistance = 0.5
    sun.color = "0x00FF00"
    sun.castShadows = 0
    sun:init()
    sun:addToScene()
  )lua");
  ASSERT_NE(lights->getLightByName("LuaSun"), nullptr);
  // The integer 90 comes back as "90.0" because the property is stored as a float.
  EXPECT_EQ(eval("sun.rotationX"), "90.0");
  EXPECT_EQ(eval("sun.color"), "0x00FF00");
  // 0.3 held as a float and widened to Lua's double shows its rounding error.
  EXPECT_EQ(eval("sun.specular"), "0.30000001192093");
  EXPECT_EQ(eval("sun:getNode() ~= nil"), "true");
  // A string that is no number must make the script fail.
  EXPECT_FALSE(LuaState::run(engine->getLua(), "sun.rotationX = 'up'"));
  run("sun:remove()");
  EXPECT_EQ(lights->getLightByName("LuaSun"), nullptr);
}
