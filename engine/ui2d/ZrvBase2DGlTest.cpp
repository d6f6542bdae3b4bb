/*
 * Checks, on a 1920 x 1080 window, which pixel rectangle updateViewport gives the canvas: first
 * without view insets, then with them while the engine is stopped and while it runs.
 */
#include "engine/ui2d/ZrvBase2D.h"

#include "engine/core/WindowedEngineFixture.h"

#include <OgreRenderTargetListener.h>
#include <OgreRenderWindow.h>
#include <OgreViewport.h>

#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

std::vector<float> rect(const ZrvBase2D& object) {
  const ZrvBase2D::Viewport2D& v = object.getViewport();
  return {v.left, v.top, v.width, v.height};
}

using Base2DViewportTest = WindowedEngineTest;

}  // namespace

TEST_F(Base2DViewportTest, withoutInsetsTheWindowIsTheCanvas) {
  auto object = std::make_shared<ZrvBase2D>();
  object->updateViewport(Ogre::RenderTargetViewportEvent{engine->getWindow()->getViewport(0)});
  EXPECT_EQ(rect(*object), (std::vector<float>{0, 0, 1920, 1080}));
  EXPECT_FLOAT_EQ(object->convertXToScreen(640), 960);
}

TEST_F(Base2DViewportTest, theEditorsInsetsShrinkTheCanvasByMode) {
  auto object = std::make_shared<ZrvBase2D>();
  Ogre::Viewport* viewport = engine->getWindow()->getViewport(0);
  // With the engine stopped, 300, 105 and 40 apply: 1920 - 300 = 1620 wide and 1080 - 105 - 40 =
  // 935 high.
  engine->setViewInsets({300, 105, 0, 60, 40, 45});
  object->updateViewport(Ogre::RenderTargetViewportEvent{viewport});
  // Between the panel on the left, the bars above and the bar below.
  EXPECT_EQ(rect(*object), (std::vector<float>{300, 105, 1620, 935}));
  // Running leaves out the 300 and takes 60 and 45 instead: 1080 - 60 - 45 = 975 high.
  engine->setRunning(true);
  // A null source makes updateViewport start from the whole window.
  object->updateViewport(Ogre::RenderTargetViewportEvent{nullptr});
  // Between the bars that stay above and below.
  EXPECT_EQ(rect(*object), (std::vector<float>{0, 60, 1920, 975}));
  engine->setRunning(false);
}
