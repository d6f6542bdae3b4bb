/*
 * Drives a sky box through naming, entering the scene and clearing, with OGRE headless and no
 * engine. It shows that being in the scene and showing a sky are separate states: the first holds
 * even though the cube texture could not be made.
 */
#include "engine/environment/ZrvSkyBox.h"

#include "engine/core/EngineCommands.h"
#include "testing/HeadlessOgre.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

// Without an engine a sky box has no camera, no scene and no event bus.
TEST(ZrvSkyBoxHeadlessTest, WithoutAnEngineNothingIsShownAndTheDistanceIsTheFallback) {
  Testing::HeadlessOgre ogre;
  const auto sky = EngineCommands::skybox();
  EXPECT_EQ(sky->getSkyBoxDistance(), 500000.0f);
  sky->setXmlId(12);
  EXPECT_EQ(sky->getComponentName(), "ZrvSkyBox_12");
  // Every face gets a missing file.
  for (auto setter : {&ZrvSkyBox::setRight, &ZrvSkyBox::setLeft, &ZrvSkyBox::setTop, &ZrvSkyBox::setBottom,
                      &ZrvSkyBox::setFront, &ZrvSkyBox::setBack}) {
    ((*sky).*setter)("missing.png");
  }
  sky->addToScene(nullptr);
  EXPECT_TRUE(sky->isInScene());
  EXPECT_FALSE(sky->isSkyShown());
  EXPECT_TRUE(ogre.log().contains("[ZrvSkyBox] createCubeMaterial FAILED: cubeTexture is null right='missing.png'"));
  sky->clear();
  EXPECT_FALSE(sky->isInScene());
}
