#pragma once

#include "engine/camera/ZrvEditorCameraController.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/binding/LuaBinding.h"
#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <OgreCamera.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreFrameListener.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace Zorvane3D::Testing {

// A headless engine whose steady clock only moves when a test says so, with
// the game state set directly (as play, pause and stop would).
class TimedEngine : public Zorvane3DEngine {
 public:
  TimedEngine() : Zorvane3DEngine("ZrvCompiler") {}

  void setGameState(bool isRunning, bool isPaused, PlayStatus status) {
    running = isRunning;
    paused = isPaused;
    playStatus = status;
  }
  void advance(std::chrono::microseconds step) { clock += step; }
  // Stands in for a mobile platform while set.
  bool isMobile() const override { return mobile; }
  bool mobile = false;
  // One whole frame of 1/60 s: the frame step, then the frame end.
  void wholeFrame() {
    Ogre::FrameEvent event{};
    event.timeSinceLastFrame = 1.0f / 60;
    advance(std::chrono::microseconds(16666));
    // The frame's start delivers its share of the queued input.
    frameStarted(event);
    frameRenderingQueued(event);
    frameEnded(event);
  }
  // The loop clock as a fresh play leaves it.
  void resetLoopClock() {
    loopTickCount = 0;
    loopTickAccumulatorMicros = 0;
  }
  // One frame as the frame step measures it, followed by its loop pass.
  void loopFrame(std::int64_t micros) {
    advance(std::chrono::microseconds(micros));
    frameElapsedMicros = micros;
    handleFunctions();
  }

  // A scene without a window: scene manager, camera, grid and physics.
  void setupScene(Ogre::Root& root) {
    Ogre::MaterialManager::getSingleton().initialise();
    // The prefab meshes (cube, plane, sphere), which a render system would make.
    Ogre::MeshManager::getSingleton()._initialise();
    setupView(root.createSceneManager());
    setupPhysics();
  }
  // Camera and grid in a scene of their own, for a further engine.
  void setupView(Ogre::SceneManager* scene) {
    sceneManager = scene;
    rootSceneNode = sceneManager->getRootSceneNode();
    camera = sceneManager->createCamera("testCamera");
    camNode = rootSceneNode->createChildSceneNode();
    camNode->attachObject(camera);
    gridNode = rootSceneNode->createChildSceneNode();
  }
  // The editor's fly camera on the scene's camera, first in the input chain.
  void setupEditorCamera() {
    cameraController = std::make_shared<ZrvEditorCameraController>(camera, camNode);
    addListenerToChain(cameraController.get());
    enableCameraController(true);
  }
  std::recursive_mutex& frameMutex() { return contextMutex; }
  bool stopping() const { return isStopping; }
  std::size_t deferredCount() const { return deferredActions.size() + readyActions.size(); }
  bool gridShown() const { return gridVisible; }
  bool editorCameraEnabled() const { return cameraControllerEnabled; }
  std::int64_t loopTickAccumulator() const { return loopTickAccumulatorMicros; }

  using Zorvane3DEngine::animationExistsCache;
  using Zorvane3DEngine::animations;
  using Zorvane3DEngine::loopTickCount;
  using Zorvane3DEngine::onReadyActions;
  using Zorvane3DEngine::periodicTimers;
  using Zorvane3DEngine::scriptParser;
  using Zorvane3DEngine::timeouts;

 protected:
  std::chrono::steady_clock::time_point steadyNow() const override { return clock; }

 private:
  std::chrono::steady_clock::time_point clock{std::chrono::hours(1)};
};

class TimedEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<TimedEngine>();
    engine->setupHeadless();
  }
  void TearDown() override { engine.reset(); }

  // Gives the engine a scene; software buffers stand in for a render system.
  void setupScene() {
    buffers = std::make_unique<Ogre::DefaultHardwareBufferManager>();
    engine->setupScene(ogre.root());
  }
  void play() { engine->setGameState(true, false, Playing); }
  // Runs Lua in the engine's state; the test fails when it raises an error.
  void run(const std::string& code) {
    auto result = LuaState::run(engine->getLua(), code);
    ASSERT_TRUE(result) << result.error;
  }
  // The first result of `code` as text (tostring), or "error: ...".
  std::string eval(const std::string& code) {
    auto result = LuaState::run(engine->getLua(), "return tostring(" + code + ")");
    if (!result) return "error: " + result.error;
    return result.values.empty() ? "" : result.values.front().as<std::string>();
  }
  long logCount(const std::string& fragment) {
    const auto lines = ogre.log().lines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
  }

  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  // Outlives the OGRE root, whose scene managers release buffers last.
  std::unique_ptr<Ogre::DefaultHardwareBufferManager> buffers;
  HeadlessOgre ogre;
  std::unique_ptr<TimedEngine> engine;
};

}  // namespace Zorvane3D::Testing
