#include "engine/core/Zorvane3DEngine.h"

#include "engine/app/ZrvEvent.h"
#include "engine/camera/ZrvGameCameraController.h"
#include "engine/app/ZrvEventManager.h"
#include "engine/app/ZrvFrameEvent.h"
#include "engine/app/ZrvFullscreenManager.h"
#include "engine/core/EngineCloseActions.h"
#include "engine/core/EngineCommands.h"
#include "engine/core/EngineDocumentHost.h"
#include "engine/core/EngineHeap.h"
#include "engine/core/ZrvView.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/input/ZrvKeyboardManager.h"
#include "engine/input/ZrvMouseManager.h"
#include "engine/input/ZrvSyntheticInput.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/shaders/RTShaderStages.h"
#include "engine/shaders/ZrvShaderManager.h"
#include "engine/lighting/ZrvPointLightShadowMapper.h"
#include "engine/models/ModelFileCodec.h"
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "engine/physics/DynamicsWorld.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/ui2d/ZrvBase2D.h"
#include "engine/script/ZrvRandom.h"
#include "engine/script/ScriptErrorLine.h"
#include "engine/script/ZrvScriptErrors.h"
#include "utils/net/MyHttpClient.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>
#include <btBulletDynamicsCommon.h>

#include <limits>
#include <stdexcept>
#include <utility>

namespace Zorvane3D {

Zorvane3DEngine* Zorvane3DEngine::engineInstance = nullptr;
bool Zorvane3DEngine::shuttingDown = false;

Zorvane3DEngine::Zorvane3DEngine(const std::string& appName) : ZrvAppContext(appName) {
  if (engineInstance) throw std::runtime_error("Only one instance of Zorvane3DEngine is allowed");
  engineInstance = this;
  // A process may make another engine after one has closed.
  shuttingDown = false;
  keepFreedBuffersMapped();
  documentHost = std::make_unique<EngineDocumentHost>(*this);
  scriptErrors = std::make_unique<ZrvScriptErrors>();
  scriptErrors->setBlockNamer([this](std::int64_t id) {
    if (id > std::numeric_limits<int>::max()) return std::string();
    const pugi::xml_node element = getXmlNodeById(static_cast<int>(id));
    return element ? ScriptErrorLine::blockName(element) : std::string();
  });
  init();
}

Zorvane3DEngine::~Zorvane3DEngine() {
  // 2D objects dropped from here on must not walk a list being destroyed.
  const std::vector<std::shared_ptr<ZrvBase2D>> objects2D = std::move(objectList2D);
  objectList2D.clear();
  // Lua values held by loops, time-outs, animations and pending actions go
  // before the state that owns them.
  clearLoops();
  clearTimeouts();
  clearAnimations();
  onReadyActions.clear();
  deferredActions.clear();
  readyActions.clear();
  removeLuaEventListeners();
  for (const auto& [type, id] : engineEventListeners) removeEventListener(type, id);
  // The session outlives engines: its handlers of this state go with it.
  ZrvMultiplayer::getInstance()->reset();
  lua = LuaState();
  documentHost.reset();
  if (engineInstance == this) engineInstance = nullptr;
}

void Zorvane3DEngine::init() {
  eventManager = ZrvEventManager::getInstance();
  fullscreenManager = ZrvFullscreenManager::getInstance();
  mouseManager = ZrvMouseManager::getInstance();
  keyboardManager = ZrvKeyboardManager::getInstance();
  sourceFiles = ZrvSourceFiles::getInstance();
  frameEvent = std::make_shared<ZrvFrameEvent>(ZrvEventEnum::FrameRenderingQueued);
}

btDynamicsWorld* Zorvane3DEngine::getBulletWorld() const {
  return dynamicsWorld ? dynamicsWorld->getBtWorld() : nullptr;
}

void Zorvane3DEngine::enableGrid(bool enabled) {
  gridVisible = enabled;
  if (gridNode) gridNode->setVisible(enabled, true);
}

int Zorvane3DEngine::addEventListener(ZrvEventEnum type, std::function<void(std::shared_ptr<ZrvEvent>)> callback,
                                      ZrvListenerMode mode) {
  return eventManager->addEventListener(type, std::move(callback), mode);
}

bool Zorvane3DEngine::removeEventListener(ZrvEventEnum type, int id) {
  std::erase(luaEventListeners, std::pair{type, id});
  return eventManager && eventManager->removeEventListener(type, id);
}

int Zorvane3DEngine::addLuaEventListener(ZrvEventEnum type, std::function<void(std::shared_ptr<ZrvEvent>)> callback) {
  const int id = addEventListener(type, std::move(callback), ZrvListenerMode::Always);
  luaEventListeners.emplace_back(type, id);
  return id;
}

void Zorvane3DEngine::removeLuaEventListeners() {
  // Removing a listener destroys its Lua references, which needs the state.
  const auto listeners = std::move(luaEventListeners);
  luaEventListeners.clear();
  if (!eventManager) return;
  for (const auto& [type, id] : listeners) eventManager->removeEventListener(type, id);
}

bool Zorvane3DEngine::fireEvents(ZrvEventEnum type, std::shared_ptr<ZrvEvent> event) {
  return eventManager->fireEvents(type, std::move(event), true);
}

void Zorvane3DEngine::onClose() {
  // First, while everything they may release still exists.
  EngineCloseActions::runAll();
  shuttingDown = true;
  stop(nullptr);
  clear();
  if (gizmo) {
    gizmo->removeFromScene();
    gizmo->clear();
  }
  // The edit-mode reload that stop scheduled never runs now.
  deferredActions.clear();
  readyActions.clear();
  // Objects only Lua still holds are released now, while OGRE exists.
  ZrvShaderManager::getInstance()->clear();
  // The next engine in this process has its own OGRE objects to listen to.
  ZrvShaderManager::getInstance()->detachEngineListeners();
  // Keyed by material name: the next engine's materials must not inherit them.
  clearMaterialShaderTables();
  // The relay is told, the connection closed, the game's handlers released.
  ZrvMultiplayer::getInstance()->reset();
  lua = LuaState();
  // Its player's texture goes while OGRE still exists.
  videoPlayer.reset();
  ZrvLightManager::getInstance()->clear();
  ZrvPointLightShadowMapper::releaseShared();
  freeCursors();
  // OGRE's codec table outlives the root that closes next.
  modelFileCodecs.reset();
  releaseTerrainGlobalOptions();
}

void Zorvane3DEngine::close() {
  stop(nullptr);
  clear();
  if (mRoot) mRoot->queueEndRendering(true);
}

}  // namespace Zorvane3D
