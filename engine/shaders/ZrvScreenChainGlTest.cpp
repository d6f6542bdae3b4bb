/*
 * Draws real frames in a shared engine window and checks the screen shaders by the pixels they
 * leave, the state of their compositors and the lines they log. The fixture builds shaders for the
 * screen and reads back pixels, the compositor of a shader and the grid. Chain rebuilds are
 * deferred, so a test renders some frames before it looks at the result. Switching a built chain
 * takes effect at once and can be checked without a frame.
 */
#include "engine/shaders/ShaderTestScene.h"

#include "engine/gizmo/ZrvGizmo.h"
#include "engine/primitives/ZrvCube.h"

#include <OgreCompositorChain.h>
#include <OgreCompositorInstance.h>
#include <OgreCompositorManager.h>
#include <OgreImage.h>
#include <OgreMovableObject.h>
#include <OgreRenderWindow.h>
#include <OgreViewport.h>

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::ElementsAre;

namespace {

const Ogre::ColourValue kRed(1, 0, 0);

// Screen shaders over the shared engine window; each test starts in edit
// mode and leaves it there.
class ScreenChainGlTest : public ShaderSceneTest {
 protected:
  // The modes are reset before the base class cleans up. The two frames afterwards give deferred
  // work, such as a chain rebuild, time to run before the next test starts.
  void TearDown() override {
    engine->setRunning(false);
    engine->setShowShadersInEditMode(false);
    ShaderSceneTest::TearDown();
    render(2);
  }
  ZrvShaderManager& manager() { return *ZrvShaderManager::getInstance(); }
  // With init set to false the shader is configured but not built, so a test can register it, add
  // channels or choose the build order itself.
  ZrvShader& screen(const std::string& name, const std::vector<std::string>& body, bool init = true) {
    ZrvShader& made = shader(name, body, {}, false);
    made.setTarget("Screen");
    if (init) made.init();
    return made;
  }
  void render(int frames) {
    for (int frame = 0; frame < frames; ++frame) engine->getRoot()->renderOneFrame();
  }
  Ogre::Viewport* viewport() { return engine->getWindow()->getViewport(0); }
  Ogre::ColourValue at(int x, int y) { return GlTestWindow::pixelOf(*engine->getWindow(), x, y); }
  // Several frames pass before the pixel is read, because a rebuild requested now runs at the end
  // of a frame and shows in a later one.
  Ogre::ColourValue centreAfterFrames() {
    render(4);
    return at(cx, cy);
  }
  // Null means the viewport has no chain or the chain has no such compositor. A disabled
  // compositor is still returned, which lets a test tell "switched off" from "not attached".
  Ogre::CompositorInstance* instance(const std::string& shaderName) {
    Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
    if (!compositors.hasCompositorChain(viewport())) return nullptr;
    return compositors.getCompositorChain(viewport())->getCompositor(ZrvShaderManager::SCREEN_COMPOSITOR_PREFIX +
                                                                      shaderName);
  }
  bool enabled(const std::string& shaderName) {
    Ogre::CompositorInstance* found = instance(shaderName);
    return found && found->getEnabled();
  }
  // One visible object on the node is enough; a missing grid node counts as hidden.
  bool gridShown() {
    Ogre::SceneNode* grid = engine->getGridNode();
    if (!grid) return false;
    for (const Ogre::MovableObject* object : grid->getAttachedObjects()) {
      if (object->getVisible()) return true;
    }
    return false;
  }
};

TEST_F(ScreenChainGlTest, aRedScreenShaderCoversTheRunningGameAndHidingItNeedsNoRebuild) {
  engine->setRunning(true);
  ZrvShader& red = screen("Red", {"outColor = vec4(1.0, 0.0, 0.0, 1.0);"});
  ASSERT_TRUE(red.isBuilt());
  EXPECT_TRUE(near(centreAfterFrames(), kRed));
  EXPECT_TRUE(near(at(2, 2), kRed)) << "corner";
  // The count is taken once the chain stands. Hiding and showing must leave it unchanged, which
  // proves that just the enabled flag was switched.
  const int rebuilds = manager().getScreenChainRebuilds();
  red.setVisible(0);
  EXPECT_FALSE(near(centreAfterFrames(), kRed));
  EXPECT_EQ(manager().getScreenChainRebuilds(), rebuilds);
  red.setVisible(1);
  EXPECT_TRUE(near(centreAfterFrames(), kRed));
  EXPECT_EQ(manager().getScreenChainRebuilds(), rebuilds);
}

TEST_F(ScreenChainGlTest, anInvertingShaderTurnsTheBackgroundIntoItsComplement) {
  // With the plane hidden, the centre pixel shows the plain background, whose colour is known.
  planeNode->setVisible(false);
  const Ogre::ColourValue background = viewport()->getBackgroundColour();
  viewport()->setBackgroundColour(Ogre::ColourValue(0.2f, 0.4f, 0.6f));
  engine->setRunning(true);
  screen("Invert", {"outColor.rgb = 1.0 - outColor.rgb;"});
  const Ogre::ColourValue seen = centreAfterFrames();
  viewport()->setBackgroundColour(background);
  // The complement of (0.2, 0.4, 0.6) is (0.8, 0.6, 0.4), which is 204, 153 and 102 in bytes. The
  // tolerance of 2 leaves room for rounding.
  EXPECT_NEAR(seen.r * 255.0f, 204.0f, 2.0f);
  EXPECT_NEAR(seen.g * 255.0f, 153.0f, 2.0f);
  EXPECT_NEAR(seen.b * 255.0f, 102.0f, 2.0f);
}

TEST_F(ScreenChainGlTest, editModeSwitchGizmoAndPlayDecideWhetherTheChainDraws) {
  engine->setShowGridInEditMode(true);
  screen("Red", {"outColor = vec4(1.0, 0.0, 0.0, 1.0);"});
  render(3);
  // In edit mode the compositor is attached but disabled, so the later switches have something to
  // act on.
  ASSERT_NE(instance("Red"), nullptr);
  EXPECT_FALSE(enabled("Red"));
  EXPECT_TRUE(gridShown());
  EXPECT_FALSE(near(at(cx, cy), kRed));

  engine->setShowShadersInEditMode(true);
  // No frame is rendered before these checks: the setter itself must refresh the chain and the
  // grid.
  EXPECT_TRUE(enabled("Red"));
  EXPECT_FALSE(gridShown());
  EXPECT_TRUE(near(centreAfterFrames(), kRed));

  auto held = std::make_shared<ZrvCube>();
  held->init();
  held->addToScene(nullptr);
  // A held object hides the screen shaders and brings the grid back although the edit-mode switch
  // is still on; letting go restores the shaders.
  engine->getGizmo()->attach(held.get());
  ASSERT_TRUE(engine->isGizmoAttached());
  EXPECT_FALSE(enabled("Red"));
  EXPECT_TRUE(gridShown());
  engine->getGizmo()->detach();
  EXPECT_TRUE(enabled("Red"));
  held->clear();

  engine->setShowShadersInEditMode(false);
  EXPECT_FALSE(enabled("Red"));
  engine->setRunning(true);
  EXPECT_TRUE(enabled("Red"));
}

TEST_F(ScreenChainGlTest, aThumbnailTakenDuringPlayShowsTheScreenShader) {
  engine->setRunning(true);
  screen("Red", {"outColor = vec4(1.0, 0.0, 0.0, 1.0);"});
  render(3);
  const std::vector<std::uint8_t> jpeg = engine->captureSceneThumbnail(64, 64);
  ASSERT_FALSE(jpeg.empty());
  // The stream reads the vector's memory without a copy, and false leaves ownership with the
  // vector, so jpeg must outlive the stream. The cast is needed because the constructor takes a
  // writable pointer.
  Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(const_cast<std::uint8_t*>(jpeg.data()), jpeg.size(), false));
  Ogre::Image image;
  image.load(stream, "jpg");
  const Ogre::ColourValue middle = image.getColourAt(image.getWidth() / 2, image.getHeight() / 2, 0);
  // JPEG is lossy, hence the wide tolerance.
  EXPECT_NEAR(middle.r, 1.0f, 0.1f);
  EXPECT_NEAR(middle.g, 0.0f, 0.1f);
  EXPECT_NEAR(middle.b, 0.0f, 0.1f);
  EXPECT_TRUE(near(centreAfterFrames(), kRed)) << "the window's chain is untouched";
}

