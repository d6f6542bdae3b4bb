// Games whose documents place directional and spot lights, played and
// stopped on the headless timed engine with the shipped schema.
#include "engine/core/PlayDocumentFixture.h"
#include "engine/lighting/ZrvDirectionalLight.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/lighting/ZrvShadowManager.h"
#include "engine/lighting/ZrvSpotLight.h"

#include <OgreBillboardSet.h>
#include <OgreMaterialManager.h>
#include <OgreSceneManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Supplies the two materials the lights need, since these tests create them by hand. Clearing the
// lights comes before the base teardown, while the engine they belong to is still there.
class LightsPlayTest : public PlayDocumentTest {
 protected:
  void SetUp() override {
    PlayDocumentTest::SetUp();
    auto& materials = Ogre::MaterialManager::getSingleton();
    materials.create("defaultMaterial", Ogre::RGN_DEFAULT);
    // The texture unit is needed because the shafts use a copy of this material and put the shadow
    // texture in its first unit.
    materials.create(ZrvSpotLight::kShaftMaterial, Ogre::RGN_DEFAULT)
        ->getTechnique(0)
        ->getPass(0)
        ->createTextureUnitState();
  }
  void TearDown() override {
    ZrvLightManager::getInstance()->clear();
    PlayDocumentTest::TearDown();
  }
};

constexpr const char* kBothLights =
    R"(<DirectionalLight name="Sun" rotationX="90" castShadows="1" effectAllMaterials="1" shadowDistance="0.5"/>
       <SpotLight name="Lamp" y="300" rotationX="90" castShadows="1" volumetricEnabled="1" volumetricQuality="40"
                  volumetricNoiseScale="3" outerAngle="30" range="500"/>)";

}  // namespace

TEST_F(LightsPlayTest, aDocumentsLightsEnterTheSceneWithTheirAttributes) {
  playDocument(kBothLights);
  EXPECT_EQ(luaErrors(), std::vector<std::string>{});
  ZrvLightManager* lights = ZrvLightManager::getInstance();
  auto* sun = dynamic_cast<ZrvDirectionalLight*>(lights->getLightByKind(ZrvLightKind::Directional, "Sun"));
  auto* lamp = dynamic_cast<ZrvSpotLight*>(lights->getLightByKind(ZrvLightKind::Spot, "Lamp"));
  ASSERT_NE(sun, nullptr);
  ASSERT_NE(lamp, nullptr);
  // The document's 0.5 is kept as a ratio, not turned into a distance and lost.
  EXPECT_FLOAT_EQ(sun->getShadowDistanceRatio(), 0.5f);
  EXPECT_FLOAT_EQ(lamp->getOuterAngle(), 30.0f);
  EXPECT_FLOAT_EQ(lamp->getRange(), 500.0f);
  EXPECT_EQ(lamp->getVolumetricQuality(), 40);
  // The shafts are built by work deferred to a frame's end, so a few frames pass before the
  // billboards are counted: one for each step of quality, here 40.
  for (int index = 0; index < 4; ++index) frame();
  ASSERT_NE(lamp->getVolumetricBillboards(), nullptr) << "built at a frame's end";
  EXPECT_EQ(lamp->getVolumetricBillboards()->getNumBillboards(), 40u);
  stopGame();
  // Stopping shows the document again. Lights left over from the played game would raise the count
  // above two.
  EXPECT_EQ(lights->getAllLights().size(), 2u) << "the stopped document's lights, once each";
}

TEST_F(LightsPlayTest, fiftyPlaysAndStopsWithShaftsAndARebuildPendingLeaveNothingBehind) {
  for (int cycle = 0; cycle < 50; ++cycle) {
    playDocument(kBothLights);
    auto* lamp =
        dynamic_cast<ZrvSpotLight*>(ZrvLightManager::getInstance()->getLightByKind(ZrvLightKind::Spot, "Lamp"));
    ASSERT_NE(lamp, nullptr) << cycle;
    frame();
    // Queues a rebuild with no frame after it, so the game stops while the work is still waiting
    // for a lamp that is about to go.
    lamp->setVolumetricQuality(10 + cycle);
    ASSERT_TRUE(lamp->isVolumetricRecreatePending()) << cycle;
    ASSERT_EQ(luaErrors(), std::vector<std::string>{}) << cycle;
    stopGame();
    // The stopped game's document is shown again, with its lights.
    ASSERT_EQ(ZrvLightManager::getInstance()->getAllLights().size(), 2u) << cycle;
    // At most one request for each of the two lights; a request left by an earlier cycle would
    // push the count past that.
    ASSERT_LE(ZrvShadowManager::getInstance()->textureShadowRequestCount(), 2u) << cycle;
  }
  ZrvLightManager::getInstance()->clear();
  // Deferred work runs at the end of the frame after next, so two frames empty the queue before
  // the final checks.
  frame();
  frame();
  EXPECT_EQ(ZrvShadowManager::getInstance()->textureShadowRequestCount(), 0u);
  // Both names are derived from the lamp's, which is the same in each cycle, so whatever a cycle
  // left behind would be found here.
  EXPECT_FALSE(engine->getSceneManager()->hasBillboardSet("Lamp_volumetric"));
  EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists("Zorvane3D/LightShafts_Lamp", Ogre::RGN_DEFAULT));
}
