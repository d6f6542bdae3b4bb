/*
 * Puts a red square or a sheet of water in front of the camera, adds fogs and compares the colour
 * at the centre of the picture with what a linear fog gives at that distance. Fogs are switched,
 * hidden, bound and removed between readings, so each reading depends on the steps before it.
 */
#include "engine/environment/ZrvWater.h"
#include "engine/lighting/FogTestScene.h"
#include "engine/lighting/MaterialTestScene.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Red 4000 into a fog from 0 to 5000: a fifth red, four fifths fog.
const Ogre::ColourValue kRedInBlueFog(51 / 255.0f, 0, 204 / 255.0f, 1);
// The same distances with green: (5000 - 4000) / 5000 leaves 0.2 of the red, 51 of 255, and the
// fog adds 0.8, or 204.
const Ogre::ColourValue kRedInGreenFog(51 / 255.0f, 204 / 255.0f, 0, 1);

}  // namespace

TEST_F(FogSceneTest, aVisibleGlobalFogCoversTheSceneAndShowLightsSwitchesIt) {
  const std::string red = unlitColour(kFogTestRed);
  squareAhead(red, 4000);
  EXPECT_TRUE(nearColour(centre(), kFogTestRed, 6)) << "no fog yet: made without fog code";
  auto blue = addFog("Haze", "0x0000FF", true);
  EXPECT_TRUE(nearColour(centre(), kRedInBlueFog, 6)) << "a fog that comes on reaches materials made before it";
  engine->setShowLights(false);
  EXPECT_TRUE(nearColour(centre(), kFogTestRed, 6)) << "not white after the fog goes";
  engine->setShowLights(true);
  EXPECT_TRUE(nearColour(centre(), kRedInBlueFog, 6));
  blue->setVisible(0);
  EXPECT_TRUE(nearColour(centre(), kFogTestRed, 6)) << "the last global fog hidden";
  // Shown again first, so that the next reading tests the removal and not a fog that was already
  // hidden.
  blue->setVisible(1);
  blue->clear();
  EXPECT_TRUE(nearColour(centre(), kFogTestRed, 6)) << "the last global fog removed";
}

TEST_F(FogSceneTest, aBoundMaterialTakesItsOwnFogNoneOrTheScenes) {
  struct Case {
    const char* binding;
    Ogre::ColourValue expected;
    const char* why;
  };
  const Case cases[] = {
      {"Green", kRedInGreenFog, "a visible fog of its own"},
      {"Hidden", kFogTestRed, "an invisible fog of its own shows no fog"},
      {"Unknown", kRedInBlueFog, "an unknown name follows the scene fog"},
      {"Haze", kRedInBlueFog, "bound to the scene fog itself"},
  };
  // The blue scene fog stays on for all the cases. That way plain red proves that the hidden fog
  // overrides it, and blue proves that an unknown name falls back to it.
  auto blue = addFog("Haze", "0x0000FF", true);
  auto green = addFog("Green", "0x00FF00", false);
  auto hidden = addFog("Hidden", "0x00FF00", false);
  hidden->setVisible(0);
  const std::string red = unlitColour(kFogTestRed);
  squareAhead(red, 4000);
  for (const Case& bound : cases) {
    fogs->bindMaterialToFog(red, bound.binding);
    EXPECT_TRUE(nearColour(centre(), bound.expected, 6)) << bound.why;
  }
}

TEST_F(FogSceneTest, waterShowsItsBoundFogAndNeverTurnsWhite) {
  engine->getCamNode()->setPosition(0, 500, 0);
  // Turns the camera straight down at the water 500 below.
  engine->getCamNode()->setOrientation(Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));
  auto makeWater = [] {
    auto water = std::make_shared<ZrvWater>();
    water->init();
    water->setWidth(4000);
    water->setHeight(4000);
    water->addToScene(nullptr);
    return water;
  };
  auto water = makeWater();
  const Ogre::ColourValue own = centre();
  // Later readings are compared with this colour, so the test stops here if the water is already
  // close to white.
  ASSERT_FALSE(nearColour(own, Ogre::ColourValue::White, 40)) << own;
  // Full at 100, so water 500 away must show pure fog colour.
  auto green = addFog("Green", "0x00FF00", false, 0, 100);
  auto hidden = addFog("Hidden", "0x00FF00", false, 0, 100);
  hidden->setVisible(0);
  water->setFog("Green");
  EXPECT_TRUE(nearColour(centre(), kFogTestGreen, 6)) << "its own fog, far away";
  water->setFog("Hidden");
  EXPECT_TRUE(nearColour(centre(), own, 10)) << "an invisible fog of its own shows none";
  water->setFog("");
  water->clear();
  // A scene fog that starts beyond the water, there before or after it.
  for (const bool waterFirst : {true, false}) {
    if (waterFirst) water = makeWater();
    // Begins at 10000, far beyond the water, so it adds no colour of its own. The water must look
    // the same whether it was made before or after the scene had a fog.
    auto haze = addFog("Haze", "0x0000FF", true, 10000, 20000);
    if (!waterFirst) water = makeWater();
    water->setFog("Hidden");
    EXPECT_TRUE(nearColour(centre(), own, 10)) << (waterFirst ? "made before the scene fog" : "made after it");
    water->clear();
    haze->clear();
  }
}
