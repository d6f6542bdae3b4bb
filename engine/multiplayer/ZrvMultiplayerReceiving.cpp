// What other players send: states and heartbeats applied to the registered
// objects, claims on shared objects, copies of their instances and their
// departures. Peers are not trusted: a frame of the wrong shape is ignored
// from its faulty member on, invented players and copies stop at caps, and
// refusals are logged once per sender and connection.
#include "engine/multiplayer/ZrvMultiplayer.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/multiplayer/ZrvMultiplayerCodec.h"
#include "engine/multiplayer/ZrvMultiplayerJson.h"
#include "engine/multiplayer/ZrvMultiplayerUtils.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/script/binding/LuaBinding.h"
#include "utils/core/ZrvLog.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Zorvane3D {

namespace {

using json = nlohmann::json;


// A numeric member: 0 when absent, false when of another type.
bool readNumber(const json& frame, const char* name, double& into) {
  into = 0;
  const auto found = frame.find(name);
  if (found == frame.end()) return true;
  if (!found->is_number()) return false;
  into = found->get<double>();
  return true;
}

}  // namespace

std::size_t ZrvMultiplayer::remotePlayerCap() const {
  return std::max<std::size_t>(peerLimits.minRemotePlayers, 2 * static_cast<std::size_t>(std::max(maxPlayers, 0)));
}

void ZrvMultiplayer::noteRefusedFrame(const std::string& sender, const std::string& reason) {
  // Invented senders get no lines of their own past the player cap.
  if (loggedSenders.contains(sender) || loggedSenders.size() > remotePlayerCap()) return;
  loggedSenders.insert(sender);
  ZrvLog::warning("ZrvMultiplayer: ignored a frame from " +
                  (sender.empty() ? std::string("an unknown sender") : "player " + ZrvLog::printable(sender)) +
                  ": " + reason);
}

void ZrvMultiplayer::onMessage(const std::string& data, bool isBinary) {
  // The close handshake of an ended game may still bring frames.
  if (gameEnded) return;
  json frame;
  if (isBinary) {
    std::string reason;
    std::string sender;
    frame = ZrvMultiplayerCodec::decodeState(data, identityCache, &reason, &sender);
    if (frame.is_null()) {
      noteRefusedFrame(sender, reason);
      return;
    }
  } else {
    frame = parseRelayJson(data);
    if (!frame.is_object()) {
      noteRefusedFrame("", "not a JSON object");
      return;
    }
  }
  if (frame.contains("subject")) {
    dispatchChatMessage(frame);
    return;
  }
  receiveState(frame);
}

void ZrvMultiplayer::receiveState(const json& frame) {
  std::string sender;
  if (!readRelayString(frame, "playerGuid", sender)) {
    noteRefusedFrame("", "a \"playerGuid\" that is not a string");
    return;
  }
  if (sender.empty() || sender == localPlayerGuid) return;
  const bool known = knownPlayers.contains(sender);
  if (!known && knownPlayers.size() >= remotePlayerCap()) {
    // A packet from past the cap may have announced identities.
    identityCache.dropSender(sender);
    return;
  }
  std::string command;
  if (!readRelayString(frame, "command", command)) {
    noteRefusedFrame(sender, "a \"command\" that is not a string");
    return;
  }
  if (command == "disconnect") {
    disconnectPlayer(sender);
    return;
  }
  if (const auto time = frame.find("time"); time != frame.end() && !time->is_number()) {
    noteRefusedFrame(sender, "a \"time\" that is not a number");
    return;
  }
  lastSeen[sender] = nowMs();
  const double age = computeSnapshotAge(sender, frame);
  if (!known) {
    knownPlayers.insert(sender);
    // The newcomer learns every property, identity and the score.
    forceFullState = true;
    if (hasScore) sendScore();
  }
  const auto objList = frame.find("objList");
  if (objList == frame.end()) return;
  if (!objList->is_array()) {
    noteRefusedFrame(sender, "an \"objList\" that is not a list");
    return;
  }
  // A peer updates the objects of this game and its own copies; a longer
  // list is refused past that many entries.
  const std::size_t maxElements = objects.size() + peerLimits.copiesPerPlayer;
  std::size_t read = 0;
  for (const json& element : *objList) {
    if (read++ == maxElements) {
      noteRefusedFrame(sender, "an \"objList\" longer than this game's objects and copies");
      return;
    }
    if (!receiveElement(element, sender, age)) return;
  }
}

