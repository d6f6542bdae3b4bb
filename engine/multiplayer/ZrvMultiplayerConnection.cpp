// Joining a room: the join window's requests, the service's token, the
// connection URL and what the socket's open and close events do.
#include "engine/multiplayer/ZrvMultiplayer.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/multiplayer/ZrvMultiplayerJson.h"
#include "utils/account/ApiConfig.h"
#include "utils/net/HttpRequestData.h"
#include "utils/net/MyHttpClient.h"
#include "utils/net/MyWebSocketClient.h"
#include "utils/net/UrlUtils.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace Zorvane3D {

namespace {

// How long requestTokenThenConnect lets the token request run: 30 seconds.
constexpr int kTokenTimeoutMs = 30000;
// The one close code that makes onClose reopen the join window even after the connection had been
// open.
constexpr int kRelayBusy = 1013;
// Added by normalizePrivateServerUrl to a private address that names no port.
constexpr const char* kPrivateRelayPort = "49200";
constexpr const char* kDevelopmentRelayPort = "9000";

// The host of a URL without scheme, path and port; an IPv6 literal keeps
// its brackets.
std::string hostOf(std::string url) {
  if (const std::size_t scheme = url.find("://"); scheme != std::string::npos) url.erase(0, scheme + 3);
  url = url.substr(0, url.find('/'));
  // A bracketed IPv6 literal is full of colons, so it is cut at its closing bracket and not at the
  // first colon.
  if (!url.empty() && url.front() == '[') {
    if (const std::size_t close = url.find(']'); close != std::string::npos) return url.substr(0, close + 1);
  }
  return url.substr(0, url.find(':'));
}

// The service's own domain, which an exported game may not reach.
std::string serviceDomain() {
  std::string host = Zorvane3DUtils::toLower(hostOf(ApiConfig::getApiBaseUrl()));
  if (host.rfind("www.", 0) == 0) host.erase(0, 4);
  return host;
}

}  // namespace

// Opens no socket: it keeps the address and the player limit and asks for the join window. The
// connection starts in submitLogin, which reads both back.
void ZrvMultiplayer::connect(const std::string& url, int, int maxConnections) {
  privateServerUrl = normalizePrivateServerUrl(url);
  maxPlayers = maxConnections;
  showLogin = true;
  loginInitialized = false;
}

void ZrvMultiplayer::submitLogin(const std::string& name, const std::string& roomName, bool joinRegistered) {
  showLogin = false;
  loginInitialized = false;
  loginError.clear();
  registered = joinRegistered;
  // An empty name keeps the current one. Only a real change of name forces a full state, and the
  // objects are stamped after the new name is in place.
  if (!name.empty()) {
    if (name != playerName) forceFullState = true;
    playerName = name;
  }
  stampLocalPlayerIdentity();
  room = roomName.empty() ? "default" : roomName;
  startConnection(privateServerUrl, maxPlayers);
}

void ZrvMultiplayer::cancelLogin() {
  showLogin = false;
  loginInitialized = false;
  loginError.clear();
  // Makes a token request still under way stale, so that its reply cannot connect a player who has
  // cancelled.
  ++connectAttempt;
}

// The order matters: the new attempt number voids a pending token reply, closeRequested is set
// before the close so that onClose reports no failed join, and the disconnect command needs a
// socket that is still open.
void ZrvMultiplayer::disconnect() {
  ++connectAttempt;
  showLogin = false;
  loginInitialized = false;
  closeRequested = true;
  sendDisconnectCommand();
  socket->close();
}

// An empty url means the default relay, which is joined with a token from the service; a private
// server is joined directly, with none. With no default relay, as in an exported game, an empty
// url ends the join here.
void ZrvMultiplayer::startConnection(const std::string& url, int max) {
  ++connectAttempt;
  const std::string target = url.empty() ? defaultServerUrl() : url;
  if (target.empty()) return;
  if (exportedGame) {
    const std::string domain = serviceDomain();
    // The target is lowercased because serviceDomain is too; the domain counts wherever it stands
    // in the target.
    if (!domain.empty() && Zorvane3DUtils::toLower(target).find(domain) != std::string::npos) return;
  }
  if (url.empty()) {
    requestTokenThenConnect(target, max);
  } else {
    doConnect(target, max, "");
  }
}

