/*
 * Drives a real engine through play, pause, resume, restart, stop and close, and checks the state
 * each transition leaves behind. The fixture supplies a game of one element, and the tests reach
 * the engine's own members for the checks. Play, restart and stop return while a script reload is
 * still in flight, so tests look once at the immediate state and again after running frames until
 * scriptLoadsInFlight is back at zero. Reloads can overlap, so several tests follow a superseded
 * one to make sure it gives back its count and starts nothing. The last tests keep engine objects
 * in script globals across stops and engine teardown.
 */
#include "engine/assets/AssetLoader.h"
#include "engine/camera/ZrvGameCameraController.h"
#include "engine/core/SchemaEngineFixture.h"
#include "engine/engineui/Loader.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/input/ZrvMouseManager.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/TestLight.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/script/CodeRunner.h"
#include "engine/shaders/RTShaderMaterialFade.h"
#include "engine/shaders/ZrvMaterialShaderSubRenderState.h"

#include <OgreSceneManager.h>
#include <btBulletDynamicsCommon.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Plain is the command that the game added in SetUp uses, so the two must agree on the name.
constexpr const char* kSchema =
    "<Zorvane3D><commands><command name=\"Plain\"/></commands><engineCommands/><globalCommands/></Zorvane3D>";

// Holds the assets-ready callbacks until the test releases them.
class HeldAssetLoader : public AssetLoader {
 public:
  // Reports half of the asset progress at once, then parks the completion, so a reload stays at
  // its asset step until the test calls the entry itself.
  void LoadXmlAssets(pugi::xml_document*, std::function<void()> onLoaded, std::function<void(double)> onProgress,
                     int) override {
    if (onProgress) onProgress(0.5);
    pending.push_back(std::move(onLoaded));
  }
  // In order of request: the entry at 0 belongs to the oldest reload.
  std::vector<std::function<void()>> pending;
};

// An engine with a scene, the generator, the runner and a one-element game.
class PlayTest : public SchemaEngineTest {
 protected:
  PlayTest() : SchemaEngineTest(kSchema) {}
  void SetUp() override {
    SchemaEngineTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so the tests may use the runner
    // and the game without checking for them again.
    ASSERT_NE(engine->getCodeRunner(), nullptr);
    ASSERT_TRUE(store->addSourceFile("<Quillmoor3D><Plain/></Quillmoor3D>"));
  }

  // One whole frame, and the loader's progress after it.
  void frame() {
    SchemaEngineTest::frame();
    // A hidden loader is recorded as -1, which no real progress value can be mistaken for.
    progress.push_back(engine->getLoader()->isVisible() ? engine->getLoader()->getTargetProgress() : -1.0f);
  }
  // Frames until no load is in flight (at most `limit`).
  void settle(int limit = 40) {
    // The limit turns a load that never ends into a failed expectation in the caller instead of an
    // endless loop.
    for (int index = 0; index < limit && engine->scriptLoadsInFlight > 0; ++index) frame();
  }
  // A failed ASSERT leaves only this helper, not the test that called it; the test body goes on
  // with the game not running.
  void playToTheGame() {
    engine->play();
    settle();
    ASSERT_EQ(engine->getPlayStatus(), Playing);
  }

  // One entry for each frame run through this fixture, oldest first.
  std::vector<float> progress;
};

}  // namespace

TEST_F(PlayTest, playLoadsTheGameWithRisingLoaderProgress) {
  // Moved off the start position, so that the check below can only pass if play itself puts the
  // camera back.
  engine->getCamNode()->setPosition(5, 5, 5);
  engine->play();
  EXPECT_EQ(engine->getPlayStatus(), Starting);
  EXPECT_EQ(engine->scriptLoadsInFlight, 1);
  EXPECT_TRUE(engine->getLoader()->isVisible());
  EXPECT_EQ(engine->getCamNode()->getPosition(), Ogre::Vector3(0, 100, 500));
  EXPECT_FALSE(engine->gridShown());
  EXPECT_FALSE(engine->editorCameraEnabled());

  engine->play();
  EXPECT_EQ(engine->scriptLoadsInFlight, 1) << "a second play while starting starts no second load";
  settle();
  EXPECT_EQ(engine->getPlayStatus(), Playing);
  EXPECT_TRUE(engine->isRunning());
  EXPECT_EQ(engine->scriptLoadsInFlight, 0);
  EXPECT_FALSE(engine->getLoader()->isVisible());

  // The -1 entries of hidden frames are left out first; the one recorded after the load would
  // otherwise break the rising order.
  std::vector<float> shown;
  for (float value : progress) {
    if (value >= 0) shown.push_back(value);
  }
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << "the loader never goes backwards";
  EXPECT_GE(shown.back(), 0.33f);
  // The frame that brings the count to zero is the last one settle runs, and the loader is already
  // hidden when it ends.
  EXPECT_EQ(progress.back(), -1.0f);
}

