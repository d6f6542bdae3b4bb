// A game document with a shadowed point light, played, reloaded and
// stopped again and again in the engine's window; and the engine's end
// with a shadowed light alive.
#include "engine/lighting/PointLightTestScene.h"

#include "engine/core/WindowedEngineFixture.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/lighting/PointLightShadowSchemeListener.h"
#include "engine/lighting/ZrvPointLightShadowMapper.h"

#include <OgreCamera.h>
#include <OgreSceneManager.h>
#include <OgreTextureManager.h>
#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Runs a small stored document instead of building the scene by hand, so the lamp, floor and block
// are made and destroyed by the engine's own play, stop and restart.
class PointLightPlayTest : public PointLightSceneTest {
 protected:
  static constexpr const char* kGame = R"(<Quillmoor3D><Level name="a">
      <Cube name="Floor" y="-1" width="2000" height="2" depth="2000"/>
      <Cube name="Block" y="100" width="40" height="40" depth="40"/>
      <PointLight name="lamp" y="200" castShadows="1" effectAllMaterials="1"/>
    </Level></Quillmoor3D>)";

  void SetUp() override {
    PointLightSceneTest::SetUp();
    // A failed ASSERT in the base set-up only leaves that function, so the failure has to be asked
    // for here before going on.
    if (HasFatalFailure()) return;
    store->clear();
    ASSERT_TRUE(store->addSourceFile(kGame));
  }
  void TearDown() override {
    // Play ends and settles before the store is emptied, so the document is not taken from under a
    // running level.
    engine->stop(nullptr);
    settle();
    store->clear();
    PointLightSceneTest::TearDown();
  }
  // Looked up by name at each call, because a play, stop or restart may leave a different light
  // object behind. Asking for the Point kind is what justifies the static cast, and a null result
  // stays null.
  ZrvPointLight* lamp() {
    return static_cast<ZrvPointLight*>(ZrvLightManager::getInstance()->getLightByKind(ZrvLightKind::Point, "lamp"));
  }
  static std::size_t cameraCount(Ogre::SceneManager& scene) { return scene.getCameras().size(); }
  static std::size_t textureCount() {
    std::size_t count = 0;
    for (auto textures = Ogre::TextureManager::getSingleton().getResourceIterator(); textures.hasMoreElements();
         textures.moveNext()) {
      ++count;
    }
    return count;
  }

  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
};

}  // namespace

TEST_F(PointLightPlayTest, aShadowedLightSurvivesReloadsAndFiftyPlayAndStopCyclesWithoutLeftovers) {
  engine->play();
  settle();
  ASSERT_EQ(engine->getPlayStatus(), Playing);
  ASSERT_NE(lamp(), nullptr);
  ASSERT_TRUE(lamp()->hasShadows());
  engine->restart();
  settle();
  ASSERT_NE(lamp(), nullptr);
  EXPECT_TRUE(lamp()->hasShadows()) << "after a reload";
  Ogre::SceneManager& scene = *engine->getSceneManager();
  std::size_t cameras = 0;
  std::size_t textures = 0;
  for (int cycle = 0; cycle < 50; ++cycle) {
    engine->stop(nullptr);
    settle();
    ASSERT_EQ(engine->getPlayStatus(), Stopped) << cycle;
    engine->play();
    settle();
    ASSERT_EQ(engine->getPlayStatus(), Playing) << cycle;
    ASSERT_NE(lamp(), nullptr) << cycle;
    ASSERT_TRUE(lamp()->hasShadows()) << cycle;
    // Counted once edit mode has made its own materials.
    if (cycle == 0) {
      cameras = cameraCount(scene);
      textures = textureCount();
    }
  }
  // The baseline dates from cycle 0, so 49 more cycles lie in between: one leaked mapper per cycle
  // would add 49 * 6 = 294 cameras and 49 textures.
  EXPECT_EQ(cameraCount(scene), cameras) << "each cycle's face cameras went with it";
  EXPECT_EQ(textureCount(), textures) << "each cycle's cube went with it";
  look({0, 700, 0}, Ogre::Vector3::NEGATIVE_UNIT_Y);
  renderFrames();
  // In the block's shadow but not behind the block, and beside the shadow.
  const Ogre::ColourValue under = pixelAt({0, 0, 35});
  // The block's top edge is 80 below the lamp and 20 out, so on the floor, 200 below, the shadow
  // ends at 20 * 200 / 80 = 50: 35 is inside and 70 outside. Seen from 700 up, the block hides the
  // floor only to about 24.
  const Ogre::ColourValue beside = pixelAt({0, 0, 70});
  EXPECT_GT(beside.r, 0.3f);
  EXPECT_LE(under.r, 0.2f * beside.r) << "the block still shadows the floor";
}

namespace {

using PointLightExitTest = WindowedEngineTest;

}  // namespace

TEST_F(PointLightExitTest, theEnginesEndReleasesTheShadowCubesAndTheSchemeListenerBeforeOgreGoes) {
  auto lamp = std::make_shared<ZrvPointLight>();
  lamp->setName("lamp");
  lamp->setCastShadows(1);
  lamp->setGizmoEnabled(0);
  lamp->addToScene(nullptr);
  ASSERT_TRUE(lamp->hasShadows());
  // Copied, because the name is returned by reference from the mapper and is still needed after
  // the mapper has gone.
  const std::string cube = lamp->getShadowMapper()->getTextureName();
  renderFrame();
  ASSERT_TRUE(PointLightShadowSchemeListener::isInstalled());
  engine->onClose();
  EXPECT_FALSE(lamp->hasShadows());
  EXPECT_FALSE(PointLightShadowSchemeListener::isInstalled());
  // Asked between onClose and closeApp, while OGRE's texture manager still exists to answer.
  EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists(cube, Ogre::RGN_DEFAULT));
  engine->closeApp();
  engine.reset();
}
