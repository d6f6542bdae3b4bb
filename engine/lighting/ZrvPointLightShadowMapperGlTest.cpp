/*
 * Tests the shadow mapper through real lights: the OGRE objects it makes and removes, the reach it
 * uses, and what happens without a usable format or with too many lights. Some tests look up
 * names, sizes and log lines; others render ground and a caster below a light and compare the grey
 * under the caster with that beside it. The log, the format check and the list of active lights
 * are shared by the lights of a test, so the order in which lights are added and cleared matters
 * here.
 */
#include "engine/lighting/PointLightTestScene.h"

#include "engine/lighting/ZrvPointLightShadowMapper.h"
#include "engine/shaders/RTShaderPointLightShadow.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreTextureManager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class PointShadowGlTest : public PointLightSceneTest {
 protected:
  // The format check is process-wide state. Putting OGRE's answer back keeps a test's override
  // from reaching the next one, and also lets the error be logged again.
  void TearDown() override {
    ZrvPointLightShadowMapper::overrideFormatCheck({});
    PointLightSceneTest::TearDown();
  }

  // Reads the frame already drawn, so renderFrames must come after any change to the scene or
  // camera.
  float grey(const Ogre::Vector3& world) {
    const Ogre::ColourValue colour = pixelAt(world);
    return (colour.r + colour.g + colour.b) / 3.0f;
  }
  std::size_t logCount(const std::string& fragment) {
    const auto lines = window->log.recorder().lines();
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(fragment) != std::string::npos; }));
  }
  // Ground below the light with a caster 100 below it, seen from above.
  std::shared_ptr<ZrvCube> groundAndCaster(const Ogre::Vector3& lightAt) {
    // Puts the ground's top 200 below the light. The caster's top edge is 80 below and 20 out, so
    // its shadow reaches 20 * 200 / 80 = 50 from the middle: the point straight below is dark and
    // one 80 to the side is lit.
    box(lightAt - Ogre::Vector3(0, 201, 0), {600, 2, 600});
    auto caster = box(lightAt - Ogre::Vector3(0, 100, 0), {40, 40, 40});
    // Replaces all other flags, so the viewing camera looks past the caster at the ground it
    // shadows.
    caster->getEntity()->setVisibilityFlags(ZrvPointLightShadowMapper::kCasterVisibilityBit);
    return caster;
  }
  static Ogre::Vector3 below(const Ogre::Vector3& lightAt) { return lightAt - Ogre::Vector3(0, 200, 0); }
};

}  // namespace

TEST_F(PointShadowGlTest, settingUpLampMakesOneCubeSixFaceCamerasAndOneRootNode) {
  auto lamp = pointLight("lamp", {0, 100, 0}, 1);
  const ZrvPointLightShadowMapper* mapper = lamp->getShadowMapper();
  ASSERT_NE(mapper, nullptr);
  ASSERT_TRUE(mapper->isComplete());
  EXPECT_TRUE(window->log.recorder().contains(
      "ZrvPointLightShadowMapper::setup - Creating cubemap for light 'lamp' with size 512x512"));
  const Ogre::TexturePtr cube = mapper->getCubeTexture();
  EXPECT_EQ(cube->getTextureType(), Ogre::TEX_TYPE_CUBE_MAP);
  EXPECT_EQ(cube->getWidth(), 512u);
  EXPECT_EQ(cube->getName(), "PointLightShadowCubemap_" + mapper->getNameStem());
  // A match at position 0 means that the stem begins with the light's name; the unique id follows
  // the underscore.
  EXPECT_EQ(mapper->getNameStem().rfind("lamp_", 0), 0u);
  Ogre::SceneManager* scene = engine->getSceneManager();
  for (int face = 0; face < 6; ++face) {
    const std::string suffix = mapper->getNameStem() + "_" + std::to_string(face);
    EXPECT_TRUE(scene->hasCamera("PointLightShadowCam_" + suffix)) << face;
    EXPECT_TRUE(scene->hasSceneNode("PointLightShadowCamNode_" + suffix)) << face;
  }
  EXPECT_TRUE(scene->hasSceneNode("PointLightShadowRootNode_" + mapper->getNameStem()));
  // Together with the loop this shows that the faces are numbered 0 to 5 and stop there.
  EXPECT_FALSE(scene->hasCamera("PointLightShadowCam_" + mapper->getNameStem() + "_6"));
}

TEST_F(PointShadowGlTest, twoLightsOfOneNameBothGetShadowsAndTheirOgreNamesNeverCollide) {
  auto first = pointLight("twin", {0, 100, 0}, 1);
  auto second = pointLight("twin", {1000, 100, 0}, 1);
  ASSERT_TRUE(first->hasShadows());
  ASSERT_TRUE(second->hasShadows());
  // The shared name "twin" is in both stems, so the id after it must make the difference.
  EXPECT_NE(first->getShadowMapper()->getNameStem(), second->getShadowMapper()->getNameStem());
}