TEST_F(PlayTest, transitionsOutsideTheirStatesDoNothing) {
  // The engine is still Stopped here, a state that none of the three calls accepts.
  engine->restart();
  engine->pause();
  engine->resume();
  EXPECT_EQ(engine->getPlayStatus(), Stopped);
  EXPECT_EQ(engine->scriptLoadsInFlight, 0);

  engine->play();
  engine->pause();
  EXPECT_EQ(engine->getPlayStatus(), Starting) << "no pause while starting";
  settle();
  // Resume acts only on a paused game; while Playing it returns before it touches the clocks.
  engine->resume();
  EXPECT_EQ(engine->getPlayStatus(), Playing);
  EXPECT_FALSE(engine->isPaused());
}

TEST_F(PlayTest, pauseAndResumeDropTheTimeSpentPaused) {
  playToTheGame();
  engine->pause();
  EXPECT_EQ(engine->getPlayStatus(), Paused);
  EXPECT_TRUE(engine->isPaused());
  EXPECT_FALSE(engine->isSimulating());
  // Thirty seconds pass without a frame. Resume takes the present as the last frame time and
  // empties the accumulator, so they are not made up later as loop ticks.
  engine->advance(std::chrono::seconds(30));
  engine->resume();
  EXPECT_EQ(engine->getPlayStatus(), Playing);
  EXPECT_EQ(engine->loopTickAccumulator(), 0);
  EXPECT_TRUE(engine->isSimulating());
  engine->pause();
  engine->play();
  EXPECT_EQ(engine->getPlayStatus(), Playing) << "play resumes a paused game";
}

TEST_F(PlayTest, stopReturnsToEditModeAndDropsPendingWork) {
  playToTheGame();
  bool deferredRan = false;
  // Still queued when stop is called, since no frame runs in between. The teardown empties the
  // queue, so the frames of settle find nothing to run.
  engine->deferAction([&] { deferredRan = true; });
  run("addScriptLoop(function() end, 'spin', 0, 0)");
  int stopped = 0;
  engine->stop([&] { ++stopped; });
  EXPECT_EQ(engine->getPlayStatus(), Stopped);
  EXPECT_FALSE(engine->isPaused());
  EXPECT_TRUE(engine->isRunning()) << "running until the edit-mode program starts";
  EXPECT_TRUE(engine->getLoopFunctionsToAdd().empty());
  EXPECT_TRUE(engine->gridShown());
  EXPECT_TRUE(engine->editorCameraEnabled());
  // The flag covers the stop call only; it is down again although the reload that stop asked for
  // has not finished.
  EXPECT_FALSE(engine->stopping());
  settle();
  EXPECT_FALSE(deferredRan);
  EXPECT_FALSE(engine->isRunning());
  EXPECT_EQ(engine->getPlayStatus(), Stopped);
  // The callback travels with the edit-mode reload as its completion, so it runs during settle and
  // not inside stop.
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(engine->scriptLoadsInFlight, 0);
}

TEST_F(PlayTest, restartReloadsTheGameAndDropsPendingWork) {
  playToTheGame();
  bool deferredRan = false;
  engine->deferAction([&] { deferredRan = true; });
  // A key held down when the game restarts must not count as pressed in the new run, where its
  // release might never arrive.
  engine->getKeyboard()->setKeyDown(engine->getKeyboard()->getKeyCode("A"), true);
  engine->restart();
  EXPECT_EQ(engine->getPlayStatus(), Starting);
  EXPECT_FALSE(engine->getKeyboard()->isKeyDown("A"));
  settle();
  EXPECT_FALSE(deferredRan);
  EXPECT_EQ(engine->getPlayStatus(), Playing);
  // The same transition asked for by a script: the call returns with the status at Starting,
  // before the reload has replaced anything.
  run("engine.restart()");
  EXPECT_EQ(engine->getPlayStatus(), Starting);
}