void ZrvMultiplayer::requestTokenThenConnect(const std::string& target, int max) {
  const bool isDevelopment = ApiConfig::getEnvironment() == ApiConfig::DEV;
  const Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  const std::shared_ptr<MyHttpClient> client = engine ? engine->getHttpClient() : nullptr;
  // Without an HTTP client no token can be had; only the development environment goes on without
  // one.
  if (!client) {
    if (isDevelopment) doConnect(target, max, "");
    return;
  }
  const std::string body = "action=getMultiplayerToken&room=" + UrlUtils::urlEncode(roomKey());
  // Copied into the callback, so the reply carries the number of the attempt that asked for it and
  // not the number current when it arrives.
  const int attempt = connectAttempt;
  client->httpPost(
      (ApiConfig::getApiBaseUrl() + "/api/resources.php").c_str(), body,
      [this, target, max, isDevelopment, attempt](std::shared_ptr<HttpRequestData> reply) {
        handleTokenResponse(reply, target, max, isDevelopment, attempt);
      },
      1, true, kTokenTimeoutMs);
}

void ZrvMultiplayer::handleTokenResponse(const std::shared_ptr<HttpRequestData>& reply, const std::string& target,
                                         int max, bool isDevelopment, int attempt) {
  // A cancel, a disconnect or a newer join has raised connectAttempt since the request: this reply
  // must not open a connection.
  if (attempt != connectAttempt) return;
  std::string token;
  if (reply && reply->success && !reply->responseBody.empty()) {
    // The token stays empty unless the reply is a JSON object with a string member "token". A
    // failed request, an empty body and a malformed reply thus all take the same path below.
    const nlohmann::json parsed = parseRelayJson(reply->responseText());
    if (parsed.is_object()) {
      const auto found = parsed.find("token");
      if (found != parsed.end() && found->is_string()) token = found->get<std::string>();
    }
  }
  if (!token.empty()) {
    doConnect(target, max, token);
  } else if (isDevelopment) {
    doConnect(target, max, "");
  }
}

// Reached by private joins, and by default relay joins once the token question is settled; an
// empty token is left out of the URL.
void ZrvMultiplayer::doConnect(const std::string& target, int max, const std::string& token) {
  const std::string url = buildConnectUrl(target, max, token);
  clearSessionState();
  // The close of a connection left earlier can no longer arrive: this
  // attempt's failure must show.
  closeRequested = false;
  gameEnded = false;
  socket->connect(
      url, [this] { onOpen(); }, [this](const std::string& data, bool binary) { onMessage(data, binary); },
      [this](int code, const std::string& reason) { onClose(code, reason); },
      // The close that follows an error does the reporting.
      [](const std::string&) {});
}

std::string ZrvMultiplayer::buildConnectUrl(const std::string& target, int max, const std::string& token) const {
  std::string url = target;
  const std::size_t scheme = url.find("://");
  const std::size_t path = scheme == std::string::npos ? url.find('/') : url.find('/', scheme + 3);
  if (path == std::string::npos) url += '/';
  url += url.find('?') == std::string::npos ? '?' : '&';
  url += "room=" + UrlUtils::urlEncode(roomKey());
  url += "&player=" + localPlayerGuid;
  url += "&name=" + UrlUtils::urlEncode(playerName);
  url += "&max=" + std::to_string(max);
  // The service's token may hold any byte: encoded, it cannot end the
  // query or add members to it.
  if (!token.empty()) url += "&token=" + UrlUtils::urlEncode(token);
  // The listed flag is sent only along with a pid.
  if (!gamePid.empty()) url += "&pid=" + UrlUtils::urlEncode(gamePid) + "&listed=" + (gameListed ? "1" : "0");
  if (!gameName.empty()) url += "&game=" + UrlUtils::urlEncode(gameName);
  if (!gameOwner.empty()) url += "&owner=" + UrlUtils::urlEncode(gameOwner);
  if (!gameCategory.empty()) url += "&cat=" + UrlUtils::urlEncode(gameCategory);
  if (!gameThumbnail.empty()) url += "&thumb=" + UrlUtils::urlEncode(gameThumbnail);
  return url;
}

