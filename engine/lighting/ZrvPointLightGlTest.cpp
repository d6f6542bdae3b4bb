/*
 * Checks by reading rendered pixels back that a point light fades with distance, shadows the right
 * spot on all six sides of its cube map, and adds its light to a sun that casts shadows. Each test
 * places boxes and lights through the scene fixture, aims the camera and compares the grey or
 * colour of chosen world points. The shadow test reads one spot with its caster and again without
 * it, so falloff and surface angle drop out of the comparison.
 */
#include "engine/lighting/PointLightTestScene.h"

#include "engine/lighting/ZrvDirectionalLight.h"
#include "engine/lighting/ZrvPointLightShadowMapper.h"
#include "engine/shaders/RTShaderPointLightShadow.h"

#include <OgreEntity.h>

#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using PointLightGlTest = PointLightSceneTest;

float grey(const Ogre::ColourValue& colour) { return (colour.r + colour.g + colour.b) / 3.0f; }

}  // namespace

// The ground's top is at y 0, so the light hangs 275 above it. With the default radius of 250 and
// fall-off of 300 the strength there is (300 - 275) / (300 - 250) = 0.5, about 128 of 255. The
// nearest dark point, 126 to the side, is sqrt(126² + 275²), about 302.5, away: just past the
// fall-off.
TEST_F(PointLightGlTest, aPointLightLightsTheGroundBelowItWithALinearFalloff) {
  box({0, -1, 0}, {3000, 2, 3000});
  auto lamp = pointLight("lamp", {0, 275, 0});
  lamp->setAmbient(0);
  look({0, 900, 0}, Ogre::Vector3::NEGATIVE_UNIT_Y);
  EXPECT_TRUE(everyChannelNear(probe({0, 0, 0}), 128, 8)) << "straight below: attenuation 0.5";
  for (const Ogre::Vector3& far : {Ogre::Vector3(126, 0, 0), Ogre::Vector3(0, 0, -150), Ogre::Vector3(-300, 0, 200)}) {
    EXPECT_TRUE(everyChannelNear(pixelAt(far), 0, 1)) << far << " is 300 or more from the light";
  }
}

namespace {

// A wall facing a light 200 units along `axis`, and a caster 100 along it
// and 40 towards `across`, drawn only into shadow cube maps: the camera
// behind the light sees the wall, where the shadow lies 80 towards
// `across`; the mirror spots across the axis stay lit, so a face drawn
// mirrored or turned would show.
struct ShadowSide {
  const char* name;
  Ogre::Vector3 axis;
  // A unit vector at right angles to `axis`: the test takes the third direction from their cross
  // product, which would be zero if the two were parallel.
  Ogre::Vector3 across;
};

}  // namespace

TEST_F(PointLightGlTest, aCasterShadowsTheWallBehindItOnEverySideWithTheZFlipOnAndOff) {
  const ShadowSide sides[] = {
      {"+X", Ogre::Vector3::UNIT_X, Ogre::Vector3::UNIT_Z},
      {"-X", Ogre::Vector3::NEGATIVE_UNIT_X, Ogre::Vector3::UNIT_Y},
      {"+Y", Ogre::Vector3::UNIT_Y, Ogre::Vector3::UNIT_X},
      {"-Y (the ground)", Ogre::Vector3::NEGATIVE_UNIT_Y, Ogre::Vector3::UNIT_Z},
      {"+Z", Ogre::Vector3::UNIT_Z, Ogre::Vector3::UNIT_X},
      {"-Z", Ogre::Vector3::NEGATIVE_UNIT_Z, Ogre::Vector3::UNIT_Y},
  };
  const Ogre::Vector3 lightAt(0, 300, 0);
  auto lamp = pointLight("lamp", lightAt, 1);
  ASSERT_TRUE(lamp->hasShadows());
  for (const int flip : {1, 0}) {
    engine->setEnableZAxisFlip(flip);
    for (const ShadowSide& side : sides) {
      const Ogre::Vector3 other = side.axis.crossProduct(side.across);
      const Ogre::Vector3 wallCentre = lightAt + side.axis * 201;
      // Takes 598 off the size along the axis, leaving a wall 2 thick and 600 wide. Its centre at
      // 201 puts the lit face exactly 200 from the light. The absolute values keep the size
      // positive for the negative axes.
      const Ogre::Vector3 thin = Ogre::Vector3(598, 598, 598) * Ogre::Vector3(std::fabs(side.axis.x),
                                                                               std::fabs(side.axis.y),
                                                                               std::fabs(side.axis.z));
      auto wall = box(wallCentre, Ogre::Vector3(600, 600, 600) - thin);
      auto caster = box(lightAt + side.axis * 100 + side.across * 40, {40, 40, 40});
      caster->getEntity()->setVisibilityFlags(ZrvPointLightShadowMapper::kCasterVisibilityBit);
      look(lightAt - side.axis * 60, side.axis);
      const Ogre::Vector3 onWall = lightAt + side.axis * 200;
      const std::string what = std::string(side.name) + ", flip " + std::to_string(flip);
      const float shadowed = grey(probe(onWall + side.across * 80));
      EXPECT_GT(grey(pixelAt(onWall - side.across * 80)), 0.5f) << what << ": the mirror spot is lit";
      EXPECT_GT(grey(pixelAt(onWall + other * 80)), 0.5f) << what << ": the spot a quarter turn away is lit";
      EXPECT_GT(grey(pixelAt(onWall - other * 80)), 0.5f) << what << ": the opposite spot is lit";
      // With no flag left the caster fails the cube viewports' visibility mask, so the next probe
      // reads the same spot without its shadow.
      caster->getEntity()->setVisibilityFlags(0);
      const float unshadowed = grey(probe(onWall + side.across * 80));
      EXPECT_GT(unshadowed, 0.5f) << what;
      EXPECT_LE(shadowed, 0.2f * unshadowed) << what << ": shadowed behind the caster";
      wall->clear();
      caster->clear();
      // The lamp lives through all twelve rounds, but a wall left standing could block the light
      // or the view in a later one.
      boxes.clear();
    }
  }
}

TEST_F(PointLightGlTest, aPointLightAddsItsLightToASunsThatCastsShadows) {
  // OGRE's lights reach the document's objects: those with an id.
  box({0, -1, 0}, {3000, 2, 3000}, Ogre::ColourValue(0.5f, 0.5f, 0.5f))->setXmlId(1);
  auto sun = std::make_shared<ZrvDirectionalLight>();
  sun->setRotationX(90);
  sun->setDiffuse(0.3f);
  sun->setAmbient(0);
  sun->setCastShadows(1);
  sun->setEffectAllMaterials(1);
  sun->setGizmoEnabled(0);
  sun->addToScene(nullptr);
  look({0, 900, 0}, Ogre::Vector3::NEGATIVE_UNIT_Y);
  const float sunAlone = grey(probe({0, 0, 0}));
  EXPECT_GT(sunAlone, 0.05f) << "the sun shines";
  // Added after the sun's own reading, so the difference is the lamp's share. At 275 above the
  // ground its strength is again 0.5.
  pointLight("lamp", {0, 275, 0});
  EXPECT_NEAR(grey(probe({0, 0, 0})) - sunAlone, 0.5f, 0.04f) << "the lamp's half light on top";
}
