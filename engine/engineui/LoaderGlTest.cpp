// The loading overlay as the engine draws it in its 2D pass, under Xvfb at
// 1920 x 1080.
#include "engine/engineui/Loader.h"

#include "engine/core/WindowedEngineFixture.h"
#include "engine/document/ZrvSourceFiles.h"

#include <gtest/gtest.h>

#include <OgreOverlayManager.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class LoaderGlTest : public WindowedEngineTest {
 protected:
  void TearDown() override {
    store->clear();
    WindowedEngineTest::TearDown();
  }
  Loader& loader() { return *engine->getLoader(); }
  bool isWhite(unsigned x, unsigned y) {
    const Ogre::ColourValue colour = GlTestWindow::pixelOf(*engine->getWindow(), x, y);
    return colour.r > 0.95f && colour.g > 0.95f && colour.b > 0.95f;
  }
  bool isBlack(unsigned x, unsigned y) {
    const Ogre::ColourValue colour = GlTestWindow::pixelOf(*engine->getWindow(), x, y);
    return colour.r < 0.05f && colour.g < 0.05f && colour.b < 0.05f;
  }

  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
};

}  // namespace

TEST_F(LoaderGlTest, playingAGameTheBarOnlyFillsBetweenShowAndHide) {
  store->clear();
  ASSERT_TRUE(store->addSourceFile(R"(<Quillmoor3D><Cube name="Box"/></Quillmoor3D>)"));
  engine->play();
  ASSERT_TRUE(loader().isVisible());
  std::vector<float> shown;
  renderFramesUntil([&] {
    if (loader().isVisible()) shown.push_back(loader().getDisplayedProgress());
    return !loader().isVisible();
  });
  EXPECT_EQ(engine->getPlayStatus(), Playing);
  EXPECT_FALSE(loader().isVisible());
  ASSERT_FALSE(shown.empty());
  for (std::size_t i = 1; i < shown.size(); ++i) {
    EXPECT_GE(shown[i], shown[i - 1]) << "frame " << i;
  }
}

// The bar eased to half: black around it, the white frame, the white fill
// up to the middle, black after it. Above a pixel ratio of 1 the frame and
// the fill's inset grow with it, and ImGui still works in window pixels.
TEST_F(LoaderGlTest, aBarHalfFullIsDrawnAtItsPixels) {
  struct Probe {
    unsigned x;
    unsigned y;
    bool white;
  };
  struct Case {
    float ratio;
    std::vector<Probe> probes;
  };
  const std::vector<Case> cases{
      {1.0f, {{100, 100, false}, {674, 540, true}, {900, 540, true}, {1100, 540, false}}},
      {2.0f, {{100, 100, false}, {678, 540, true}, {682, 540, false}, {700, 540, true}, {1100, 540, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ratio " << c.ratio);
    Ogre::OverlayManager::getSingleton().setPixelRatio(c.ratio);
    engine->showLoader(true);
    engine->setLoaderProgress(0.5);
    renderFramesUntil([this] { return std::fabs(loader().getDisplayedProgress() - 0.5f) <= 1e-3f; });
    ASSERT_NEAR(loader().getDisplayedProgress(), 0.5f, 1e-3f);
    renderFrame();
    for (const Probe& probe : c.probes) {
      SCOPED_TRACE(testing::Message() << "(" << probe.x << ", " << probe.y << ")");
      EXPECT_TRUE(probe.white ? isWhite(probe.x, probe.y) : isBlack(probe.x, probe.y));
    }
    engine->showLoader(false);
    renderFrame();
    EXPECT_GT(GlTestWindow::pixelOf(*engine->getWindow(), 100, 100).b, 0.1f) << "hidden, the view's blue shows again";
  }
  Ogre::OverlayManager::getSingleton().setPixelRatio(1.0f);
}
