/*
 * Checks how fogs that are added, renamed, hidden and cleared show up in the manager's registry
 * and in the fog settings of OGRE's scene manager and material passes. The manager is one object
 * for the whole process, so the fixture empties it before and after each test. Many expectations
 * read OGRE's state straight after a setter on a fog, without calling updateFogState, and so also
 * check that the setter triggers the recomputation.
 */
#include "engine/lighting/ZrvFogManager.h"

#include "engine/lighting/LightTestFixture.h"
#include "engine/lighting/ZrvFog.h"

#include <OgreSceneManager.h>

#include <cmath>
#include <limits>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class FogTest : public LightTest {
 protected:
  void SetUp() override {
    LightTest::SetUp();
    fogs = ZrvFogManager::getInstance();
    fogs->clear();
  }
  void TearDown() override {
    // Cleared before the base fixture goes, because clearing also resets the fog of the engine's
    // scene manager.
    fogs->clear();
    LightTest::TearDown();
  }

  // Name and global flag are set before addToScene, so registration already sees both. The
  // returned pointer is a second owner beside the registry.
  std::shared_ptr<ZrvFog> addFog(const std::string& name, bool global, const std::string& colour = "0x0000FF") {
    auto fog = std::make_shared<ZrvFog>();
    fog->setName(name);
    fog->setFogColor(colour);
    fog->setEffectAllMaterials(global ? 1 : 0);
    fog->addToScene();
    return fog;
  }
  Ogre::SceneManager& scene() { return *engine->getSceneManager(); }

  ZrvFogManager* fogs = nullptr;
};

}  // namespace

TEST_F(FogTest, aNewFogReadsItsDefaultsAndAnEmptyColourIsWhite) {
  // Never added to the scene, so it does not touch the registry.
  ZrvFog fog;
  EXPECT_EQ(fog.getVisible(), 1);
  EXPECT_EQ(fog.getMinDistance(), 0.0f);
  EXPECT_EQ(fog.getMaxDistance(), 5000.0f);
  EXPECT_EQ(fog.getFogColor(), "0x7F7F7F");
  EXPECT_EQ(fog.getEffectAllMaterials(), 0);
  fog.setFogColor("");
  EXPECT_EQ(fog.getFogColor(), "0xFFFFFF");
  EXPECT_EQ(fog.getColour(), Ogre::ColourValue::White);
}

TEST_F(FogTest, namesDecideRegistrationWhileInTheScene) {
  auto fog = addFog("", false);
  EXPECT_EQ(fogs->fogCount(), 0u) << "a nameless fog is not registered";
  // The fog is already in the scene, so giving it a name is enough to register it.
  fog->setName("Mist");
  EXPECT_EQ(fogs->getFogByName("Mist"), fog.get());
  fog->setName("Haze");
  EXPECT_EQ(fogs->getFogByName("Mist"), nullptr);
  EXPECT_EQ(fogs->getFogByName("Haze"), fog.get());
  fog->clear();
  EXPECT_EQ(fogs->getFogByName("Haze"), nullptr);
  fog->setName("Later");
  EXPECT_EQ(fogs->fogCount(), 0u) << "out of the scene a rename only stores";
}

TEST_F(FogTest, theFirstRegisteredVisibleGlobalFogIsTheSceneFog) {
  // Both orders are tried, because with one alone a choice by name or colour could pass by chance.
  // The swap shows that registration order decides.
  for (const bool redFirst : {true, false}) {
    fogs->clear();
    auto first = addFog(redFirst ? "Red" : "Green", true, redFirst ? "0xFF0000" : "0x00FF00");
    auto second = addFog(redFirst ? "Green" : "Red", true, redFirst ? "0x00FF00" : "0xFF0000");
    EXPECT_EQ(fogs->getActiveGlobalFog(), first.get());
    EXPECT_EQ(scene().getFogMode(), Ogre::FOG_LINEAR);
    EXPECT_EQ(scene().getFogColour(), first->getColour());
    first->setVisible(0);
    EXPECT_EQ(scene().getFogColour(), second->getColour()) << "an invisible global fog is passed over";
  }
}

TEST_F(FogTest, theSceneFogFollowsShowLightsAndTheLastFogGoing) {
  auto fog = addFog("Haze", true);
  fog->setMinDistance(10);
  fog->setMaxDistance(900);
  EXPECT_EQ(scene().getFogMode(), Ogre::FOG_LINEAR);
  EXPECT_EQ(scene().getFogStart(), 10.0f);
  EXPECT_EQ(scene().getFogEnd(), 900.0f);
  engine->setShowLights(false);
  EXPECT_EQ(scene().getFogMode(), Ogre::FOG_NONE);
  engine->setShowLights(true);
  EXPECT_EQ(scene().getFogMode(), Ogre::FOG_LINEAR);
  // The fog stays registered but is no longer global, and no terrain is bound, so the scene is
  // left without fog.
  fog->setEffectAllMaterials(0);
  EXPECT_EQ(scene().getFogMode(), Ogre::FOG_NONE);
  fog->setEffectAllMaterials(1);
  fog->clear();
  EXPECT_EQ(scene().getFogMode(), Ogre::FOG_NONE);
}

