/*
 * Checks the light registry: how names get mask bits, which object a name leads to, how shadow
 * requests are kept and what clear() resets, along with picker parsing and ambient sums. Most
 * tests register bare Ogre lights or light objects and compare masks and lookups. Bits are handed
 * out in order of registration and a freed bit isn't given out again before clear(), so the
 * expected numbers depend on the calls before them.
 */
#include "engine/lighting/ZrvLightManager.h"

#include "engine/document/ZrvSourceFiles.h"
#include "engine/lighting/LightTestFixture.h"

#include <OgreLight.h>
#include <OgreSceneManager.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class LightRegistryTest : public LightTest {
 protected:
  // The scene manager creates, names and owns the light, and no light object stands behind it.
  Ogre::Light* ogreLight() { return engine->getSceneManager()->createLight(); }
};

}  // namespace

TEST_F(LightRegistryTest, namesTakeOneBitEachThenAllOnesAndStartAgainAfterClear) {
  std::vector<std::uint32_t> masks;
  // The nth name gets 1 << (n - 1) up to the 31st, 1 << 30. From the 32nd on, all names share the
  // mask of all ones.
  for (int i = 1; i <= 34; ++i) masks.push_back(lights->registerLight("light" + std::to_string(i), ogreLight()));
  EXPECT_EQ(masks[0], 1u);
  EXPECT_EQ(masks[1], 2u);
  EXPECT_EQ(masks[2], 4u);
  EXPECT_EQ(masks[30], 0x40000000u);
  for (std::size_t i = 31; i < masks.size(); ++i) EXPECT_EQ(masks[i], 0xFFFFFFFFu) << i;
  EXPECT_EQ(lights->getLightMask("light31"), 0x40000000u);

  lights->clear();
  EXPECT_TRUE(lights->getAllLights().empty());
  EXPECT_EQ(lights->getGlobalLightMask(), 0u);
  EXPECT_EQ(lights->getLightMask("light1"), 0u);
  // The counter restarts with clear(), so the next name gets bit 1 again.
  EXPECT_EQ(lights->registerLight("again", ogreLight()), 1u);
}

TEST_F(LightRegistryTest, nullLightsAndEmptyNamesAreNotRegistered) {
  // A mask of 0 is the sign that nothing was registered.
  EXPECT_EQ(lights->registerLight("", ogreLight()), 0u);
  EXPECT_EQ(lights->registerLight("lamp", nullptr), 0u);
  EXPECT_TRUE(lights->getAllLights().empty());
  EXPECT_EQ(lights->getLightByName("lamp"), nullptr);
  EXPECT_EQ(lights->getLightObjectByName("lamp"), nullptr);
}

TEST_F(LightRegistryTest, aNameRegisteredAgainKeepsItsMaskForTheNewLight) {
  Ogre::Light* first = ogreLight();
  Ogre::Light* second = ogreLight();
  // Takes bit 1 first, so lamp holds 2 and keeping it can't be confused with starting again.
  lights->registerLight("other", ogreLight());
  const std::uint32_t mask = lights->registerLight("lamp", first);
  EXPECT_EQ(lights->registerLight("lamp", second), mask);
  EXPECT_EQ(second->getLightMask(), mask);
  EXPECT_EQ(lights->getLightByName("lamp"), second);
  // Unregistering needs both the name and the light that holds it now; an outdated pointer is
  // refused and the entry stays.
  EXPECT_FALSE(lights->unregisterLight("lamp", first)) << "the first light no longer holds the name";
  EXPECT_EQ(lights->getLightMask("lamp"), mask);
}

TEST_F(LightRegistryTest, aBitIsNeverHandedOutTwiceUntilClear) {
  Ogre::Light* lamp = ogreLight();
  EXPECT_EQ(lights->registerLight("lamp", lamp), 1u);
  EXPECT_TRUE(lights->unregisterLight("lamp", lamp));
  EXPECT_EQ(lights->registerLight("lamp", lamp), 2u) << "the same name comes back with a new bit";

  // A light renamed 30 times has used all 31 single bits.
  auto light = addLight("lamp0");
  EXPECT_EQ(lights->getLightMask("lamp0"), 4u);
  // lamp0 holds 1 << 2 and each rename takes the next bit, so lamp28 holds 1 << 30, the last
  // single one.
  for (int i = 1; i <= 28; ++i) light->setName("lamp" + std::to_string(i));
  EXPECT_EQ(lights->getLightMask("lamp28"), 0x40000000u);
  light->setName("lamp29");
  EXPECT_EQ(lights->getLightMask("lamp29"), 0xFFFFFFFFu);
  EXPECT_EQ(light->getOgreLight()->getLightMask(), 0xFFFFFFFFu);
  // The renames left no entries behind: only "lamp" and "lamp29" remain.
  EXPECT_EQ(lights->getAllLights().size(), 2u);
  EXPECT_EQ(lights->getLightObjectByName("lamp28"), nullptr);
  EXPECT_EQ(lights->getLightObjectByName("lamp29"), light.get());

  lights->clear();
  EXPECT_EQ(lights->registerLight("again", ogreLight()), 1u);
}