TEST_F(ScreenChainGlTest, theChainKeepsRegistrationOrderAndRebuildsOncePerFrame) {
  ZrvShader& first = screen("A", {"outColor.r = 1.0;"}, false);
  ZrvShader& second = screen("B", {"outColor.g = 1.0;"}, false);
  manager().registerShader(&first);
  manager().registerShader(&second);
  const int rebuilds = manager().getScreenChainRebuilds();
  // The builds run in the opposite order to the registration. The chain must still be A, B, and
  // the two builds must share one rebuild.
  ASSERT_TRUE(second.build());
  ASSERT_TRUE(first.build());
  render(2);
  EXPECT_EQ(manager().getScreenChainRebuilds(), rebuilds + 1);
  EXPECT_THAT(manager().getScreenChain(), ElementsAre("zrvshader/comp/A", "zrvshader/comp/B"));
}

TEST_F(ScreenChainGlTest, aScreenShaderThatFailsToCompileStaysOutUntilAGoodBuild) {
  engine->setRunning(true);
  ZrvShader& broken = screen("Broken", {"outColor = vec4(notDeclared);"});
  render(3);
  EXPECT_FALSE(broken.isBuilt());
  EXPECT_TRUE(manager().getScreenChain().empty());
  const auto lines = window->log.recorder().lines();
  // One line over three frames shows that a failed shader is not compiled again on each frame.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("GLSL compile FAILED") != std::string::npos; }),
            1);
  // The same object is given a new definition under the same name, so the earlier failure must not
  // keep it out of the chain.
  broken.clearDefinition();
  broken.beginPixel();
  broken.addStatement("outColor = vec4(1.0, 0.0, 0.0, 1.0);");
  ASSERT_TRUE(broken.build());
  EXPECT_TRUE(near(centreAfterFrames(), kRed));
  EXPECT_THAT(manager().getScreenChain(), ElementsAre("zrvshader/comp/Broken"));
}

