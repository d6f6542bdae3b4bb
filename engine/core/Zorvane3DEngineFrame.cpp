// The engine's frame step (network, physics on a fixed clock, script loops,
// time-outs, the frame event) and the deferred actions run at frame ends.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/app/ZrvEvent.h"
#include "engine/app/ZrvEventManager.h"
#include "engine/app/ZrvFrameEvent.h"
#include "engine/camera/ZrvEditorCameraController.h"
#include "engine/camera/ZrvGameCameraController.h"
#include "engine/core/ZrvViewpoint.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/input/ZrvSyntheticInput.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "engine/physics/DynamicsWorld.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/script/CodeRunner.h"
#include "engine/script/binding/LuaBinding.h"
#include "engine/sound/ZrvSoundManager.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/core/ZrvGuarded.h"
#include "utils/core/ZrvLog.h"
#include "utils/net/MyHttpClient.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace Zorvane3D {

namespace {

constexpr float kSubStepSeconds = 0.008333f;
constexpr int kMaxInternalSubSteps = 3;
constexpr float kInternalStepSeconds = 0.00625f;
constexpr int kHiddenNetworkWaitMs = 14;

}  // namespace

bool Zorvane3DEngine::frameRenderingQueued(const Ogre::FrameEvent& evt) {
  bool result = true;
  std::unique_lock<std::recursive_mutex> lock(contextMutex, std::defer_lock);
  guarded("frameRenderingQueued", [&] {
    clearScreenPointCaches();
    // The window is drawn: from here to the next 2D pass no ImGui frame is open.
    endUndrawnImGuiFrame();
    lastFrameSeconds = evt.timeSinceLastFrame;
    if (httpClient) httpClient->pollEvents(networkWaitMs());
    checkAuthenticationChange();
    // Relay events (and the game's handlers they run) come before the script slice.
    ZrvMultiplayer::getInstance()->update(evt.timeSinceLastFrame);
    updateLoadingCursor();
    publishInstanceReactivations();
    if (assetsSetupRequested.exchange(false)) setupAssets();
    if (syntheticInputFrames > 0) --syntheticInputFrames;
    if (syntheticInput) syntheticInput->pump(evt.timeSinceLastFrame);
    // One slice of the script runner: generating the game's Lua, or running it.
    bool generating = false;
    if (codeRunner) {
      if (const int phase = codeRunner->getPhase(); phase != 0) {
        generating = phase == 1;
        codeRunner->processFrame(30);
      } else if (codeRunner->isRunning()) {
        codeRunner->processCodeBlocksFrame();
      }
    }
    ZrvLightManager* lights = ZrvLightManager::getInstance();
    lights->updatePointLightShadows();
    lights->updatePendingRTSSClones();

    if (!ZrvAppContext::frameRenderingQueued(evt)) {
      result = false;
      return;
    }
    lock.lock();
    if (isStopping) return;

    if (trayManager) trayManager->frameRendered(evt);
    // While the document becomes Lua, no game work runs in the frame.
    if (generating) {
      result = OgreBites::ApplicationContextBase::frameRenderingQueued(evt);
      return;
    }
    handleCameraController(evt);
    if (gizmo) gizmo->update();
    const bool simulating = running && !paused;
    if (simulating) stepPhysics(evt);
    // After physics, also when it ran no sub-step: the tracking cameras and
    // the camera standing on a character see this frame's result.
    if (simulating && gameCameraController) {
      guarded("updateTargetTrackingCameras",
              [&] { gameCameraController->updateTargetTrackingCameras(evt.timeSinceLastFrame); });
      gameCameraController->onFrameRenderingEnd();
    }
    handleFunctions();
    updateAnimations(evt.timeSinceLastFrame);
    handleTimeouts();
    if (simulating && gameCameraController) {
      guarded("syncYawOnlyPlayerNode", [&] { gameCameraController->syncYawOnlyPlayerNode(); });
    }
    if (simulating && soundManager) soundManager->update(evt.timeSinceLastFrame);

    deltaTime = 60.0f * evt.timeSinceLastFrame;
    LuaTable::globals(lua.get()).get<LuaTable>("engine").set("deltaTime", static_cast<double>(deltaTime));
    frameEvent->setFrameEvent(evt);
    frameEvent->setDeltaTime(deltaTime);
    eventManager->fireEvents(ZrvEventEnum::FrameRenderingQueued, frameEvent, simulating);
    // Remote objects slide into their received poses before the frame is drawn.
    if (simulating) ZrvMultiplayer::getInstance()->applyRenderSmoothing(evt.timeSinceLastFrame);

    result = OgreBites::ApplicationContextBase::frameRenderingQueued(evt);
  });
  return result;
}