// The project guid keeps equal room names of different projects apart: project "abc" and room
// "default" give "abc_default".
std::string ZrvMultiplayer::roomKey() const { return projectGuid.empty() ? room : projectGuid + "_" + room; }

std::string ZrvMultiplayer::defaultServerUrl() const {
  if (exportedGame) return "";
  // A configured relay address takes precedence over the one derived from the service's address.
  if (std::string relay = ApiConfig::getRelayBaseUrl(); !relay.empty()) return relay;
  return relayBesideService(ApiConfig::getApiBaseUrl(), ApiConfig::getEnvironment() == ApiConfig::DEV);
}

std::string ZrvMultiplayer::relayBesideService(const std::string& apiBaseUrl, bool development) {
  std::string host = hostOf(apiBaseUrl);
  if (host.empty()) host = "localhost";
  if (development) return "ws://" + host + ":" + kDevelopmentRelayPort;
  return "wss://" + host + "/multiplayer";
}

std::string ZrvMultiplayer::normalizePrivateServerUrl(const std::string& url) {
  const std::size_t first = url.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  std::string text = url.substr(first, url.find_last_not_of(" \t") - first + 1);
  if (text.rfind("ws://", 0) != 0 && text.rfind("wss://", 0) != 0) text = "ws://" + text;
  const std::size_t hostStart = text.find("://") + 3;
  // Without a path, find returns npos; min turns that into the end of the text, where the port is
  // then appended.
  const std::size_t hostEnd = std::min(text.find('/', hostStart), text.size());
  if (text.substr(hostStart, hostEnd - hostStart).find(':') == std::string::npos) {
    text.insert(hostEnd, std::string(":") + kPrivateRelayPort);
  }
  return text;
}

// The state is set before the Lua handlers run, so they already find the session connected and the
// local player's objects stamped.
void ZrvMultiplayer::onOpen() {
  connected = true;
  forceFullState = true;
  stampLocalPlayerIdentity();
  callLuaHandlers(onConnectCallbacks);
}

// Tells three cases apart: an open connection that ended runs the disconnect handlers, a requested
// close before opening stays silent, and any other close before opening is shown as a failed join.
void ZrvMultiplayer::onClose(int code, const std::string& reason) {
  const bool wasConnected = connected;
  connected = false;
  // Closed: no frame of the ended game can come any more.
  gameEnded = false;
  if (wasConnected) {
    // Cleared here as well, or a close asked for in this session would count for a later one.
    closeRequested = false;
    callLuaHandlers(onDisconnectCallbacks);
    if (code == kRelayBusy) showLoginError(reason.empty() ? kBusyMessage : reason);
    return;
  }
  if (closeRequested) {
    closeRequested = false;
    return;
  }
  showLoginError(code == kRelayBusy ? (reason.empty() ? kBusyMessage : reason) : kCouldNotConnect);
}

void ZrvMultiplayer::showLoginError(const std::string& message) {
  // The text may be the reason sent by the other end, so its length is bounded before the window
  // shows it.
  loginError = cutRelayText(message, kMaxRelayNoticeBytes);
  showLogin = true;
  // Reopened: the fields are filled again from what the join used.
  loginInitialized = false;
}

void ZrvMultiplayer::sendDisconnectCommand() {
  // Before the connection is open there is nobody to tell; disconnect still closes the socket.
  if (!connected) return;
  sendJson({{"command", "disconnect"}, {"playerGuid", localPlayerGuid}});
  // Out before the socket closes; frames that came in meanwhile are not
  // dispatched: the game they would reach is ending.
  socket->flushQueued();
}

void ZrvMultiplayer::addOnConnectEvent(const LuaFunction& function) {
  if (!function.isNil()) onConnectCallbacks.push_back(function);
}

void ZrvMultiplayer::addOnDisconnectEvent(const LuaFunction& function) {
  if (!function.isNil()) onDisconnectCallbacks.push_back(function);
}

}  // namespace Zorvane3D