bool ZrvMultiplayer::receiveElement(const json& element, const std::string& sender, double age) {
  std::string guid;
  double instance = 0;
  if (!element.is_object() || !readRelayString(element, "guid", guid) ||
      !readNumber(element, "multiPlayerInstance", instance)) {
    noteRefusedFrame(sender, "an object of the wrong shape");
    return false;
  }
  if (guid.empty()) return true;
  if (ZrvBase3D* object = getModelByGuid(guid)) {
    std::string effectedBy;
    if (!readRelayString(element, "effectedByPlayerGuid", effectedBy)) {
      noteRefusedFrame(sender, "an \"effectedByPlayerGuid\" that is not a string");
      return false;
    }
    updateRemoteObject(*object, element, guid, sender, age);
  } else if (instance != 0) {
    std::string owner;
    std::string original;
    if (!readRelayString(element, "playerGuid", owner) || !readRelayString(element, "originalGuid", original)) {
      noteRefusedFrame(sender, "an instance of the wrong shape");
      return false;
    }
    spawnRemoteInstance(element, guid, sender);
  }
  return true;
}

void ZrvMultiplayer::updateRemoteObject(ZrvBase3D& object, const json& element, const std::string& guid,
                                        const std::string& sender, double age) {
  if (!object.getMultiPlayerReceive()) return;
  const std::string claimed = element.value("effectedByPlayerGuid", "");
  const std::string current = object.getEffectedByPlayerGuid();
  if (!claimed.empty() && claimed != current) {
    // Of two players claiming one object, the smaller guid wins.
    if (current == localPlayerGuid && claimed > localPlayerGuid) return;
    object.resetCollision();
  }
  const std::string holder = object.getEffectedByPlayerGuid();
  if (!holder.empty() && holder != sender) return;
  applyPropsWithSmoothing(object, element, guid, age);
}

void ZrvMultiplayer::spawnRemoteInstance(const json& element, const std::string& guid, const std::string& sender) {
  const std::string original = element.value("originalGuid", "");
  if (original.empty()) return;
  std::string owner = element.value("playerGuid", "");
  if (owner.empty()) owner = sender;
  // Copies are listed under a player this session knows, so they go when
  // that player goes: an owner the sender invented counts as the sender.
  const std::string& listedUnder = knownPlayers.contains(owner) ? owner : sender;
  if (copiesOf(listedUnder) >= peerLimits.copiesPerPlayer) return;
  spawnInstance(original, guid, owner);
  ZrvBase3D* copy = getModelByGuid(guid);
  if (!copy) return;
  spawnedByPlayer[listedUnder].push_back(guid);
  ZrvMultiplayerUtils::applyProps(*copy, element, 0);
}

void ZrvMultiplayer::spawnInstance(const std::string& originalGuid, const std::string& guid,
                                   const std::string& playerGuid) {
  const Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  lua_State* L = engine ? engine->getLua() : nullptr;
  if (!L) return;
  const auto spawn = LuaTable::globals(L).get<LuaFunction>("zrvSpawnInstance");
  if (spawn.isNil()) return;
  // A failing script makes no copy; the next state naming the guid tries again.
  static_cast<void>(spawn.call(originalGuid, guid, playerGuid));
}

void ZrvMultiplayer::disconnectPlayer(const std::string& playerGuid) {
  if (const auto spawned = spawnedByPlayer.find(playerGuid); spawned != spawnedByPlayer.end()) {
    const std::vector<std::string> copies = std::move(spawned->second);
    spawnedByPlayer.erase(spawned);
    for (const std::string& guid : copies) {
      if (ZrvBase3D* copy = getModelByGuid(guid)) copy->remove();
      unregisterObject(guid);
    }
  }
  for (const auto& [guid, object] : objects) {
    if (object && !object->getMultiPlayerInstance() && object->getEffectedByPlayerGuid() == playerGuid) {
      object->resetCollision();
    }
  }
  lastSeen.erase(playerGuid);
  knownPlayers.erase(playerGuid);
  senderClocks.erase(playerGuid);
  identityCache.dropSender(playerGuid);
  notifyChatListeners({kScoreSubject, kDepartureMessage, "", playerGuid, false});
}

}  // namespace Zorvane3D