TEST_F(FogTest, distancesThatAreNotFiniteAreIgnored) {
  auto fog = addFog("Haze", true);
  // 800 differs from the default of 5000, so the checks below can tell an ignored value from a
  // reset to the default.
  fog->setMaxDistance(800);
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()}) {
    fog->setMinDistance(bad);
    fog->setMaxDistance(bad);
  }
  EXPECT_EQ(fog->getMinDistance(), 0.0f);
  EXPECT_EQ(fog->getMaxDistance(), 800.0f);
  EXPECT_EQ(scene().getFogEnd(), 800.0f);
}

// Haze keeps the scene fog linear throughout. For the rows without an override, the expected none
// is therefore the pass's own unused mode, not what is seen on screen.
TEST_F(FogTest, boundMaterialPassesGetTheirOwnFogNoneOrTheScenes) {
  auto haze = addFog("Haze", true);
  auto green = addFog("Green", false, "0x00FF00");
  auto hidden = addFog("Hidden", false);
  hidden->setVisible(0);
  const std::string material = colourMaterial(Ogre::ColourValue::Red);
  struct Case {
    const char* fog;
    bool override;
    Ogre::FogMode mode;
  };
  const Case cases[] = {
      {"Green", true, Ogre::FOG_LINEAR},  // its own fog
      {"Hidden", true, Ogre::FOG_NONE},   // an invisible fog of its own: none at all
      {"Unknown", false, Ogre::FOG_NONE}, // follows the scene
      {"Haze", false, Ogre::FOG_NONE},    // a global fog is the scene's
  };
  for (const Case& bound : cases) {
    // Each row binds over the one before, so the third also shows that an earlier override is
    // given up.
    fogs->bindMaterialToFog(material, bound.fog);
    const Ogre::Pass& pass = firstPass(material);
    EXPECT_EQ(pass.getFogOverride(), bound.override) << bound.fog;
    EXPECT_EQ(pass.getFogMode(), bound.mode) << bound.fog;
  }
  fogs->bindMaterialToFog(material, "Green");
  EXPECT_EQ(firstPass(material).getFogColour(), green->getColour());
  engine->setShowLights(false);
  EXPECT_FALSE(firstPass(material).getFogOverride()) << "bound materials follow the empty scene fog";
  engine->setShowLights(true);
  // The binding to Green was applied again when the lights came back on, so the override still
  // found below is Green's.
  fogs->bindMaterialToFog(material, "");
  EXPECT_EQ(fogs->materialBinding(material), nullptr);
  EXPECT_TRUE(firstPass(material).getFogOverride()) << "unbinding keeps the last settings";
  fogs->bindMaterialToFog("", "Green");
  EXPECT_EQ(fogs->materialBinding(""), nullptr);
}

TEST_F(FogTest, fogsHeldOnlyByTheRegistryDieCleanlyInClearAndReplacement) {
  {
    // Both locals end with this block, which leaves the registry as the only owner.
    auto first = addFog("Haze", true);
    auto other = addFog("Mist", false);
  }
  ASSERT_EQ(fogs->fogCount(), 2u) << "the registry keeps them alive";
  {
    // Replacing destroys the first Haze during registration. If its destructor unregistered by
    // name alone, the new entry would be lost with it.
    auto replacement = addFog("Haze", false);
    EXPECT_EQ(fogs->getFogByName("Haze"), replacement.get()) << "the replaced fog's end leaves the new entry";
    EXPECT_TRUE(fogs->getFogEffectAllMaterials("Haze")) << "registration never drops a global name";
  }
  fogs->clear();
  EXPECT_EQ(fogs->fogCount(), 0u);
  EXPECT_EQ(scene().getFogMode(), Ogre::FOG_NONE);
}

TEST_F(FogTest, luaReachesFogsAndTheManager) {
  // The result joins three parts: "true" for the global flag, the default colour, and "nil"
  // because a fog has no scene node.
  EXPECT_EQ(eval("(function() local f = ZrvFog.new(); f.name = 'Lua'; f.effectAllMaterials = 1; f:init(); "
                 "f:addToScene(nil); return tostring(engine.fogManager:getFogEffectAllMaterials('Lua')) .. "
                 "f.fogColor .. tostring(f:getNode()) end)()"),
            "true0x7F7F7Fnil");
  EXPECT_EQ(eval("engine.fogManager:isFogActive()"), "true");
  // The Lua local is out of scope by now; the fog is found through the registry.
  EXPECT_NE(fogs->getFogByName("Lua"), nullptr);
  engine->resetLuaState();
  EXPECT_EQ(fogs->getFogByName("Lua"), nullptr) << "a new Lua state starts without fogs";
}
