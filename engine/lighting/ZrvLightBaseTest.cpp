/*
 * Pins down how a light's settings reach its OGRE light, its node and the manager's registry, and
 * which changes are held back. Tests that need a light in the scene get one from addLight, while
 * those about stored values use a bare TestLight that never enters the registry. Results are read
 * from the light's getters, from the OGRE light, or from the manager by name.
 */
#include "engine/lighting/ZrvLightBase.h"

#include "engine/lighting/LightTestFixture.h"

#include <OgreLight.h>
#include <OgreSceneNode.h>

#include <limits>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using LightBaseTest = LightTest;

}  // namespace

TEST_F(LightBaseTest, aNewLightReadsTheDefaults) {
  TestLight light;
  EXPECT_EQ(light.getColor(), "0xFFFFFF");
  EXPECT_EQ(light.getAmbientColor(), "0xFFFFFF");
  EXPECT_FLOAT_EQ(light.getDiffuse(), 1.0f);
  EXPECT_FLOAT_EQ(light.getSpecular(), 1.0f);
  EXPECT_EQ(light.getXmlId(), -1);
  EXPECT_EQ(light.getCastShadows(), -1);
  EXPECT_EQ(light.getGizmoEnabled(), 1);
  EXPECT_EQ(light.getVisible(), 1);
  EXPECT_FLOAT_EQ(light.getShadowDistance(), 0.0f);
  EXPECT_EQ(light.getEffectAllMaterials(), 0);
  EXPECT_EQ(light.getNode(), nullptr);
}

TEST_F(LightBaseTest, ambientIsClampedAndCapturedForBakingOnlyBeforeInit) {
  // Each pair is the value written and the value expected. The ambient colour is still white, so
  // the red channel of the contribution equals the captured factor itself.
  const std::pair<float, float> cases[] = {{-2.0f, 0.0f}, {5.0f, 1.0f}, {0.25f, 0.25f}};
  for (const auto& [written, stored] : cases) {
    TestLight light;
    light.setAmbient(written);
    EXPECT_FLOAT_EQ(light.getAmbient(), stored) << written;
    EXPECT_FLOAT_EQ(light.getBakeAmbientContribution().r, stored) << written;
  }
  TestLight late;
  late.setAmbientColor("0x808080");
  late.init();
  late.setAmbient(0.1f);
  EXPECT_FLOAT_EQ(late.getAmbient(), 0.1f);
  // The 0.1 came after init and so was not captured: 0x80 is 128, times the default factor 1.
  EXPECT_FLOAT_EQ(late.getBakeAmbientContribution().r, 128 / 255.0f) << "factor 1 when never set before init";
  late.setAmbient(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(late.getAmbient(), 0.1f);
}

TEST_F(LightBaseTest, colourTimesTheFactorsGivesTheOgreColours) {
  auto light = addLight("Lamp");
  light->setDiffuse(0.5f);
  light->setSpecular(0.25f);
  light->setColor("#FF0000");
  // The factor scales alpha as well, so a diffuse of 0.5 turns red with alpha 1 into (0.5, 0, 0,
  // 0.5).
  EXPECT_EQ(light->getOgreLight()->getDiffuseColour(), Ogre::ColourValue(0.5f, 0, 0, 0.5f));
  EXPECT_EQ(light->getOgreLight()->getSpecularColour(), Ogre::ColourValue(0.25f, 0, 0, 0.25f));
  light->setColor(0x00FF00);
  EXPECT_EQ(light->getColor(), "0x00FF00");
}

TEST_F(LightBaseTest, renamingMovesTheRegistrationWithTheEffectAllFlag) {
  auto light = addLight("A");
  light->setEffectAllMaterials(1);
  Ogre::Light* ogre = light->getOgreLight();
  light->setName("B");
  EXPECT_EQ(lights->getLightByName("A"), nullptr);
  EXPECT_FALSE(lights->getLightEffectAllMaterials("A"));
  EXPECT_EQ(lights->getLightObjectByName("A"), nullptr);
  EXPECT_EQ(lights->getLightByName("B"), ogre);
  EXPECT_TRUE(lights->getLightEffectAllMaterials("B"));
  EXPECT_EQ(lights->getLightObjectByName("B"), light.get());

  // This light has no OGRE light yet, so setName stores "C" and registers nothing. That is also
  // why the registry is empty once the first light gives up its name.
  auto outside = std::make_shared<TestLight>();
  outside->setName("C");
  EXPECT_EQ(lights->getLightByName("C"), nullptr) << "not in the scene yet";
  light->setName("");
  EXPECT_TRUE(lights->getAllLights().empty());
}

TEST_F(LightBaseTest, theNodeFollowsThePositionAndGoesWithTheScene) {
  auto light = addLight("Lamp");
  light->setX(1);
  light->setY(2);
  light->setZ(3);
  ASSERT_NE(light->getNode(), nullptr);
  EXPECT_EQ(light->getNode()->getPosition(), Ogre::Vector3(1, 2, 3));
  EXPECT_TRUE(light->debugModel);
  light->removeFromScene();
  EXPECT_EQ(light->getNode(), nullptr);
  EXPECT_FALSE(light->debugModel);
  EXPECT_EQ(lights->getLightByName("Lamp"), light->getOgreLight()) << "the OGRE light stays registered";
  // Repeated removal and clearing must be harmless, whichever of them came first.
  light->removeFromScene();
  light->clear();
  light->clear();
  EXPECT_EQ(lights->getLightByName("Lamp"), nullptr);
}

TEST_F(LightBaseTest, onlyGizmoValueOneMakesTheDebugModel) {
  auto light = addLight("Lamp");
  light->setGizmoEnabled(2);
  EXPECT_FALSE(light->debugModel);
  light->setGizmoEnabled(1);
  EXPECT_TRUE(light->debugModel);
}

TEST_F(LightBaseTest, settingsRefreshTheLightingOnlyWhenTheyChange) {
  auto light = addLight("Lamp");
  engine->setShowLights(false);
  // Writing the field directly turns the lights on without a refresh, so the OGRE light stays dark
  // until some setter asks for one. Setting visible to 1 again returns early; castShadows going
  // from -1 to 1 does refresh.
  engine->showLights = true;
  light->setVisible(1);
  EXPECT_FALSE(light->getOgreLight()->getVisible()) << "an unchanged value refreshes nothing";
  light->setCastShadows(1);
  EXPECT_TRUE(light->getOgreLight()->getVisible());

  TestLight early;
  early.setCastShadows(0);
  EXPECT_EQ(early.getCastShadows(), 0);
}
