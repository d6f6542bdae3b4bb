// What the local player sends: the changed properties of the objects it is
// responsible for, binary when the packet can carry them, heartbeats, and
// the end of players who fell silent.
#include "engine/multiplayer/ZrvMultiplayer.h"

#include "engine/multiplayer/ZrvMultiplayerCodec.h"
#include "engine/multiplayer/ZrvMultiplayerJson.h"
#include "engine/multiplayer/ZrvMultiplayerUtils.h"
#include "engine/scene/ZrvBase3D.h"
#include "utils/core/ZrvLog.h"
#include "utils/net/MyWebSocketClient.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace Zorvane3D {

using json = nlohmann::json;

json ZrvMultiplayer::buildStateObjList() {
  if (forceFullState) identitySent.clear();
  json objList = json::array();
  for (const auto& [guid, object] : objects) {
    if (!object || !object->getMultiPlayerSend()) continue;
    stampLocalPlayerIdentity(object, false);
    const std::string effectedBy = object->getEffectedByPlayerGuid();
    // Another player is the authority for a shared object it claimed.
    if (!object->getMultiPlayerInstance() && !effectedBy.empty() && effectedBy != localPlayerGuid) continue;
    ZrvMultiplayerUtils::SentValues& lastSent = lastSentByGuid[guid];
    if (forceFullState) lastSent.clear();
    json delta = ZrvMultiplayerUtils::buildDelta(*object, lastSent, lastEffectedByGuid[guid]);
    if (!delta.is_null()) objList.push_back(std::move(delta));
  }
  forceFullState = false;
  return objList;
}

void ZrvMultiplayer::sendState() {
  const json objList = buildStateObjList();
  if (!objList.empty()) sendStateObjList(objList);
}

void ZrvMultiplayer::sendStateObjList(const json& objList) {
  // Objects past the 16-bit slots travel as JSON, which names them by guid.
  json unslotted = json::array();
  json slotted = json::array();
  for (const json& delta : objList) {
    const std::string guid = delta.value("guid", "");
    if (!sendSlots.contains(guid)) {
      if (nextSendSlot == 0) {
        unslotted.push_back(delta);
        continue;
      }
      sendSlots.emplace(guid, nextSendSlot++);
    }
    slotted.push_back(delta);
  }
  for (std::size_t first = 0; first < slotted.size(); first += ZrvMultiplayerCodec::kMaxRecords) {
    sendBinaryChunk(slotted, first, std::min(ZrvMultiplayerCodec::kMaxRecords, slotted.size() - first));
  }
  if (!unslotted.empty()) sendJsonObjList(unslotted, 0, unslotted.size(), nowMs());
}

void ZrvMultiplayer::sendJsonObjList(const json& objList, std::size_t first, std::size_t count, std::int64_t time) {
  const auto begin = objList.begin() + static_cast<std::ptrdiff_t>(first);
  const std::string text = dumpRelayJson({{"time", time},
                                          {"playerGuid", localPlayerGuid},
                                          {"playerName", playerName},
                                          {"objList", json(begin, begin + static_cast<std::ptrdiff_t>(count))}});
  if (text.size() <= kMaxPacketBytes) {
    socket->send(text);
  } else if (count > 1) {
    // Peers take frames of a bounded size: the halves go alone.
    sendJsonObjList(objList, first, count / 2, time);
    sendJsonObjList(objList, first + count / 2, count - count / 2, time);
  } else {
    ZrvLog::warning("ZrvMultiplayer: the state of " + ZrvLog::printable(begin->value("guid", "")) +
                    " is too big to send (" + std::to_string(text.size()) + " bytes)");
  }
}

void ZrvMultiplayer::sendBinaryChunk(const json& objList, std::size_t first, std::size_t count) {
  std::vector<ZrvMultiplayerCodec::ObjectRecord> records;
  records.reserve(count);
  std::vector<std::string> announced;
  for (std::size_t index = first; index < first + count; ++index) {
    const json& delta = objList[index];
    const std::string guid = delta.value("guid", "");
    const bool withIdentity = identitySent.insert(guid).second;
    if (withIdentity) announced.push_back(guid);
    records.push_back({sendSlots.at(guid), withIdentity, delta});
  }
  const std::int64_t now = nowMs();
  const std::string packet = ZrvMultiplayerCodec::encodeState(localPlayerGuid, now, records);
  if (packet.size() > kMaxPacketBytes && count > 1) {
    // Too big for one packet: the halves go alone, announcing again what
    // this attempt marked.
    for (const std::string& guid : announced) identitySent.erase(guid);
    const std::size_t half = count / 2;
    sendBinaryChunk(objList, first, half);
    sendBinaryChunk(objList, first + half, count - half);
    return;
  }
  if (!packet.empty()) {
    socket->sendBinary(packet.data(), packet.size());
    return;
  }
  // The binary form cannot carry this state: peers' identity caches fill
  // only from binary packets, so the identities go again in a later one.
  for (const std::string& guid : announced) identitySent.erase(guid);
  sendJsonObjList(objList, first, count, now);
}

void ZrvMultiplayer::sendHeartbeat() {
  sendJson({{"time", nowMs()}, {"playerGuid", localPlayerGuid}, {"playerName", playerName}});
}

void ZrvMultiplayer::disconnectInactivePlayers() {
  const std::int64_t now = nowMs();
  std::vector<std::string> silent;
  for (const auto& [player, seen] : lastSeen) {
    if (now - seen > kSilenceMs) silent.push_back(player);
  }
  for (const std::string& player : silent) disconnectPlayer(player);
}

}  // namespace Zorvane3D
