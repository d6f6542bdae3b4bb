#pragma once

#include "engine/app/ZrvAppContext.h"
#include "engine/app/ZrvEventEnum.h"
#include "engine/app/ZrvListenerMode.h"
#include "engine/core/ZrvPhysicsClock.h"
#include "engine/script/binding/LuaState.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

class btDynamicsWorld;
class btGhostPairCallback;

namespace Zorvane3D {

namespace Bullet {
class DynamicsWorld;
}
class EngineCommands;
class MyHttpClient;
class ZrvEvent;
class ZrvEventManager;
class ZrvFrameEvent;
class ZrvRandom;
class ZrvView;

// Play status of the engine: edit mode, a game playing or paused, a game
// being loaded (3 is not used).
enum PlayStatus : std::int32_t { Stopped = 0, Playing = 1, Paused = 2, Starting = 4 };

// The one engine object of a process: the application context extended
// with the Lua state, the binding registry, the HTTP client, the physics
// world, the camera and grid, the event bus and the frame step. Hosts run
// the full set-up through setup(); the script compiler runs setupHeadless()
// on an OGRE root without a window.
class Zorvane3DEngine : public ZrvAppContext {
 public:
  // Throws std::runtime_error("Only one instance of Zorvane3DEngine is
  // allowed") while another engine exists.
  explicit Zorvane3DEngine(const std::string& appName);
  ~Zorvane3DEngine() override;

  static Zorvane3DEngine* getEngine() { return engineInstance; }
  static bool isShuttingDown() { return shuttingDown; }

  // Frame hooks.
  bool frameRenderingQueued(const Ogre::FrameEvent& evt) override;
  bool frameEnded(const Ogre::FrameEvent& evt) override;
  bool frameRenderingQueuedManual(const Ogre::FrameEvent& evt) { return frameRenderingQueued(evt); }

  // Set-up.
  void setup() override;
  void setupHeadless();
  void setupEngineCore();
  void setupEngineSystems();
  void setupEngineExtras();
  void setupAssets();
  void setupCamera();
  void setupShadows();
  void setupPhysics();
  void setupGrid();
  void setDefaults();

  // Shutdown: called by the host after its render loop, before OGRE ends.
  void onClose() override;
  // Asks OGRE to end the render loop.
  void close();

  // Lua.
  void initLua();
  void initViewLua();
  void resetLuaState();
  lua_State* getLua() const { return lua.get(); }

  // Work to run at the end of the next frame, after a whole frame is drawn.
  void deferAction(std::function<void()> action);
  void executeDeferredActions();

  // Event bus.
  int addEventListener(ZrvEventEnum type, std::function<void(std::shared_ptr<ZrvEvent>)> callback,
                       ZrvListenerMode mode);
  bool removeEventListener(ZrvEventEnum type, int id);
  bool fireEvents(ZrvEventEnum type, std::shared_ptr<ZrvEvent> event);

  // Accessors.
  std::shared_ptr<MyHttpClient> getHttpClient() const { return httpClient; }
  Bullet::DynamicsWorld* getDynamicWorld() const { return dynamicsWorld.get(); }
  btDynamicsWorld* getBulletWorld() const;
  Ogre::SceneNode* getCamNode() const { return camNode; }
  Ogre::Camera* getCamera() const { return camera; }
  Ogre::SceneNode* getGridNode() const { return gridNode; }
  float getDeltaTime() const { return deltaTime; }
  float getPhysicsScale() const { return physicsScale; }
  PlayStatus getPlayStatus() const { return playStatus; }
  bool isRunning() const { return running; }
  bool isHeadless() const { return headless; }
  bool getEnableZAxisFlip() const { return enableZAxisFlip; }

  void enableCameraController(bool enabled) { cameraControllerEnabled = enabled; }
  void enableGrid(bool enabled);

  // Frames during which input counts as agent-driven.
  std::int32_t syntheticInputFrames = 0;
  // Script loads in progress; agents treat a value above 0 as loading.
  std::int32_t scriptLoadsInFlight = 0;
  // Mirrored Z axis: the camera renders through a reflection in Z = 0.
  bool enableZAxisFlip = true;
  bool showLights = true;

 protected:
  std::shared_ptr<EngineCommands> engineCommands;
  bool cacheLocationAdded = false;
  std::atomic<bool> assetsSetupRequested{false};
  bool assetFoldersAdded = false;
  float physicsScale = 100.0f;
  // Declared before the world, whose pair cache points at it.
  std::unique_ptr<btGhostPairCallback> ghostPairCallback;
  std::unique_ptr<Bullet::DynamicsWorld> dynamicsWorld;
  Ogre::Camera* camera = nullptr;
  Ogre::SceneNode* camNode = nullptr;
  float lastFrameSeconds = 0.0f;
  float deltaTime = 1.0f;
  Ogre::SceneNode* gridNode = nullptr;
  std::shared_ptr<MyHttpClient> httpClient;
  std::chrono::steady_clock::time_point lastFrameTime{};
  std::int64_t frameElapsedMicros = 0;
  ZrvPhysicsClock physicsClock;
  std::shared_ptr<ZrvView> view;
  std::shared_ptr<ZrvEventManager> eventManager;
  std::shared_ptr<ZrvFrameEvent> frameEvent;
  std::shared_ptr<ZrvRandom> random;
  bool headless = false;
  PlayStatus playStatus = Stopped;
  bool cameraControllerEnabled = true;
  bool gridVisible = true;
  bool running = false;
  bool paused = false;
  std::list<std::function<void()>> deferredActions;
  std::list<std::function<void()>> readyActions;
  LuaState lua;

 private:
  void init();
  void stepPhysics(const Ogre::FrameEvent& evt);

  static Zorvane3DEngine* engineInstance;
  static bool shuttingDown;
};

}  // namespace Zorvane3D