TEST_F(ScreenChainGlTest, aShaderWithMoreChannelsThanAPassSamplesKeepsTheFirstOnesAndSaysSo) {
  planeNode->setVisible(false);
  const Ogre::ColourValue background = viewport()->getBackgroundColour();
  viewport()->setBackgroundColour(Ogre::ColourValue(0.2f, 0.4f, 0.6f));
  engine->setRunning(true);
  // Unit 0 holds the scene: 15 channels fit beside it, 14 beside the depth
  // picture as well. The last kept channel still samples the scene.
  const struct {
    const char* name;
    const char* body;
    const char* dropped;
    Ogre::ColourValue seen;
  } cases[] = {
      {"Wide", "outColor.rgb = 1.0 - texture2D(c15, uv).rgb;", "'c16'", Ogre::ColourValue(0.8f, 0.6f, 0.4f)},
      {"WideDepth", "outColor.rgb = vec3(1.0 - texture2D(c14, uv).r, zrvSampleDepth(uv), 0.0);", "'c15', 'c16'",
       Ogre::ColourValue(0.8f, 1.0f, 0.0f)},
  };
  // Of 16 units, one goes to the scene, so c16 finds no place in "Wide"; the depth picture takes
  // another, so "WideDepth" loses c15 too. The last kept channel gives 1 - 0.2 = 0.8 in red. The
  // empty view reads depth 1.0, which fills green.
  for (const auto& c : cases) {
    ZrvShader& wide = screen(c.name, {c.body}, false);
    for (int channel = 1; channel <= 16; ++channel) wide.addChannel("c" + std::to_string(channel), "Screen", "", "");
    wide.init();
    ASSERT_TRUE(wide.isBuilt()) << c.name;
    const Ogre::ColourValue seen = centreAfterFrames();
    EXPECT_NEAR(seen.r, c.seen.r, 0.02f) << c.name;
    EXPECT_NEAR(seen.g, c.seen.g, 0.02f) << c.name;
    EXPECT_NEAR(seen.b, c.seen.b, 0.02f) << c.name;
    const auto lines = window->log.recorder().lines();
    const std::string named = std::string("ZrvShader [") + c.name + "] ";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) {
                              // rfind with position 0 tests whether the line starts with this
                              // shader's name, so messages of the other case are not counted.
                              return line.rfind(named, 0) == 0 && line.find(c.dropped) != std::string::npos;
                            }),
              1)
        << c.name;
    // The shader stays in the chain, so it is hidden; otherwise the next case would sample its
    // output instead of the background.
    wide.setVisible(0);
  }
  viewport()->setBackgroundColour(background);
}

}  // namespace
