/*
 * Checks a point light's value fallbacks, OGRE light, registration and camera following, with
 * lights built in code instead of loaded from a document. Most cases start from added(), then
 * compare the light's getters with its OGRE light and with the places where others look lights up.
 * The OGRE light is expected to stay invisible, so being in the shadow shader's list of active
 * lights is what counts as being on. The last case drives a light through Lua and finds the same
 * object again in the light manager.
 */
#include "engine/lighting/ZrvPointLight.h"

#include "engine/lighting/LightTestFixture.h"
#include "engine/shaders/RTShaderPointLightShadow.h"

#include <OgreCamera.h>
#include <OgreLight.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <limits>
#include <memory>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class PointLightTest : public LightTest {
 protected:
  // Null as the parent puts the light under the root node. init() is not called, so these cases
  // also rely on addToScene working without it.
  std::shared_ptr<ZrvPointLight> added(const std::string& name) {
    auto light = std::make_shared<ZrvPointLight>();
    light->setName(name);
    light->addToScene(nullptr);
    return light;
  }
  // Compares addresses, so lights that share a name are still told apart.
  static bool active(const ZrvPointLight& light) {
    const auto& lights = RTShaderPointLightShadow::getActivePointLights();
    return std::find(lights.begin(), lights.end(), &light) != lights.end();
  }
};

}  // namespace

TEST_F(PointLightTest, radiusAndFallOffAreAlwaysPositiveAndTheMapSizeFallsBackTo512) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The fallback of 1 is not a lower limit: 0.5 is kept. NaN is listed because it fails every
  // comparison, so a check for "not above 0" has to be written to catch it.
  const std::pair<float, float> distances[] = {{0, 1}, {-5, 1}, {nan, 1}, {0.5f, 0.5f}, {400, 400}};
  for (const auto& [given, kept] : distances) {
    ZrvPointLight light;
    light.setRadius(given);
    light.setFallOff(given);
    EXPECT_FLOAT_EQ(light.getRadius(), kept) << given;
    EXPECT_FLOAT_EQ(light.getFallOff(), kept) << given;
  }
  const std::pair<int, int> sizes[] = {{0, 512}, {-3, 512}, {256, 256}};
  for (const auto& [given, kept] : sizes) {
    ZrvPointLight light;
    light.setShadowMapSize(given);
    EXPECT_EQ(light.getShadowMapSize(), kept) << given;
  }
}

TEST_F(PointLightTest, aNewPointLightHasNoAmbientOfItsOwn) {
  ZrvPointLight light;
  EXPECT_FLOAT_EQ(light.getRadius(), 250);
  EXPECT_FLOAT_EQ(light.getFallOff(), 300);
  EXPECT_FLOAT_EQ(light.getAmbient(), 0);
  EXPECT_EQ(light.getBakeAmbientContribution(), Ogre::ColourValue(0, 0, 0, 0));
}

TEST_F(PointLightTest, theOgreAttenuationFollowsTheFallOffOnly) {
  auto light = added("lamp");
  const Ogre::Light& ogre = *light->getOgreLight();
  // All terms come from the fall-off of 300: the range is 10 * 300 = 3000, the linear term 2 /
  // 3000 = 1 / 1500, and the quadratic term 1 / (3000 * 3000).
  EXPECT_FLOAT_EQ(ogre.getAttenuationRange(), 3000);
  EXPECT_FLOAT_EQ(ogre.getAttenuationConstant(), 1);
  EXPECT_FLOAT_EQ(ogre.getAttenuationLinear(), 1.0f / 1500);
  EXPECT_FLOAT_EQ(ogre.getAttenuationQuadric(), 1.0f / 9000000);
  // The reference taken above is still in use here, so the setters have to change the existing
  // OGRE light and not make a new one.
  light->setRadius(90);
  EXPECT_FLOAT_EQ(ogre.getAttenuationRange(), 3000) << "the radius plays no part";
  light->setFallOff(100);
  EXPECT_FLOAT_EQ(ogre.getAttenuationRange(), 1000);
  EXPECT_EQ(ogre.getType(), Ogre::Light::LT_POINT);
  EXPECT_FALSE(ogre.getCastShadows());
  EXPECT_FALSE(ogre.isVisible()) << "OGRE never lights a point light";
}

