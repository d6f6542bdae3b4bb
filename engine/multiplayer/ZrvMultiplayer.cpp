#include "engine/multiplayer/ZrvMultiplayer.h"

#include "engine/core/Zorvane3DEngine.h"
#include "utils/net/MyWebSocketClient.h"

#include <chrono>
#include <utility>

namespace Zorvane3D {

namespace {

std::int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

ZrvMultiplayer::Clock& multiplayerClock() {
  static ZrvMultiplayer::Clock current = steadyMs;
  return current;
}

}  // namespace

ZrvMultiplayer::ZrvMultiplayer() : socket(std::make_unique<MyWebSocketClient>()), localPlayerGuid(generateGuid()) {}

ZrvMultiplayer::~ZrvMultiplayer() {
  // Handlers still held here (no engine reset the session) belong to a Lua
  // state closed by now: their references are abandoned, not released into
  // freed memory.
  for (auto* handlers : {&onConnectCallbacks, &onDisconnectCallbacks}) {
    if (!handlers->empty()) new std::vector<LuaFunction>(std::move(*handlers));
  }
}

ZrvMultiplayer* ZrvMultiplayer::getInstance() {
  static ZrvMultiplayer instance;
  return &instance;
}

void ZrvMultiplayer::setClock(Clock value) { multiplayerClock() = value ? std::move(value) : Clock(steadyMs); }

std::int64_t ZrvMultiplayer::nowMs() { return multiplayerClock()(); }

void ZrvMultiplayer::update(float dt) {
  const Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  if (engine && engine->isRunning()) {
    wasRunning = true;
    socket->poll();
    if (!connected) return;
    disconnectInactivePlayers();
    // A timer that fires starts again from 0: what it overshot is dropped.
    if (stateTimer + dt >= kStateSeconds) {
      stateTimer = 0;
      sendState();
    } else {
      stateTimer += dt;
    }
    if (heartbeatTimer + dt >= kHeartbeatSeconds) {
      heartbeatTimer = 0;
      sendHeartbeat();
    } else {
      heartbeatTimer += dt;
    }
    return;
  }
  // The game stopped: a stopped game never keeps a connection.
  if (wasRunning) {
    wasRunning = false;
    reset();
  }
  socket->poll();
}

void ZrvMultiplayer::reset() {
  // The game is over before the relay is told: the poll that pushes the
  // command out calls none of its handlers or listeners. Moved out first:
  // releasing a handler may collect Lua objects whose teardown reaches the
  // session again.
  const std::vector<LuaFunction> connectHandlers = std::move(onConnectCallbacks);
  const std::vector<LuaFunction> disconnectHandlers = std::move(onDisconnectCallbacks);
  onConnectCallbacks.clear();
  onDisconnectCallbacks.clear();
  chatListeners.clear();
  closeRequested = true;
  gameEnded = connected;
  sendDisconnectCommand();
  socket->close();
  clearSessionState();
  loginError.clear();
  showLogin = false;
  loginInitialized = false;
  objects.clear();
  ++connectAttempt;
}

void ZrvMultiplayer::clearSessionState() {
  connected = false;
  forceFullState = false;
  hasScore = false;
  score = 0;
  knownPlayers.clear();
  lastSeen.clear();
  spawnedByPlayer.clear();
  lastSentByGuid.clear();
  lastEffectedByGuid.clear();
  smoothStates.clear();
  senderClocks.clear();
  sendSlots.clear();
  nextSendSlot = 1;
  identitySent.clear();
  identityCache.clear();
  loggedSenders.clear();
  stateTimer = 0;
  heartbeatTimer = 0;
}

void ZrvMultiplayer::setGameMeta(const std::string& pid, const std::string& name, bool listed,
                                 const std::string& owner, const std::string& category,
                                 const std::string& thumbnail) {
  gamePid = pid;
  gameName = name;
  gameListed = listed;
  gameOwner = owner;
  gameCategory = category;
  gameThumbnail = thumbnail;
}

void ZrvMultiplayer::registerObject(const std::string& guid, ZrvBase3D* object) { objects[guid] = object; }

void ZrvMultiplayer::unregisterObject(const std::string& guid) {
  objects.erase(guid);
  lastSentByGuid.erase(guid);
  lastEffectedByGuid.erase(guid);
  smoothStates.erase(guid);
}

std::size_t ZrvMultiplayer::copiesOf(const std::string& playerGuid) const {
  const auto found = spawnedByPlayer.find(playerGuid);
  return found == spawnedByPlayer.end() ? 0 : found->second.size();
}

ZrvBase3D* ZrvMultiplayer::getModelByGuid(const std::string& guid) const {
  const auto found = objects.find(guid);
  return found == objects.end() ? nullptr : found->second;
}

}  // namespace Zorvane3D