void Zorvane3DEngine::handleCameraController(const Ogre::FrameEvent& evt) {
  const bool editorCamera = cameraController && cameraControllerEnabled;
  if (editorCamera) {
    cameraController->setPaused(isGizmoActive() || cameraControllerPaused);
    cameraController->frameRendered(evt);
  }
  if (running && !paused && gameCameraController && !gameCameraController->getControllerType().empty()) {
    guarded("handleCameraController", [&] { gameCameraController->update(evt.timeSinceLastFrame); });
  }
  if (editorCamera && camera && gridNode) {
    // The grid snaps to 100-unit cells under the eye; a camera flown to
    // infinity has no cell.
    const Ogre::Vector3 eye = ZrvViewpoint::of(*camera).eye;
    const float x = eye.x;
    const float z = eye.z;
    if (!std::isfinite(x) || !std::isfinite(z)) return;
    gridNode->setPosition(x - std::fmod(x, 100.0f) + 25.0f, -50.0f, z - std::fmod(z, 100.0f) + 25.0f);
  }
}

int Zorvane3DEngine::networkWaitMs() const { return isWindowShown() ? 0 : kHiddenNetworkWaitMs; }

void Zorvane3DEngine::stepPhysics(const Ogre::FrameEvent& evt) {
  const auto now = steadyNow();
  frameElapsedMicros = std::chrono::duration_cast<std::chrono::microseconds>(now - lastFrameTime).count();
  lastFrameTime = now;
  if (!dynamicsWorld) return;
  const int steps = physicsClock.advance(frameElapsedMicros);
  if (steps == 0) return;

  auto prePhysics = std::make_shared<ZrvFrameEvent>(ZrvEventEnum::PrePhysicsStep);
  prePhysics->setFrameEvent(evt);
  eventManager->fireEvents(ZrvEventEnum::PrePhysicsStep, prePhysics, true);
  dynamicsWorld->stepSubSteps(steps, kSubStepSeconds, kMaxInternalSubSteps, kInternalStepSeconds);
  // Claims follow this step's contacts before rays and nodes read the world.
  processMultiplayerCollisions();
  for (const auto& object : objectList) {
    if (!object) continue;
    object->updateRayCasts();
    object->syncSceneNodesFromPhysics();
  }
}

void Zorvane3DEngine::checkAuthenticationChange() {
  auto& account = AuthenticationManager::getInstance();
  account.update();
  const bool authenticated = account.isAuthenticated();
  if (authenticated == lastAuthenticated) return;
  // A user already signed in at start-up is announced in the first frame.
  lastAuthenticated = authenticated;
  eventManager->fireEvents(ZrvEventEnum::AuthenticationChanged,
                           std::make_shared<ZrvEvent>(ZrvEventEnum::AuthenticationChanged), true);
}

bool Zorvane3DEngine::frameEnded(const Ogre::FrameEvent& evt) {
  guarded("frameEnded", [this] {
    executeDeferredActions();
    rebuildAfterRename();
  });
  return true;
}

void Zorvane3DEngine::deferAction(std::function<void()> action) { deferredActions.push_back(std::move(action)); }

void Zorvane3DEngine::executeDeferredActions() {
  guarded("executeDeferredActions", [this] {
    if (!readyActions.empty()) {
      auto due = std::move(readyActions);
      readyActions.clear();
      for (auto& action : due) {
        try {
          if (!action) throw std::bad_function_call();
          action();
        } catch (const std::exception& error) {
          ZrvLog::critical(std::string("Error in deferred action: ") + error.what());
        } catch (...) {
          ZrvLog::critical("Unknown error in deferred action");
        }
      }
    }
    // Actions deferred until now (also by the actions above) wait one more
    // frame, so a whole frame is drawn between a request and its work.
    readyActions.splice(readyActions.end(), deferredActions);
  });
}

}  // namespace Zorvane3D
