/*
 * Checks in a running engine, through log lines, stored records, drawn pixels and texture sizes,
 * how crash records and render-size caps decide which shaders run and at what size. Suite setup
 * plants the records of an imagined earlier crash, and tests then create shaders and render frames
 * by hand, since the screen chain is rebuilt at the end of a frame. A canary is a stored record
 * written when shaders start to run and dropped once they have survived enough frames. The stores
 * and the engine window are shared by all tests, so state left in them reaches the next test.
 */
#include "engine/shaders/ShaderTestScene.h"

#include "utils/storage/DataPersist.h"

#include <OgreCompositorManager.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreViewport.h>
#include <SDL.h>

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::ElementsAre;

namespace {

const char* const kRedBody = "outColor = vec4(1.0, 0.0, 0.0, 1.0);";

// The digest of a material shader's code whose pixel stage is `body`.
std::string materialDigest(const std::string& body) {
  // sourceDigest needs only the definition, so the probe is never named, initialised or compiled.
  // The statement must follow beginPixel, which makes the pixel body the place where it lands.
  ZrvShader probe;
  probe.beginPixel();
  probe.addStatement(body);
  return probe.sourceDigest();
}

// Watches the compositor resources a chain build makes and notes the stored
// canary as each one is made.
class CompositorCreation : public Ogre::ResourceGroupListener {
 public:
  // OGRE keeps the bare pointer, so the object must unregister itself before it dies. Copying is
  // barred because a copy would never be registered, yet its destructor would unregister.
  CompositorCreation() { Ogre::ResourceGroupManager::getSingleton().addResourceGroupListener(this); }
  ~CompositorCreation() override { Ogre::ResourceGroupManager::getSingleton().removeResourceGroupListener(this); }
  CompositorCreation(const CompositorCreation&) = delete;
  CompositorCreation& operator=(const CompositorCreation&) = delete;

  void resourceCreated(const Ogre::ResourcePtr& resource) override {
    // rfind with position 0 can match only at the start of the name, so this is a prefix test that
    // passes over every other resource.
    if (resource->getName().rfind(ZrvShaderManager::SCREEN_COMPOSITOR_PREFIX, 0) != 0) return;
    std::string text;
    // The store is read inside the callback because a read after the rebuild could not tell
    // whether the record came before or after the compositor.
    canaries.push_back(DataPersist::LoadPersistText(ZrvShaderManager::SCREEN_CANARY_STORE, text) ? text : "<none>");
  }