TEST_F(PointShadowGlTest, shadowsSetTheDistanceToTheLargerOfRadiusAndFallOffUnlessCastShadowsIsZero) {
  struct Case {
    const char* what;
    float radius;
    int castShadows;
    float distance;
    bool mapper;
  };
  // The fall-off keeps its default of 300, so radius 250 gives a distance of 300 and radius 400
  // gives 400. Without shadows at the start the distance stays 0.
  const Case cases[] = {
      {"defaults", 250, 1, 300, true},
      {"radius 400", 400, 1, 400, true},
      {"castShadows 0", 250, 0, 0, false},
      {"castShadows -1 without a need", 250, -1, 0, false},
  };
  for (const Case& c : cases) {
    auto light = std::make_shared<ZrvPointLight>();
    light->setName(c.what);
    light->setRadius(c.radius);
    light->setCastShadows(c.castShadows);
    light->setGizmoEnabled(0);
    light->addToScene(nullptr);
    EXPECT_FLOAT_EQ(light->getShadowDistance(), c.distance) << c.what;
    EXPECT_EQ(light->getShadowMapper() != nullptr, c.mapper) << c.what;
    // Separates -1 from 0: a light at -1 gets its mapper once shadows are asked for, while one at
    // 0 still refuses.
    light->enableShadowsIfNeeded();
    EXPECT_EQ(light->getShadowMapper() != nullptr, c.castShadows != 0) << c.what << ": on request";
    light->clear();
    EXPECT_FALSE(light->hasShadows()) << c.what;
  }
}

TEST_F(PointShadowGlTest, aDistanceOfMinusOneReachesAsFarAsTheLightAndStillShadows) {
  const Ogre::Vector3 at(0, 300, 0);
  groundAndCaster(at);
  auto lamp = pointLight("lamp", at, 1);
  lamp->setFallOff(500);
  lamp->setShadowDistance(-1);
  // The -1 is turned into a real reach when the shadows update: the larger of radius 250 and
  // fall-off 500. The same 500 must arrive in the mapper and in its cameras.
  ASSERT_TRUE(lamp->hasShadows());
  lamp->updateShadows();
  EXPECT_FLOAT_EQ(lamp->getShadowMapper()->getFarDistance(), 500);
  EXPECT_FLOAT_EQ(lamp->getShadowMapper()->getCamera(0)->getFarClipDistance(), 500);
  look(at + Ogre::Vector3(0, 50, 0), Ogre::Vector3::NEGATIVE_UNIT_Y);
  renderFrames();
  const float beside = grey(below(at) + Ogre::Vector3(80, 0, 0));
  EXPECT_GT(beside, 0.5f);
  EXPECT_LE(grey(below(at)), 0.2f * beside);
}

TEST_F(PointShadowGlTest, clearingOneOfTwoShadowedLightsKeepsTheOthersShadow) {
  // The lights stand 1000 apart, far beyond their reach of 300, so each ground is lit and shadowed
  // by its own lamp alone.
  const Ogre::Vector3 at[] = {{0, 300, 0}, {1000, 300, 0}};
  // Both orders are tried because clearing the first light moves the second down one place in the
  // active list, while clearing the second leaves the first where it was.
  for (int cleared = 0; cleared < 2; ++cleared) {
    std::shared_ptr<ZrvPointLight> lights[2];
    for (int i = 0; i < 2; ++i) {
      groundAndCaster(at[i]);
      lights[i] = pointLight("lamp" + std::to_string(i), at[i], 1);
    }
    const int kept = 1 - cleared;
    look(at[kept] + Ogre::Vector3(0, 50, 0), Ogre::Vector3::NEGATIVE_UNIT_Y);
    renderFrames();
    const float litBeside = grey(below(at[kept]) + Ogre::Vector3(80, 0, 0));
    ASSERT_GT(litBeside, 0.5f);
    ASSERT_LE(grey(below(at[kept])), 0.2f * litBeside) << "shadowed while both shine";
    lights[cleared]->clear();
    const auto& active = RTShaderPointLightShadow::getActivePointLights();
    // The array still holds the cleared light, so its address cannot have been reused and the
    // count really speaks of this light.
    EXPECT_EQ(std::count(active.begin(), active.end(), lights[cleared].get()), 0) << "gone for good";
    EXPECT_EQ(lights[cleared]->getShadowMapper(), nullptr);
    renderFrames();
    EXPECT_LE(grey(below(at[kept])), 0.2f * litBeside) << "light " << cleared << " cleared";
    EXPECT_GT(grey(below(at[kept]) + Ogre::Vector3(80, 0, 0)), 0.5f);
    for (const auto& object : boxes) object->clear();
    boxes.clear();
    // The next round builds the same grounds and lamps again, so nothing of this one may remain.
    ZrvLightManager::getInstance()->clear();
  }
}