// Two lights share a name, its mask and its place among the lights for all materials. Clearing the
// first must take none of these from the second.
TEST_F(LightRegistryTest, clearingTheFirstOfTwoSameNamedLightsLeavesTheSecond) {
  auto first = addLight("Lamp");
  first->setEffectAllMaterials(1);
  auto second = addLight("Lamp");
  second->setEffectAllMaterials(1);
  const std::uint32_t mask = lights->getLightMask("Lamp");
  first->clear();
  EXPECT_EQ(lights->getLightByName("Lamp"), second->getOgreLight());
  EXPECT_EQ(lights->getLightMask("Lamp"), mask);
  EXPECT_EQ(lights->getLightObjectByName("Lamp"), second.get());
  EXPECT_TRUE(lights->getLightEffectAllMaterials("Lamp"));
  EXPECT_EQ(lights->getGlobalLightMask(), mask);
}

TEST_F(LightRegistryTest, lookupsAcrossKindsTakePointLightsFirst) {
  auto spot = addLight("Both", ZrvLightKind::Spot);
  // Added after the spot light, so the point light wins by its kind and not by being first.
  auto point = addLight("Both", ZrvLightKind::Point);
  EXPECT_EQ(lights->getLightObjectByName("Both"), point.get());
  EXPECT_EQ(lights->getLightByKind(ZrvLightKind::Spot, "Both"), spot.get());
  lights->markLightNeedsShadows("Both");
  EXPECT_EQ(point->shadowRequests, 1);
  EXPECT_EQ(spot->shadowRequests, 0);
}

TEST_F(LightRegistryTest, shadowNeedsAreKeptByNameBeforeTheLightExists) {
  // The request is stored under the name alone; no light called Sun exists here.
  lights->markLightNeedsShadows("Sun");
  lights->markLightNeedsShadows("");
  EXPECT_TRUE(lights->lightNeedsShadows("Sun"));
  EXPECT_FALSE(lights->lightNeedsShadows(""));
  lights->clearShadowRequirements();
  EXPECT_FALSE(lights->lightNeedsShadows("Sun"));
}

TEST_F(LightRegistryTest, shadowedPointLightsAreListedOnceAndRefreshedEachFrame) {
  auto a = addLight("a");
  auto b = addLight("b");
  auto c = addLight("c");
  for (auto* light : {a.get(), b.get(), c.get()}) light->shadowed = true;
  lights->registerPointLight(a.get());
  lights->registerPointLight(b.get());
  // a is already listed, so this second call must not bring a second update per frame.
  lights->registerPointLight(a.get());
  lights->registerPointLight(c.get());
  lights->unregisterPointLight(b.get());
  // Removing a light that is no longer listed does nothing.
  lights->unregisterPointLight(b.get());
  lights->updatePointLightShadows();
  EXPECT_EQ(a->shadowUpdates, 1) << "listed once";
  EXPECT_EQ(b->shadowUpdates, 0);
  EXPECT_EQ(c->shadowUpdates, 1);

  // a stands before c in the list, so its failure is logged and ends this round before c's turn; c
  // keeps its count of 1.
  a->failShadows = true;
  lights->updatePointLightShadows();
  EXPECT_EQ(logCount("Error in updatePointLightShadows: no cube map"), 1);
  EXPECT_EQ(c->shadowUpdates, 1) << "the rest waits for the next frame";
}

TEST_F(LightRegistryTest, directionalLightsRebuildTheirShadowsOnRequest) {
  auto sun = addLight("Sun", ZrvLightKind::Directional);
  auto lamp = addLight("Lamp", ZrvLightKind::Point);
  lights->reconfigureAllDirectionalShadows();
  EXPECT_EQ(sun->shadowRebuilds, 1);
  EXPECT_EQ(lamp->shadowRebuilds, 0);
}

TEST_F(LightRegistryTest, clearGoesThroughEachLightsOwnClear) {
  auto kept = addLight("Kept");
  Ogre::Light* loose = ogreLight();
  const std::string looseName = loose->getName();
  // Known by name only, with no object whose clear() could release it, so the manager has to
  // destroy this one.
  lights->registerLight("Loose", loose);
  ASSERT_TRUE(kept->getOgreLight());
  lights->clear();
  EXPECT_EQ(kept->getOgreLight(), nullptr) << "a light kept alive elsewhere points at no destroyed light";
  EXPECT_FALSE(kept->isAddedToScene());
  EXPECT_FALSE(engine->getSceneManager()->hasLight(looseName)) << "a light no object owned is destroyed";
  EXPECT_EQ(lights->getLightObjectByName("Kept"), nullptr);
  // Cleared settings survive: the light comes back as it was.
  kept->addToScene(nullptr);
  // Kept gets bit 1 because the handout of bits began again after clear().
  EXPECT_EQ(lights->getLightMask("Kept"), 1u);
}