  std::vector<std::string> canaries;
};

// The crash guard of screen and material shaders and the render-size caps of
// screen shaders in a running game. The stored records are read once per
// process, at the first chain rebuild or material shader build, so they are
// stored before any test runs.
class ScreenShaderGuardGlTest : public ShaderSceneTest {
 protected:
  static void SetUpTestSuite() {
    ShaderSceneTest::SetUpTestSuite();
    // A line is a key, a tab and the cap in use: Blur, asking for 2160, was running at 2160 when
    // the program ended.
    DataPersist::SavePersistText(ZrvShaderManager::SCREEN_CANARY_STORE, "Blur:2160\t2160\n");
    // Gone has already fallen off the ladder in this record: -1 keeps it from being shown at all.
    DataPersist::SavePersistText(ZrvShaderManager::SCREEN_DEGRADE_STORE, "Gone:2160\t-1\n");
    // Material records carry no number. The key includes the digest, so it matches a shader named
    // Hang only while its pixel code is kRedBody.
    DataPersist::SavePersistText(ZrvShaderManager::MATERIAL_CANARY_STORE,
                                 ZrvShaderManager::materialGuardKey("Hang", materialDigest(kRedBody)) + "\n");
  }
  void SetUp() override {
    ShaderSceneTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it must be checked
    // here before the engine is used.
    if (HasFatalFailure()) return;
    engine->setRunning(true);
  }
  void TearDown() override {
    // The game stops before the scene is torn down, and the two frames afterwards let a chain
    // rebuild that is still pending run here instead of inside the next test.
    engine->setRunning(false);
    ShaderSceneTest::TearDown();
    render(2);
  }
  ZrvShaderManager& manager() { return *ZrvShaderManager::getInstance(); }
  ZrvShader& screen(const std::string& name, const std::string& size) {
    // The helper is told not to build yet: target and size have to be set before init, because the
    // build chooses its GLSL sources by target.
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
  ZrvShader& blur = screen("Blur", "2160");
  // Gone is built like Blur, but its planted cap of -1 must keep it out of the chain checked
  // below.
  screen("Gone", "2160");
  render(2);
  EXPECT_TRUE(logged("ZrvShaderManager: screen shader 'Blur:2160' crashed last run at cap 2160; lowering to 1440"));
  EXPECT_EQ(manager().effectiveScreenRenderCap(blur), 1440);
  const std::string degrade = stored(ZrvShaderManager::SCREEN_DEGRADE_STORE);
  // The key keeps the size the shader asks for and only the number after the tab falls, so
  // Blur:2160 stays one record while its cap goes from 2160 to 1440.
  EXPECT_NE(degrade.find("Blur:2160\t1440\n"), std::string::npos) << degrade;
  EXPECT_NE(degrade.find("Gone:2160\t-1\n"), std::string::npos) << degrade;
  EXPECT_THAT(manager().getScreenChain(), ElementsAre("zrvshader/comp/Blur")) << "a cap of -1 shows nothing";
  // Running again arms a new canary with the lowered cap.
  EXPECT_EQ(stored(ZrvShaderManager::SCREEN_CANARY_STORE), "Blur:2160\t1440\n");
}

TEST_F(ScreenShaderGuardGlTest, aMaterialShaderThatCrashedIsNotBuiltUntilItsCodeChanges) {
  const std::string key = ZrvShaderManager::materialGuardKey("Hang", materialDigest(kRedBody));
  ZrvShader& hang = shader("Hang", {kRedBody}, {}, false);
  hang.setBlendMode("Replace");
  // init registers the shader and then builds it; the build finds the digest blocked and returns
  // before compiling anything.
  hang.init();
  manager().setMaterialShaders(kWhite, "Hang");
  EXPECT_FALSE(hang.isBuilt());
  EXPECT_TRUE(logged("ZrvShaderManager: material shader '" + key +
                     "' crashed last run; it is not shown until its code changes"));
  EXPECT_TRUE(logged("ZrvShader [Hang] crashed the program in an earlier run: not built until its code changes"));
  // The key has moved from the canary store to the block store, so the shader stays blocked in
  // later runs too.
  EXPECT_EQ(stored(ZrvShaderManager::MATERIAL_BLOCK_STORE), key + "\n");
  EXPECT_TRUE(near(probe(), Ogre::ColourValue::White)) << "the plane keeps its own material";

  // Only the definition is emptied, so the blend mode and the registration stay and build can be
  // called directly. The new statement changes the digest, and the blocked key no longer matches.
  hang.clearDefinition();
  hang.beginPixel();
  hang.addStatement("outColor = vec4(0.0, 1.0, 0.0, 1.0);");
  ASSERT_TRUE(hang.build());
  EXPECT_TRUE(near(probe(), Ogre::ColourValue::Green));
  EXPECT_EQ(stored(ZrvShaderManager::MATERIAL_CANARY_STORE), "Hang:" + hang.getCodeDigest() + "\n");
}

TEST_F(ScreenShaderGuardGlTest, buildingAMaterialShaderArmsTheCanaryForThirtyFrames) {
  ZrvShader& tint = shader("Tint", {"outColor = vec4(0.0, 0.0, 1.0, 1.0);"});
  ASSERT_TRUE(tint.isBuilt());
  EXPECT_EQ(stored(ZrvShaderManager::MATERIAL_CANARY_STORE), "Tint:" + tint.getCodeDigest() + "\n");
  // The chain rebuild at the end of the first frame arms it again.
  render(2);
  ASSERT_TRUE(DataPersist::DataExists(ZrvShaderManager::MATERIAL_CANARY_STORE));
  // With the two frames above this makes 33, of which 32 follow the arming at the end of the
  // first, so the thirty frames have passed.
  render(31);
  EXPECT_FALSE(DataPersist::DataExists(ZrvShaderManager::MATERIAL_CANARY_STORE));
  // The canary is already gone here, so this shows that hiding does not arm a new one, while
  // showing the shader again does so without waiting for a frame.
  tint.setVisible(0);
  EXPECT_FALSE(DataPersist::DataExists(ZrvShaderManager::MATERIAL_CANARY_STORE)) << "a hidden shader does not run";
  tint.setVisible(1);
  EXPECT_TRUE(DataPersist::DataExists(ZrvShaderManager::MATERIAL_CANARY_STORE));
  manager().clear();
  EXPECT_FALSE(DataPersist::DataExists(ZrvShaderManager::MATERIAL_CANARY_STORE));
}

TEST_F(ScreenShaderGuardGlTest, theScreenShadersOfAChainAreOnRecordBeforeItsCompositorsAreMade) {
  // The listener must exist before the first frame, as the chain is made during rendering. One
  // expected entry also means that one matching compositor was made over both frames.
  CompositorCreation creation;
  screen("Early", "2160");
  render(2);
  EXPECT_THAT(creation.canaries, ElementsAre("Early:2160\t2160\n"));
}

TEST_F(ScreenShaderGuardGlTest, eachCrashGoesOneStepDownTheLadder) {
  manager().loadScreenSizeLadder();
  // A cap drops to the highest step below it, so 1000, which is no step itself, goes to 720. From
  // 720 or less nothing is left and -1 results, while 0 enters the ladder at its top, 2160.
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

  // Refreshing the activation arms the canary at once, with no frame rendered in between.
  manager().refreshScreenShaderActivation();
  ASSERT_TRUE(DataPersist::DataExists(ZrvShaderManager::SCREEN_CANARY_STORE));
  // Five frames are too few for the canary to expire, so its absence below is the work of clear.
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
  // Starting at -1 proves that the zeros expected next were really written.
  int textureWidth = -1;
  int textureHeight = -1;
  // The longer side, 1920, is within 2160, so the cap sets no size and both results are 0.
  manager().computeScreenRttSize(2160, textureWidth, textureHeight);
  EXPECT_EQ(textureWidth, 0);
  EXPECT_EQ(textureHeight, 0);
  // The longer side shrinks to the cap and the other keeps the proportion: 720 / 1920 = 0.375, and
  // 1080 * 0.375 = 405.
  manager().computeScreenRttSize(720, textureWidth, textureHeight);
  EXPECT_EQ(textureWidth, 720);
  EXPECT_EQ(textureHeight, 405);

  screen("Small", "720");
  render(2);
  int rebuilds = manager().getScreenChainRebuilds();
  // The viewport is wider than the cap of 720 here, and the resize must cause exactly one rebuild.
  engine->windowResized(window);
  render(2);
  EXPECT_EQ(manager().getScreenChainRebuilds(), rebuilds + 1);

  // X applies a shrink later: the viewport's part of the window shrinks now.
  window->getViewport(0)->setDimensions(0, 0, 700.0f / 1920.0f, 400.0f / 1080.0f);
  // The case below holds only if the viewport, about 700 by 400, really fits the cap after
  // rounding.
  ASSERT_LE(window->getViewport(0)->getActualWidth(), 720);
  rebuilds = manager().getScreenChainRebuilds();
  engine->windowResized(window);
  render(2);
  EXPECT_EQ(manager().getScreenChainRebuilds(), rebuilds);

  // Later tests draw in the same window, so the viewport and the saved size are put back.
  window->getViewport(0)->setDimensions(0, 0, 1, 1);
  SDL_SetWindowSize(native, width, height);
  window->resize(width, height);
  window->windowMovedOrResized();
  engine->windowResized(window);
}

}  // namespace
