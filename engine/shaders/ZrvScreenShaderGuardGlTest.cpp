#include "engine/shaders/ShaderTestScene.h"

#include "utils/storage/DataPersist.h"

#include <OgreCompositorManager.h>
#include <OgreRenderWindow.h>
#include <OgreViewport.h>
#include <SDL.h>

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::ElementsAre;

namespace {

// The crash guard and render-size caps of screen shaders in a running game.
// The stored records are read at the first chain rebuild of the process,
// so the first test stores them before anything is built.
class ScreenShaderGuardGlTest : public ShaderSceneTest {
 protected:
  void SetUp() override {
    ShaderSceneTest::SetUp();
    if (HasFatalFailure()) return;
    engine->setRunning(true);
  }
  void TearDown() override {
    engine->setRunning(false);
    ShaderSceneTest::TearDown();
    render(2);
  }
  ZrvShaderManager& manager() { return *ZrvShaderManager::getInstance(); }
  ZrvShader& screen(const std::string& name, const std::string& size) {
    ZrvShader& made = shader(name, {"outColor.r = 1.0;"}, {}, false);
    made.setTarget("Screen");
    made.setScreenRenderSize(size);
    made.init();
    return made;
  }
  void render(int frames) {
    for (int frame = 0; frame < frames; ++frame) engine->getRoot()->renderOneFrame();
  }
  static std::string stored(const std::string& key) {
    std::string text;
    return DataPersist::LoadPersistText(key, text) ? text : "<none>";
  }
};

TEST_F(ScreenShaderGuardGlTest, aCanaryLeftByACrashLowersTheShadersCapOneStep) {
  ASSERT_TRUE(DataPersist::SavePersistText(ZrvShaderManager::SCREEN_CANARY_STORE, "Blur:2160\t2160\n"));
  ASSERT_TRUE(DataPersist::SavePersistText(ZrvShaderManager::SCREEN_DEGRADE_STORE, "Gone:2160\t-1\n"));
  ZrvShader& blur = screen("Blur", "2160");
  screen("Gone", "2160");
  render(2);
  EXPECT_TRUE(logged("ZrvShaderManager: screen shader 'Blur:2160' crashed last run at cap 2160; lowering to 1440"));
  EXPECT_EQ(manager().effectiveScreenRenderCap(blur), 1440);
  const std::string degrade = stored(ZrvShaderManager::SCREEN_DEGRADE_STORE);
  EXPECT_NE(degrade.find("Blur:2160\t1440\n"), std::string::npos) << degrade;
  EXPECT_NE(degrade.find("Gone:2160\t-1\n"), std::string::npos) << degrade;
  EXPECT_THAT(manager().getScreenChain(), ElementsAre("zrvshader/comp/Blur")) << "a cap of -1 shows nothing";
  // Running again arms a new canary with the lowered cap.
  EXPECT_EQ(stored(ZrvShaderManager::SCREEN_CANARY_STORE), "Blur:2160\t1440\n");
}

TEST_F(ScreenShaderGuardGlTest, eachCrashGoesOneStepDownTheLadder) {
  manager().loadScreenSizeLadder();
  const std::vector<std::pair<int, int>> steps = {{2160, 1440}, {1440, 1080}, {1080, 720}, {720, -1},
                                                  {0, 2160},    {1000, 720},  {100, -1}};
  for (const auto& [cap, lowered] : steps) EXPECT_EQ(manager().stepDownScreenCap(cap), lowered) << cap;
}

TEST_F(ScreenShaderGuardGlTest, theCanaryGoesAfterThirtyFramesOrAStop) {
  screen("Blur", "2160");
  render(2);
  ASSERT_TRUE(DataPersist::DataExists(ZrvShaderManager::SCREEN_CANARY_STORE));
  render(31);
  EXPECT_FALSE(DataPersist::DataExists(ZrvShaderManager::SCREEN_CANARY_STORE));

  manager().refreshScreenShaderActivation();
  ASSERT_TRUE(DataPersist::DataExists(ZrvShaderManager::SCREEN_CANARY_STORE));
  render(5);
  // Stopping reloads the game, which clears the manager.
  manager().clear();
  EXPECT_FALSE(DataPersist::DataExists(ZrvShaderManager::SCREEN_CANARY_STORE));
}

TEST_F(ScreenShaderGuardGlTest, aCapSizesTheTexturesAndDecidesWhetherAResizeRebuilds) {
  Ogre::RenderWindow* window = engine->getWindow();
  SDL_Window* native = engine->getPrimaryNativeWindow();
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(native, &width, &height);
  // OGRE's drawing area fills the program's own window: that one grows
  // first, as when a user enlarges it.
  SDL_SetWindowSize(native, 1920, 1080);
  window->resize(1920, 1080);
  window->windowMovedOrResized();
  ASSERT_EQ(window->getViewport(0)->getActualWidth(), 1920);
  int textureWidth = -1;
  int textureHeight = -1;
  manager().computeScreenRttSize(2160, textureWidth, textureHeight);
  EXPECT_EQ(textureWidth, 0);
  EXPECT_EQ(textureHeight, 0);
  manager().computeScreenRttSize(720, textureWidth, textureHeight);
  EXPECT_EQ(textureWidth, 720);
  EXPECT_EQ(textureHeight, 405);

  screen("Small", "720");
  render(2);
  int rebuilds = manager().getScreenChainRebuilds();
  engine->windowResized(window);
  render(2);
  EXPECT_EQ(manager().getScreenChainRebuilds(), rebuilds + 1);

  // X applies a shrink later: the viewport's part of the window shrinks now.
  window->getViewport(0)->setDimensions(0, 0, 700.0f / 1920.0f, 400.0f / 1080.0f);
  ASSERT_LE(window->getViewport(0)->getActualWidth(), 720);
  rebuilds = manager().getScreenChainRebuilds();
  engine->windowResized(window);
  render(2);
  EXPECT_EQ(manager().getScreenChainRebuilds(), rebuilds);

  window->getViewport(0)->setDimensions(0, 0, 1, 1);
  SDL_SetWindowSize(native, width, height);
  window->resize(width, height);
  window->windowMovedOrResized();
  engine->windowResized(window);
}

}  // namespace