TEST_F(PlayTest, reloadDroppedBeforeItStartsGivesItsCountBack) {
  // This reload is superseded before a frame runs. Its count must be returned at that moment: 1
  // for it, plus 1 for the stop's reload, minus 1 for the drop, leaves 1.
  engine->updateScript(false, nullptr, true);
  EXPECT_EQ(engine->scriptLoadsInFlight, 1);
  engine->stop(nullptr);
  EXPECT_EQ(engine->scriptLoadsInFlight, 1) << "only the stop's own reload is left";
  settle();
  EXPECT_EQ(engine->scriptLoadsInFlight, 0);
  EXPECT_FALSE(engine->getLoader()->isVisible());
}

TEST_F(PlayTest, everyReloadEndsInItsCompletionOrItsDropReportOnce) {
  int loaded[2] = {0, 0};
  int dropped[2] = {0, 0};
  // Both reloads are requested with no frame between them, so the second replaces the first. The
  // index is captured by value because the callbacks run after the loop variable is gone.
  for (int index = 0; index < 2; ++index) {
    engine->updateScript(false, [&loaded, index] { ++loaded[index]; }, true, [&dropped, index] { ++dropped[index]; });
  }
  settle();
  EXPECT_EQ(loaded[0], 0) << "the first was superseded";
  EXPECT_EQ(dropped[0], 1);
  EXPECT_EQ(loaded[1], 1);
  EXPECT_EQ(dropped[1], 0);

  // A reload that cannot generate the game fails and says so.
  auto parser = std::move(engine->scriptParser);
  // With the parser moved out the reload has nothing to generate the game with; it must report
  // through the drop callback and still release its count and hide the loader.
  int failedLoads = 0;
  int failedDrops = 0;
  engine->updateScript(false, [&] { ++failedLoads; }, true, [&] { ++failedDrops; });
  settle();
  // Put back only after settle, since the load needs several frames and would find a parser again
  // if it returned earlier.
  engine->scriptParser = std::move(parser);
  EXPECT_EQ(failedLoads, 0);
  EXPECT_EQ(failedDrops, 1);
  EXPECT_EQ(engine->scriptLoadsInFlight, 0);
  EXPECT_FALSE(engine->getLoader()->isVisible());
}

TEST_F(PlayTest, lateAssetsOfAnOlderReloadStartNoSecondPipeline) {
  auto assets = std::make_shared<HeldAssetLoader>();
  engine->setAssetLoader(assets);
  engine->updateScript(false, nullptr, true);
  // Two frames bring the reload to its asset step, where the held loader stops it.
  frame();
  frame();
  ASSERT_EQ(assets->pending.size(), 1u);
  // The loader reported 0.5 and assets fill the first 0.33 of the bar: 0.5 * 0.33 = 0.165.
  EXPECT_FLOAT_EQ(engine->getLoader()->getTargetProgress(), 0.165f);
  engine->updateScript(false, nullptr, true);
  frame();
  frame();
  ASSERT_EQ(assets->pending.size(), 2u);

  // The stale completion is called first, while the newer reload still waits; phase 0 shows that
  // the runner was not started by it.
  assets->pending[0]();
  EXPECT_EQ(engine->getCodeRunner()->getPhase(), 0) << "the older reload's assets start nothing";
  assets->pending[1]();
  EXPECT_EQ(engine->getCodeRunner()->getPhase(), 1);
  assets->pending.clear();
  settle();
  EXPECT_EQ(engine->scriptLoadsInFlight, 0);
}

TEST_F(PlayTest, stopFromInsideTheLockedFrameDoesNotWaitForItself) {
  playToTheGame();
  int calls = 0;
  const int listener = engine->addEventListener(
      ZrvEventEnum::FrameRenderingQueued,
      [&](std::shared_ptr<ZrvEvent>) {
        // The listener stays registered and is called again in later frames, so the counter limits
        // the stop to the first call.
        if (calls++ == 0) engine->stop(nullptr);
      },
      ZrvListenerMode::Always);
  frame();
  EXPECT_EQ(engine->getPlayStatus(), Stopped);
  settle();
  EXPECT_FALSE(engine->isRunning());
  // The listener refers to a local counter, while the engine outlives the test body, so it has to
  // go before the body ends.
  engine->removeEventListener(ZrvEventEnum::FrameRenderingQueued, listener);
}

