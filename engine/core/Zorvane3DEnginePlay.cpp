// The play state machine between edit mode and game mode: play, pause,
// resume, restart, stop, and the clear before every reload.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/app/ZrvFullscreenManager.h"
#include "engine/camera/ZrvGameCameraController.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/input/ZrvPanelCapture.h"
#include "engine/input/ZrvSyntheticInput.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/script/ScriptParser.h"
#include "engine/script/binding/LuaBinding.h"
#include "engine/sound/ZrvSoundManager.h"
#include "engine/ui2d/GameMobileControls.h"
#include "engine/ui2d/ZrvBase2D.h"
#include "engine/ui2d/ZrvGizmo2D.h"
#include "engine/shaders/ZrvShaderManager.h"

#include <OgreSceneNode.h>

#include <iostream>

namespace Zorvane3D {

namespace {

// Clears each object of a copy of the list, going on after a failure; the
// copy keeps every object alive until all of them were cleared.
template <class List>
void clearEach(const List& objects, const char* kind) {
  for (const auto& object : objects) {
    if (!object) continue;
    try {
      object->clear();
    } catch (const std::exception& error) {
      std::cerr << "Error clearing " << kind << " object: " << error.what() << '\n';
    } catch (...) {
      std::cerr << "Unknown error clearing " << kind << " object" << '\n';
    }
  }
}

}  // namespace

void Zorvane3DEngine::play() {
  if (playStatus == Playing || playStatus == Starting) return;
  if (playStatus == Paused) {
    resume();
    return;
  }
  initGameMode();
  playStatus = Starting;
  updateScript(true, nullptr, true);
}

void Zorvane3DEngine::initGameMode() {
  if (camNode) {
    camNode->resetOrientation();
    camNode->setPosition(0, 100, 500);
  }
  enableCameraController(false);
  gridVisible = false;
  if (gridNode) gridNode->setVisible(false, true);
  gameCameraController = std::make_shared<ZrvGameCameraController>("cameraController");
  if (!mobileControls) mobileControls = std::make_shared<GameMobileControls>(this);
  LuaTable::globals(lua.get())
      .get<LuaTable>("engine")
      .get<LuaTable>("camera")
      .set("cameraController", gameCameraController);
}

void Zorvane3DEngine::pause() {
  if (playStatus != Playing) return;
  paused = true;
  playStatus = Paused;
  if (soundManager) soundManager->pauseAll();
}

void Zorvane3DEngine::resume() {
  if (playStatus != Paused) return;
  paused = false;
  playStatus = Playing;
  if (soundManager) soundManager->resumeAll();
  // The pause does not count as simulated time.
  lastFrameTime = steadyNow();
  physicsClock.reset();
  loopTickAccumulatorMicros = 0;
}

void Zorvane3DEngine::restart() {
  if (playStatus != Playing && playStatus != Paused) return;
  paused = false;
  deferredActions.clear();
  readyActions.clear();
  onReadyActions.clear();
  if (keyboard) keyboard->clearKeys();
  playStatus = Starting;
  updateScript(true, nullptr, true);
}

void Zorvane3DEngine::stop(std::function<void()> onStopped) {
  // The frame mutex is recursive: a stop asked for from inside the locked
  // half of a frame (a frame listener, a script) runs there at once.
  std::lock_guard lock(contextMutex);
  const bool wasStopping = isStopping;
  isStopping = true;
  try {
    tearDownGame();
    ZrvLightManager::getInstance()->updateLightingState();
    updateScript(false, std::move(onStopped), true);
  } catch (...) {
    isStopping = wasStopping;
    throw;
  }
  isStopping = wasStopping;
}

void Zorvane3DEngine::tearDownGame() {
  // A drag's undo step would wait for a pending action dropped here.
  if (gizmo) gizmo->finishEditGroup();
  playStatus = Stopped;
  paused = false;
  if (mobileControls) mobileControls->removeGameMobileControls();
  if (syntheticInput) syntheticInput->reset();
  // After the agents' releases, which end the holds they own.
  getPanelCapture().reset();
  clearLoops();
  deferredActions.clear();
  readyActions.clear();
  onReadyActions.clear();
  clearTimeouts();
  clearAnimations();
  resetGameCameraState();
  if (fullscreenManager) fullscreenManager->requestFullscreen(false);
  gameCameraController.reset();
  // The editor's camera controller comes back; without one the field is nil.
  publishCameraController();
  enableCameraController(true);
  refreshEditModeGrid();
}

void Zorvane3DEngine::clear() {
  clearLoops();
  lastFrameTime = {};
  physicsClock.reset();
  loopTickAccumulatorMicros = 0;
  loopTickCount = 0;
  clearAnimations();
  clearTimeouts();
  periodicTimers.clear();
  clearMeshGeometryCache();
  if (scriptParser) scriptParser->resetCounter();

  // Objects unregister themselves as they clear; the copies keep them alive
  // until every one has cleared, so a clear may still look others up.
  const std::vector<std::shared_ptr<ZrvBase3D>> objects(objectList.begin(), objectList.end());
  clearEach(objects, "3D");
  objectList.clear();
  objectListIndex.clear();
  const std::vector<std::shared_ptr<ZrvBase2D>> objects2D = objectList2D;
  // They leave the list without remove2DObject: the gizmo lets go here.
  if (gizmo2D) {
    for (const auto& object : objects2D) gizmo2D->handleObjectRemoved(object.get());
  }
  clearEach(objects2D, "2D");
  objectList2D.clear();
  // Entries of objects whose clear failed part-way go with the rest.
  objByEntityNameMap.clear();
  objsByNameMap.clear();
  objByXmlIdMap.clear();
  selectedObjects.clear();

  levelNames.clear();
  levelNameIndex.clear();
  curLevel.clear();
  enteredLevels.clear();
  modelNodeByName.clear();
  parentModelNodeCache.clear();
  animationExistsCache.clear();
  if (soundManager) soundManager->clear();
  needsLeftMouseButton = false;
  needsRightMouseButton = false;
  resetGameCameraState();
}

void Zorvane3DEngine::setRunning(bool value) {
  running = value;
  if (gizmo) gizmo->setEnable(!value);
  if (gizmo2D) gizmo2D->setEnable(!value);
  ZrvShaderManager::getInstance()->refreshScreenShaderActivation();
  refreshEditModeGrid();
}

}  // namespace Zorvane3D