// Letter case is ignored and numbers compare by value: 3 and 10 give 11. "pointlightA" has no
// number, so its base starts at 1.
TEST_F(LightRegistryTest, automaticNamesFollowTheLargestNumberOfTheirBase) {
  auto store = ZrvSourceFiles::getInstance();
  ASSERT_TRUE(store->addSourceFile(R"(<Quillmoor3D><SpotLight name="SpotLight3"/><SpotLight name="spotlight10"/>
      <PointLight name="pointlightA"/></Quillmoor3D>)"));
  EXPECT_EQ(ZrvLightManager::getNextLightName("spotlight"), "spotlight11");
  EXPECT_EQ(ZrvLightManager::getNextLightName("pointlight"), "pointlight1");
  // The store is a shared instance, so the added source would otherwise remain for later tests.
  store->clear();
}

TEST(LightPickers, namesAreCutAtCommasAndTrimmedOfBlanksAndTabs) {
  using Names = std::vector<std::string>;
  // A carriage return is not trimmed, a semicolon doesn't separate names, and duplicates stay.
  const std::pair<const char*, Names> cases[] = {
      {"Sun, Lamp 2 ,,\tTorch,", {"Sun", "Lamp 2", "Torch"}},
      {"", {}},
      {",", {}},
      {" ,\t, ", {}},
      {"a,a", {"a", "a"}},
      {"Lamp\r", {"Lamp\r"}},
      {"a;b", {"a;b"}},
  };
  for (const auto& [picker, names] : cases) {
    EXPECT_EQ(ZrvLightManager::splitTrimmedLightNames(picker), names) << '"' << picker << '"';
  }
}

TEST_F(LightRegistryTest, pickerMasksCombineTheNamedLightsAndTheGlobalMask) {
  auto sun = addLight("Sun");
  auto lamp = addLight("Lamp");
  ASSERT_EQ(lights->getLightMask("Sun"), 1u);
  ASSERT_EQ(lights->getLightMask("Lamp"), 2u);
  EXPECT_EQ(lights->getCombinedMask("Lamp"), 2u);
  EXPECT_EQ(lights->getCombinedMask("Sun, Lamp"), 3u);
  // An unknown name adds no bits, and no global light is set yet, so the result is 0.
  EXPECT_EQ(lights->getCombinedMask("Nobody"), 0u);
  EXPECT_TRUE(lights->pickerHasNamedLight("Nobody, Lamp"));
  EXPECT_FALSE(lights->pickerHasNamedLight("Nobody"));
  EXPECT_FALSE(lights->pickerHasNamedLight(""));

  sun->setEffectAllMaterials(1);
  // Sun's bit 1 is now global and joins Lamp's 2 without being named; the empty picker below gives
  // the global 1 alone.
  EXPECT_EQ(lights->getCombinedMask("Lamp"), 3u);
  EXPECT_EQ(lights->getCombinedMask(""), 1u);
  EXPECT_EQ(lights->getGlobalLightMask(), 1u);
}

TEST_F(LightRegistryTest, ambientSumsAddEachNamedLightsBakedAmbient) {
  auto sun = std::make_shared<TestLight>();
  sun->setName("Sun");
  sun->setAmbientColor("0x804020");
  sun->setAmbient(0.5f);
  sun->addToScene(nullptr);
  // Red is 128 / 255 * 0.5, about 0.251, and naming Sun twice makes it about 0.502.
  const Ogre::ColourValue half = Ogre::ColourValue(128 / 255.0f, 64 / 255.0f, 32 / 255.0f, 1) * 0.5f;
  const Ogre::ColourValue twice = lights->sumLightsAmbient("Sun, Nobody, Sun");
  EXPECT_FLOAT_EQ(twice.r, 2 * half.r);
  EXPECT_FLOAT_EQ(twice.b, 2 * half.b);
  // The colour's alpha is scaled with it, so the sum is 1 + 0.5 + 0.5.
  EXPECT_FLOAT_EQ(twice.a, 2.0f) << "black starts with alpha 1";
  EXPECT_EQ(lights->sumLightsAmbient(""), Ogre::ColourValue::Black);
  EXPECT_EQ(lights->sumGlobalLightsAmbient(), Ogre::ColourValue::Black);
  // Until this flag is set, the global sum is black even though Sun is in the scene.
  sun->setEffectAllMaterials(1);
  EXPECT_FLOAT_EQ(lights->sumGlobalLightsAmbient().g, half.g);
}
