// A game document with a live-reflecting, scrolling water, played and
// stopped again and again in the engine's window; and the engine's end with
// such a water alive.
#include "engine/environment/ZrvWater.h"

#include "engine/app/ZrvEventManager.h"
#include "engine/core/SuiteEngineWindow.h"
#include "engine/core/WindowedEngineFixture.h"
#include "engine/document/ZrvSourceFiles.h"

#include <OgreMaterialManager.h>
#include <OgreSceneManager.h>
#include <OgreTexture.h>
#include <OgreTextureManager.h>
#include <gtest/gtest.h>

#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Checks in a real engine window that a reflecting, scrolling water works and gives back what it
// took. One test plays and stops a small game document again and again, comparing counts of
// cameras, textures and materials, and then looks for leftover frame listeners. The other closes
// the engine while a water is still in the scene. Both read Ogre's global managers, so the counts
// cover everything loaded and not just the water.
std::size_t resourceCount(Ogre::ResourceManager& manager) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : manager.getResourceIterator()) ++count;
  return count;
}

class WaterPlayTest : public SuiteEngineTest {
 protected:
  static constexpr const char* kGame = R"(<Quillmoor3D><Level name="a">
      <Water name="Lake" width="3000" height="3000" trueReflections="1" reflectionResolution="256"
             autoMoveWater="1" speedx1="0.01"/>
    </Level></Quillmoor3D>)";

  void SetUp() override {
    SuiteEngineTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // here before going on.
    if (HasFatalFailure()) return;
    store->clear();
    ASSERT_TRUE(store->addSourceFile(kGame));
  }
  void TearDown() override {
    // The game is stopped before its document is cleared, as a failed assertion may have left it
    // playing.
    engine->stop(nullptr);
    settle();
    store->clear();
    SuiteEngineTest::TearDown();
  }
  // Looked up anew at each use, so no pointer is kept across a stop. It gives null when there is
  // no such model or it is not a water.
  ZrvWater* lake() { return dynamic_cast<ZrvWater*>(engine->getModelByName("Lake")); }
  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
};

TEST_F(WaterPlayTest, aPlayedWaterReflectsAndScrollsAndFiftyCyclesLeaveNothingBehind) {
  engine->play();
  settle();
  ASSERT_EQ(engine->getPlayStatus(), Playing);
  ASSERT_NE(lake(), nullptr);
  EXPECT_TRUE(lake()->getTrueReflections());
  EXPECT_TRUE(lake()->getAutoMoveWater());
  ASSERT_TRUE(lake()->getReflectionTexture());
  EXPECT_TRUE(lake()->getReflectionRenderTarget()->isAutoUpdated());
  EXPECT_GT(lake()->getOffset1().x, 0.0f) << "the frames scroll it";

  Ogre::SceneManager& scene = *engine->getSceneManager();
  std::size_t cameras = 0;
  std::size_t textures = 0;
  std::size_t materials = 0;
  std::vector<int> waterListeners;
  for (int cycle = 0; cycle < 50; ++cycle) {
    engine->stop(nullptr);
    settle();
    ASSERT_EQ(engine->getPlayStatus(), Stopped) << cycle;
    // The baseline is taken after the first stop, so whatever the first play loads and keeps is
    // part of it. The 49 later stops must match it exactly.
    if (cycle == 0) {
      cameras = scene.getCameras().size();
      textures = resourceCount(Ogre::TextureManager::getSingleton());
      materials = resourceCount(Ogre::MaterialManager::getSingleton());
    } else {
      EXPECT_EQ(scene.getCameras().size(), cameras) << cycle;
      EXPECT_EQ(resourceCount(Ogre::TextureManager::getSingleton()), textures) << cycle;
      EXPECT_EQ(resourceCount(Ogre::MaterialManager::getSingleton()), materials) << cycle;
    }
    engine->play();
    settle();
    ASSERT_EQ(engine->getPlayStatus(), Playing) << cycle;
    ASSERT_NE(lake(), nullptr) << cycle;
    ASSERT_TRUE(lake()->getReflectionCamera()) << cycle;
    // Ids are gathered while each water plays but checked only after the last stop, when none may
    // still be registered.
    waterListeners.push_back(lake()->getFrameListenerId());
  }
  engine->stop(nullptr);
  settle();
  for (const int id : waterListeners) {
    EXPECT_FALSE(ZrvEventManager::getInstance()->isCallbackRegistered(ZrvEventEnum::FrameRenderingQueued, id)) << id;
  }
}

using WaterExitTest = WindowedEngineTest;

TEST_F(WaterExitTest, theEnginesEndReleasesALiveWaterBeforeOgreGoes) {
  auto water = std::make_shared<ZrvWater>();
  water->init();
  water->setTrueReflections(1);
  water->setAutoMoveWater(1);
  water->addToScene(nullptr);
  ASSERT_TRUE(water->getReflectionTexture());
  // Copied while the water still has its texture, as the name is needed after the release.
  const std::string texture = water->getReflectionTextureName();
  renderFrame();
  // The test still owns the water here, so its destructor cannot be what frees the texture and
  // material: onClose has to bring that about.
  engine->onClose();
  EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists(texture, Ogre::RGN_DEFAULT));
  EXPECT_FALSE(water->getMaterial());
  // The checks above need Ogre's managers, so the app is closed only after them. The local water
  // pointer outlives the engine.
  engine->closeApp();
  engine.reset();
}

}  // namespace
