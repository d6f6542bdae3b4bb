// What travels as text through the relay: chat and score messages, and the
// game's connect and disconnect handlers.
#include "engine/multiplayer/ZrvMultiplayer.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/multiplayer/ZrvMultiplayerJson.h"
#include "engine/script/ZrvScriptErrors.h"
#include "engine/script/binding/LuaBinding.h"
#include "utils/core/ZrvLog.h"
#include "utils/net/MyWebSocketClient.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <vector>

namespace Zorvane3D {

namespace {


}  // namespace

void ZrvMultiplayer::sendJson(const nlohmann::json& frame) { socket->send(dumpRelayJson(frame)); }

void ZrvMultiplayer::sendMessage(const std::string& subject, const std::string& message) {
  if (!connected) return;
  sendJson({{"subject", subject},
            {"message", message},
            {"fromPlayer", playerName},
            {"fromPlayerGuid", localPlayerGuid},
            {"fromRegistered", registered}});
}

void ZrvMultiplayer::setPlayerScore(double value) {
  if (!std::isfinite(value)) return;
  hasScore = true;
  score = value;
  sendScore();
}

void ZrvMultiplayer::sendScore() {
  // The largest double takes 309 digits before the point.
  char text[400];
  std::snprintf(text, sizeof text, "%f", score);
  sendMessage(kScoreSubject, text);
}

int ZrvMultiplayer::addChatListener(ChatListener callback) {
  const int id = nextListenerId++;
  chatListeners.emplace(id, std::move(callback));
  return id;
}

void ZrvMultiplayer::removeChatListener(int id) { chatListeners.erase(id); }

void ZrvMultiplayer::dispatchChatMessage(const nlohmann::json& frame) {
  Message message;
  if (!readRelayString(frame, "subject", message.subject) || !readRelayString(frame, "message", message.message) ||
      !readRelayString(frame, "fromPlayer", message.fromPlayer) ||
      !readRelayString(frame, "fromPlayerGuid", message.fromPlayerGuid)) {
    return;
  }
  if (const auto found = frame.find("fromRegistered"); found != frame.end()) {
    if (!found->is_boolean()) return;
    message.fromRegistered = found->get<bool>();
  }
  // A player's departure is the session's own notice: relayed, anyone could
  // remove anyone's row.
  if (message.subject == kScoreSubject && message.message == kDepartureMessage) return;
  notifyChatListeners(message);
}

void ZrvMultiplayer::notifyChatListeners(const Message& message) {
  // A listener may add or remove listeners, itself included: those removed
  // meanwhile are skipped, those added wait for the next message.
  std::vector<int> ids;
  ids.reserve(chatListeners.size());
  for (const auto& entry : chatListeners) ids.push_back(entry.first);
  for (const int id : ids) {
    const auto found = chatListeners.find(id);
    if (found == chatListeners.end()) continue;
    const ChatListener listener = found->second;
    try {
      listener(message);
    } catch (const std::exception& error) {
      ZrvLog::error("chat listener", error.what());
    }
  }
}

void ZrvMultiplayer::callLuaHandlers(const std::vector<LuaFunction>& handlers) {
  // A copy: a handler may add handlers, or leave and join again.
  const std::vector<LuaFunction> calling = handlers;
  for (const LuaFunction& handler : calling) {
    if (const LuaCallResult result = handler.call(); !result) {
      if (Zorvane3DEngine* engine = Zorvane3DEngine::getEngine()) {
        engine->getScriptErrors().report(-1, "multiplayer handler", result.error);
      }
    }
  }
}

}  // namespace Zorvane3D