TEST_F(PlayTest, stopFromAScriptLoopEndsThePassCleanly) {
  playToTheGame();
  LuaTable::globals(engine->getLua()).setFunction("stopGame", [this] { engine->stop(nullptr); });
  // The first loop adds 1 and stops the game; the second would add 10. A count of 1 means that the
  // pass ended at the stop, where 11 would mean that it ran on over the cleared list.
  run("count = 0 "
      "addScriptLoop(function() count = count + 1; stopGame() end, 'first', 0, 0) "
      "addScriptLoop(function() count = count + 10 end, 'second', 0, 0)");
  frame();
  frame();
  EXPECT_EQ(eval("count"), "1");
  EXPECT_TRUE(engine->getLoopFunctions().empty());
}

TEST_F(PlayTest, onCloseStopsAndClearsTheGame) {
  playToTheGame();
  // Both settings are made through static functions and belong to no engine object, so they would
  // outlast this engine if closing did not drop them.
  RTShaderMaterialFade::setFadeAlpha("kept", 0.5f);
  ZrvMaterialShaderSubRenderState::setMaterialShaders("kept", {ZrvMaterialShaderLayer{}});
  engine->onClose();
  EXPECT_FALSE(RTShaderMaterialFade::hasFadeAlpha("kept")) << "names mean nothing to the next engine";
  EXPECT_EQ(ZrvMaterialShaderSubRenderState::materialShadersCount(), 0u);
  EXPECT_EQ(engine->getPlayStatus(), Stopped);
  EXPECT_TRUE(Zorvane3DEngine::isShuttingDown());
  EXPECT_EQ(engine->deferredCount(), 0u);
}

TEST_F(PlayTest, aReloadStartsTheLightsAfreshAndRelightsTheLoadedGame) {
  ZrvLightManager* lights = ZrvLightManager::getInstance();
  auto materials = engine->getMaterialManager();
  // The test owns the lamp, so it survives the reload and only its OGRE light goes; that is why it
  // can be added to the scene again further down.
  auto lamp = std::make_shared<TestLight>();
  lamp->setName("Lamp");
  lamp->addToScene(nullptr);
  materials->resetOrCreateMaterial("m");
  materials->setLightPicker("m", "Lamp");
  engine->getSceneManager()->setAmbientLight(Ogre::ColourValue::Red);
  playToTheGame();
  EXPECT_EQ(lamp->getOgreLight(), nullptr);
  EXPECT_TRUE(lights->getAllLights().empty());
  EXPECT_EQ(materials->getMaterialLightPicker("m"), "");
  EXPECT_EQ(engine->getSceneManager()->getAmbientLight(), Ogre::ColourValue::White) << "no light shows in the game";

  lamp->addToScene(nullptr);
  // The light list was emptied by the reload, so the lamp gets the lowest mask bit, 1.
  EXPECT_EQ(lights->getLightMask("Lamp"), 1u);
  engine->onClose();
  EXPECT_EQ(lamp->getOgreLight(), nullptr) << "cleared while OGRE exists";
  EXPECT_TRUE(lights->getAllLights().empty());
}

TEST_F(PlayTest, gravityIsScaledAndTouchingBodiesCollideInEitherOrder) {
  engine->setGravity(0, -10, 0);
  // The physics world takes gravity times 100: -10 becomes -1000.
  const btVector3 gravity = engine->getBulletWorld()->getGravity();
  EXPECT_EQ(gravity, btVector3(0, -1000, 0));

  // Declared before the bodies, which point to it, so that it is destroyed after them.
  btSphereShape shape(1);
  btRigidBody a(1, nullptr, &shape);
  btRigidBody b(1, nullptr, &shape);
  btRigidBody far(1, nullptr, &shape);
  // Two spheres of radius 1 touch up to a distance of 2 between centres: 1.5 overlaps, 10 does
  // not.
  b.getWorldTransform().setOrigin(btVector3(1.5f, 0, 0));
  far.getWorldTransform().setOrigin(btVector3(10, 0, 0));
  for (btRigidBody* body : {&a, &b, &far}) engine->addRigidBodyToWorld(body);
  EXPECT_TRUE(engine->isCollidingWith(&a, &b));
  EXPECT_TRUE(engine->isCollidingWith(&b, &a));
  EXPECT_TRUE(engine->isCollidingWith(static_cast<btCollisionObject*>(&a), &b));
  EXPECT_FALSE(engine->isCollidingWith(&a, &far));
  // The bodies live on the stack, so the world must let go of them before the test returns.
  for (btRigidBody* body : {&a, &b, &far}) engine->removeCollisionObject(body);
  EXPECT_FALSE(a.isInWorld());
  engine->addRigidBodyToWorld(nullptr);
  engine->removeCollisionObject(nullptr);
}