TEST_F(PointLightTest, addingTwiceAddsOnceUnderTheRootAndClearTakesTheLightOutOfEverything) {
  auto light = added("lamp");
  Ogre::SceneNode* node = light->getNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getParentSceneNode(), engine->getSceneManager()->getRootSceneNode());
  // A second call must keep the node; a new one would leave the first behind in the scene.
  light->addToScene(nullptr);
  EXPECT_EQ(light->getNode(), node);
  EXPECT_EQ(lights->getLightObjectByName("lamp"), light.get());
  EXPECT_TRUE(active(*light));
  light->clear();
  EXPECT_FALSE(active(*light));
  EXPECT_FALSE(light->hasShadows());
  EXPECT_EQ(lights->getLightObjectByName("lamp"), nullptr);
  EXPECT_EQ(light->getOgreLight(), nullptr);
  light->addToScene(nullptr);
  EXPECT_TRUE(active(*light)) << "added again after a clear";
}

TEST_F(PointLightTest, twoLightsOfOneNameEachGetAnOgreLight) {
  auto first = added("twin");
  auto second = added("twin");
  // OGRE refuses two lights of one name in a scene manager, so the shared name cannot be passed on
  // to it unchanged.
  ASSERT_NE(second->getOgreLight(), nullptr);
  EXPECT_NE(first->getOgreLight(), second->getOgreLight());
}

TEST_F(PointLightTest, aLightWithoutDocumentIdGetsNoSphereButALogLine) {
  auto light = std::make_shared<ZrvPointLight>();
  light->setName("lost");
  // The gizmo is enabled so that the missing id is the reason no sphere appears.
  light->setGizmoEnabled(1);
  light->addToScene(nullptr);
  EXPECT_EQ(light->getDebugModel(), nullptr);
  EXPECT_TRUE(ogre.log().contains("ZrvPointLight::createDebugModel: xmlId is -1, cannot create debug model for: lost"));
}

TEST_F(PointLightTest, followingTheCameraLeavesTheStoredPositionAndReturnsToIt) {
  play();
  auto light = added("lamp");
  light->setX(10);
  light->setY(20);
  light->setZ(30);
  engine->getCamNode()->setPosition(100, 200, 300);
  // It stands where the user sees the scene from: behind the z flip's
  // mirror the eye is at z = -300.
  for (const bool flip : {false, true}) {
    SCOPED_TRACE(flip ? "mirrored" : "unmirrored");
    engine->setEnableZAxisFlip(flip ? 1 : 0);
    light->setAttachToCamera(1);
    engine->wholeFrame();
    EXPECT_TRUE(light->getNode()->getPosition().positionEquals(Ogre::Vector3(100, 200, flip ? -300.0f : 300.0f), 1e-3f))
        << light->getNode()->getPosition();
    // The node stands at x = 100 while the stored x is still 10. The return to (10, 20, 30) below
    // depends on the two being kept apart.
    EXPECT_FLOAT_EQ(light->getX(), 10);
    light->setAttachToCamera(0);
    EXPECT_EQ(light->getNode()->getPosition(), Ogre::Vector3(10, 20, 30));
  }
}

TEST_F(PointLightTest, luaSeesThePointLightWithTheLightsPropertiesAndNotItsShadowDistance) {
  run("lamp = ZrvPointLight.new() lamp.name = 'lamp' lamp.radius = 0 lamp.fallOff = 450 lamp.x = 5 "
      "lamp.color = '0xFF0000' lamp.castShadows = 0 lamp.gizmoEnabled = 0 lamp:init() lamp:addToScene()");
  // Lua wrote 0 and reads 1.0, so scripts get the same fallback as setRadius gives in C++.
  EXPECT_EQ(eval("lamp.radius"), "1.0");
  EXPECT_EQ(eval("lamp.fallOff"), "450.0");
  EXPECT_EQ(eval("lamp.color"), "0xFF0000");
  EXPECT_EQ(eval("lamp.ambient"), "0.0");
  EXPECT_EQ(eval("lamp:getNode() ~= nil"), "true");
  // A property that is not bound reads as nil and raises no error.
  EXPECT_EQ(eval("lamp.shadowDistance"), "nil");
  EXPECT_EQ(eval("lamp.shadowMapSize"), "nil");
  auto* light = static_cast<ZrvPointLight*>(lights->getLightObjectByName("lamp"));
  ASSERT_NE(light, nullptr);
  EXPECT_FLOAT_EQ(light->getX(), 5);
  run("lamp:clear()");
  EXPECT_EQ(lights->getLightObjectByName("lamp"), nullptr);
}
