// Games whose documents hold fogs and materials, played and stopped on the
// headless timed engine with the shipped schema.
#include "engine/app/ZrvEvent.h"
#include "engine/app/ZrvEventManager.h"
#include "engine/core/DocumentPlayFixture.h"
#include "engine/lighting/ZrvFog.h"
#include "engine/lighting/ZrvFogManager.h"

#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreTechnique.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Records the data of each MaterialCreated event, so a test can tell materials created during play
// from those adopted. Listening starts before any document is played, so no early event is missed.
class FogPlayTest : public DocumentPlayTest {
 protected:
  void SetUp() override {
    DocumentPlayTest::SetUp();
    ZrvFogManager::getInstance()->clear();
    listener = ZrvEventManager::getInstance()->addEventListener(
        ZrvEventEnum::MaterialCreated, [this](std::shared_ptr<ZrvEvent> event) { created.push_back(event->data); },
        ZrvListenerMode::Always);
  }
  void TearDown() override {
    // The listener captures this fixture, so it must be removed before the fixture is destroyed.
    ZrvEventManager::getInstance()->removeEventListener(ZrvEventEnum::MaterialCreated, listener);
    ZrvFogManager::getInstance()->clear();
    DocumentPlayTest::TearDown();
  }
  int listener = 0;
  std::vector<std::string> created;
};

}  // namespace

// Mist is global and green, while Own is blue and bound to "paint" alone. The two colours differ,
// so a blue pass proves that the material uses its own fog and not the scene's.
TEST_F(FogPlayTest, aPlayedDocumentsFogCoversTheSceneAndItsColourMaterialIsAdoptedAsWritten) {
  playDocument(R"(<Fog name="Mist" fogColor="0x00FF00" minDistance="10" maxDistance="900" effectAllMaterials="1"/>
                  <Fog name="Own" fogColor="0x0000FF"/>
                  <Material name="paint" color="0xFF0000" alpha="0.5" bothSides="1" fog="Own"/>
                  <Material name="plain" color="0x00FF00" smooth="0"/>)");
  EXPECT_TRUE(luaErrors().empty()) << printed;
  ZrvFogManager* fogs = ZrvFogManager::getInstance();
  ASSERT_NE(fogs->getFogByName("Mist"), nullptr);
  EXPECT_EQ(fogs->getActiveGlobalFog(), fogs->getFogByName("Mist"));
  Ogre::SceneManager& scene = *engine->getSceneManager();
  EXPECT_EQ(scene.getFogMode(), Ogre::FOG_LINEAR);
  EXPECT_EQ(scene.getFogEnd(), 900.0f);
  EXPECT_TRUE(created.empty()) << "both were made by the document's colour pass and adopted";
  const Ogre::MaterialPtr paint = Ogre::MaterialManager::getSingleton().getByName("paint", Ogre::RGN_DEFAULT);
  ASSERT_TRUE(paint);
  const Ogre::Pass& pass = *paint->getTechnique(0)->getPass(0);
  EXPECT_TRUE(pass.isTransparent()) << "its alpha";
  EXPECT_EQ(pass.getCullingMode(), Ogre::CULL_NONE) << "both sides";
  EXPECT_TRUE(pass.getFogOverride()) << "its own fog";
  // 0x0000FF has only its last byte set, and 255 becomes 1.0, which gives pure blue.
  EXPECT_EQ(pass.getFogColour(), Ogre::ColourValue::Blue);
  stopGame();
  // The registry is checked after both the stop and the new Lua state, so the test does not say
  // which of the two releases the fogs.
  engine->resetLuaState();
  EXPECT_EQ(fogs->fogCount(), 0u);
  EXPECT_EQ(scene.getFogMode(), Ogre::FOG_NONE);
}