TEST_F(PlayTest, resetGameCameraStatePlacesTheCameraAsAGameStarts) {
  engine->getCamNode()->setPosition(1, 2, 3);
  engine->getCamNode()->yaw(Ogre::Degree(40));
  engine->getCamera()->setFOVy(Ogre::Degree(90));
  engine->resetGameCameraState();
  EXPECT_EQ(engine->getCamNode()->getPosition(), Ogre::Vector3(0, 100, 500));
  EXPECT_EQ(engine->getCamNode()->getOrientation(), Ogre::Quaternion::IDENTITY);
  // The angle goes through radians in floating point, so it is compared with a tolerance.
  EXPECT_NEAR(engine->getCamera()->getFOVy().valueDegrees(), 60.0f, 1e-4f);
  EXPECT_FLOAT_EQ(engine->getCamera()->getNearClipDistance(), 15.0f);
  EXPECT_FLOAT_EQ(engine->getCamera()->getFarClipDistance(), 1000000.0f);
}

TEST_F(PlayTest, playPublishesANewCameraControllerThatRestartKeepsAndStopDrops) {
  EXPECT_EQ(engine->getGameCameraController(), nullptr);
  playToTheGame();
  const auto first = engine->getGameCameraController();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(eval("engine.camera.cameraController.name"), "cameraController");
  run("engine.camera.cameraController.controllerType = 'hover'");
  EXPECT_EQ(first->getControllerType(), "hover");

  // The name is set from C++ on the same object that the script sees. Restart does not go through
  // initGameMode, so no new controller is made and the name is still there afterwards.
  first->setName("kept");
  engine->restart();
  settle();
  EXPECT_EQ(engine->getGameCameraController(), first);
  EXPECT_EQ(eval("engine.camera.cameraController.name"), "kept") << "bound into the fresh state";
  EXPECT_EQ(first->getControllerType(), "") << "the reload's clear resets it";

  engine->getCamNode()->setPosition(1, 2, 3);
  engine->getCamNode()->yaw(Ogre::Degree(40));
  engine->getCamera()->setFOVy(Ogre::Degree(90));
  // The engine drops its controller here, but the local pointer keeps the object alive. That
  // allows the checks on it, and a later controller cannot be given the same address and pass for
  // the old one.
  engine->stop(nullptr);
  EXPECT_EQ(engine->getGameCameraController(), nullptr);
  EXPECT_EQ(first->getControllerType(), "") << "cleared and reset";
  // Read before settle, so the field is already nil in the script state that the stopped game
  // leaves.
  EXPECT_EQ(eval("engine.camera.cameraController"), "nil");
  EXPECT_EQ(engine->getCamNode()->getPosition(), Ogre::Vector3(0, 100, 500));
  EXPECT_EQ(engine->getCamNode()->getOrientation(), Ogre::Quaternion::IDENTITY);
  EXPECT_NEAR(engine->getCamera()->getFOVy().valueDegrees(), 60.0f, 1e-4f);
  EXPECT_FLOAT_EQ(engine->getCamera()->getNearClipDistance(), 15.0f);
  EXPECT_FLOAT_EQ(engine->getCamera()->getFarClipDistance(), 1000000.0f);
  EXPECT_FALSE(ZrvMouseManager::getInstance()->isMouseLocked());
  settle();

  playToTheGame();
  EXPECT_NE(engine->getGameCameraController(), first);
  EXPECT_NE(engine->getGameCameraController(), nullptr);
}

TEST_F(PlayTest, playAndStopCyclesWithTheControllerAndItsCharacterHeldByAScript) {
  const std::string hold =
      "held = engine.camera.cameraController\n"
      "held.controllerType = 'firstPerson'\n"
      "held.collision = 1";
  // The globals still hold the controller and its character at each stop, so their release comes
  // later than the engine's own teardown, in every cycle.
  for (int cycle = 0; cycle < 50; ++cycle) {
    playToTheGame();
    run(hold);
    frame();
    run("body = held.characterMesh");
    // Fatal, so the loop ends at the first bad cycle and prints its number.
    ASSERT_EQ(eval("body ~= nil"), "true") << cycle;
    engine->stop(nullptr);
    settle();
  }
  // The engine goes while a game runs and the script still holds both.
  playToTheGame();
  run(hold);
  frame();
  run("body = held.characterMesh");
  EXPECT_EQ(eval("body ~= nil"), "true");
}