TEST_F(PointShadowGlTest, withoutAFloatCubeFormatLightsShineUnshadowedAndTheErrorIsLoggedOnce) {
  std::vector<Ogre::PixelFormat> asked;
  ZrvPointLightShadowMapper::overrideFormatCheck([&asked](Ogre::PixelFormat format) {
    asked.push_back(format);
    return false;
  });
  const Ogre::Vector3 at[] = {{0, 300, 0}, {1000, 300, 0}};
  std::shared_ptr<ZrvPointLight> lights[2];
  for (int i = 0; i < 2; ++i) {
    groundAndCaster(at[i]);
    lights[i] = pointLight("bare" + std::to_string(i), at[i], 1);
    EXPECT_FALSE(lights[i]->hasShadows()) << i;
    EXPECT_EQ(lights[i]->getShadowMapper(), nullptr) << i;
  }
  // Only the first two questions are compared, since the second light may ask again. They show
  // that the 32-bit format is tried before the 16-bit one.
  EXPECT_EQ((std::vector<Ogre::PixelFormat>{asked.begin(), asked.begin() + 2}),
            (std::vector<Ogre::PixelFormat>{Ogre::PF_FLOAT32_R, Ogre::PF_FLOAT16_R}));
  for (int i = 0; i < 2; ++i) {
    look(at[i] + Ogre::Vector3(0, 50, 0), Ogre::Vector3::NEGATIVE_UNIT_Y);
    renderFrames();
    EXPECT_GT(grey(below(at[i])), 0.5f) << "light " << i << " shines through its caster";
  }
  // Two lights failed but one line was logged. Setting the override cleared the reported flag, so
  // the count does not depend on earlier tests in the process.
  EXPECT_EQ(logCount("Point-light shadows unavailable: no renderable one-channel float cube format"), 1u);
}

TEST_F(PointShadowGlTest, aShadowMapSizeChangeBuildsTheCubeAgainAtTheNewSize) {
  auto lamp = pointLight("lamp", {0, 300, 0}, 1);
  // A copy, as the old mapper's name is still needed once the new size has replaced the cube.
  const std::string first = lamp->getShadowMapper()->getTextureName();
  lamp->setShadowMapSize(128);
  ASSERT_TRUE(lamp->hasShadows());
  EXPECT_EQ(lamp->getShadowMapper()->getCubeTexture()->getWidth(), 128u);
  EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists(first, Ogre::RGN_DEFAULT)) << "the old cube went";
}

TEST_F(PointShadowGlTest, aNinthLightIsRefusedUntilOneOfTheEightGoes) {
  const std::string limit = "⚠️ Point-light limit (8) reached — extra point light will not contribute lighting";
  std::vector<std::shared_ptr<ZrvPointLight>> lights;
  for (int i = 0; i < 8; ++i) lights.push_back(pointLight("light" + std::to_string(i), {i * 1000.0f, 300, 0}));
  EXPECT_EQ(logCount(limit), 0u);
  auto ninth = pointLight("ninth", {9000, 300, 0});
  // A reference to the live list, so the checks after the clear see its new contents without
  // asking again.
  const auto& active = RTShaderPointLightShadow::getActivePointLights();
  EXPECT_EQ(active.size(), 8u);
  EXPECT_EQ(std::count(active.begin(), active.end(), ninth.get()), 0);
  EXPECT_EQ(logCount(limit), 1u);
  // A light already listed is turned down without a second limit warning, although the list is
  // full.
  EXPECT_FALSE(RTShaderPointLightShadow::addActivePointLight(lights[0].get())) << "a light already in";
  EXPECT_EQ(logCount(limit), 1u);

  lights[3]->clear();
  // The refused light is offered again through its state update once a place is free, and joins at
  // the end: clearing light 3 shifts lights 4 to 7 to places 3 to 6, which leaves place 7.
  ninth->updateLightState(true);
  EXPECT_EQ(active.size(), 8u);
  EXPECT_EQ(active.back(), ninth.get());
  EXPECT_EQ(active[3], lights[4].get()) << "the later lights moved down one place";
}

TEST_F(PointShadowGlTest, theEditorGridIsNoShadowCaster) {
  ASSERT_NE(engine->getGridNode(), nullptr);
  for (Ogre::MovableObject* object : engine->getGridNode()->getAttachedObjects()) {
    // OGRE's default visibility flags have every bit set, this one included, so the grid must have
    // it taken away or its lines would be drawn into every cube.
    EXPECT_EQ(object->getVisibilityFlags() & ZrvPointLightShadowMapper::kCasterVisibilityBit, 0u);
  }
}
