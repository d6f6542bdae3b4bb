// The fade and the material shader layers together with the point lights of
// the same generated pixel shaders: the light adds its light first, the fade
// changes only the alpha, and a layer sees the faded alpha.
#include "engine/lighting/PointLightTestScene.h"
#include "engine/shaders/RTShaderMaterialFade.h"
#include "engine/shaders/ZrvShader.h"
#include "engine/shaders/ZrvShaderManager.h"

#include <OgreEntity.h>
#include <OgreSubEntity.h>

#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A black lit ground lit 128 grey straight below a point light 275 above
// it, seen from above.
class MaterialFadePointLightGlTest : public PointLightSceneTest {
 protected:
  void SetUp() override {
    PointLightSceneTest::SetUp();
    if (HasFatalFailure()) return;
    ground = box({0, -1, 0}, {3000, 2, 3000})->getEntity()->getSubEntity(0)->getMaterialName();
    pointLight("lamp", {0, 275, 0})->setAmbient(0);
    look({0, 900, 0}, Ogre::Vector3::NEGATIVE_UNIT_Y);
  }
  void TearDown() override {
    ZrvShaderManager::getInstance()->clear();
    layer.reset();
    engine->getMaterialManager()->setMaterialAlpha(ground, 1.0f);
    engine->setBackgroundColor(Ogre::ColourValue::Black);
    PointLightSceneTest::TearDown();
  }

  std::string ground;
  std::unique_ptr<ZrvShader> layer;
};

TEST_F(MaterialFadePointLightGlTest, theLightAddsItsLightBeforeTheFadeAndALayerSeesTheFadedAlpha) {
  ASSERT_TRUE(everyChannelNear(probe({0, 0, 0}), 128, 8)) << "lit, not faded";
  engine->setBackgroundColor(Ogre::ColourValue::White);
  engine->getMaterialManager()->setMaterialAlpha(ground, 0.5f);
  EXPECT_TRUE(everyChannelNear(probe({0, 0, 0}), 191, 4)) << "half of the lit 128 over half of white";

  engine->setBackgroundColor(Ogre::ColourValue::Black);
  layer = std::make_unique<ZrvShader>();
  layer->setName("AlphaAsGrey");
  layer->beginPixel();
  layer->addStatement("outColor.rgb = vec3(outColor.a);");
  layer->init();
  layer->setBlendMode("Alpha");
  ZrvShaderManager::getInstance()->setMaterialShaders(ground, "AlphaAsGrey");
  EXPECT_TRUE(everyChannelNear(probe({0, 0, 0}), 64, 3)) << "grey 0.5 drawn with alpha 0.5";
}

}  // namespace
