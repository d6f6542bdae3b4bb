#pragma once

#include "engine/multiplayer/ZrvMultiplayerIdentityCache.h"
#include "engine/script/binding/LuaLife.h"
#include "engine/script/binding/LuaRef.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct lua_State;

namespace Zorvane3D {

class MyWebSocketClient;
class ZrvBase3D;
struct HttpRequestData;

// The one multiplayer session of a process, reached from Lua as
// `engine.multiplayer`. It joins a room on a WebSocket relay (the service's,
// with a token, or a private one named by the game), runs the game's connect
// and disconnect handlers, carries chat and score messages to and from the
// room, and keeps the synchronised scene objects by their guids (not owned:
// an object unregisters itself when it goes). Everything runs on the main
// thread: socket events arrive inside update(), token replies through the
// engine's HTTP pump.
class ZrvMultiplayer {
 public:
  // One chat or score message of the room (or the notice that a player
  // left: subject "_score", message "_delete").
  struct Message {
    std::string subject;
    std::string message;
    std::string fromPlayer;
    std::string fromPlayerGuid;
    bool fromRegistered = false;
  };
  using ChatListener = std::function<void(const Message&)>;
  // Milliseconds of a monotonic clock.
  using Clock = std::function<std::int64_t()>;

  static constexpr int kDefaultMaxPlayers = 16;
  static constexpr const char* kBusyMessage = "Servers are busy \xE2\x80\x94 try again later.";
  static constexpr const char* kCouldNotConnect = "Could not connect to server.";

  // Created on first use, destroyed at process exit.
  static ZrvMultiplayer* getInstance();

  // Registers the Lua type "ZrvMultiplayer"; the engine stores the session
  // in its `engine` table.
  static void initLua(lua_State* L);

  // The steady clock unless a test sets another; an empty clock restores it.
  static void setClock(Clock clock);
  static std::int64_t nowMs();

  ZrvMultiplayer(const ZrvMultiplayer&) = delete;
  ZrvMultiplayer& operator=(const ZrvMultiplayer&) = delete;

  // Engine hooks. update polls the relay once a frame and resets the
  // session when the game stops; reset leaves the room and forgets what
  // the game set up (handlers, listeners, registered objects).
  void update(float dt);
  void reset();

  // Published games announce themselves in the connection query.
  void setGameMeta(const std::string& pid, const std::string& name, bool listed, const std::string& owner,
                   const std::string& category, const std::string& thumbnail);
  void setProjectGuid(const std::string& guid) { projectGuid = guid; }
  const std::string& getProjectGuid() const { return projectGuid; }
  bool isConnected() const { return connected; }

  // Connection control. connect opens the join window (nothing connects
  // yet); submitLogin is its Join, cancelLogin its Cancel.
  void connect(const std::string& url, int autoRooms, int maxConnections);
  void submitLogin(const std::string& name, const std::string& room, bool registered);
  void cancelLogin();
  // Leaves the room; the game's handlers and registrations stay.
  void disconnect();

  void addOnConnectEvent(const LuaFunction& function);
  void addOnDisconnectEvent(const LuaFunction& function);

  // Chat and score messages. sendMessage sends only while connected;
  // listeners are called for every message of another player.
  void sendMessage(const std::string& subject, const std::string& message);
  void setPlayerScore(double score);
  // The score announced last in this connection.
  bool hasPlayerScore() const { return hasScore; }
  double getPlayerScore() const { return score; }
  int addChatListener(ChatListener callback);
  void removeChatListener(int id);
  // A received frame holding "subject": handed to every listener, unless a
  // member has the wrong type or it claims a player's departure, which
  // only the session itself announces.
  void dispatchChatMessage(const nlohmann::json& frame);

  // A later registration under the same guid replaces the earlier one;
  // unregistering an unknown guid does nothing.
  void registerObject(const std::string& guid, ZrvBase3D* object);
  void unregisterObject(const std::string& guid);
  // The object registered under the guid, or null.
  ZrvBase3D* getModelByGuid(const std::string& guid) const;

  // A new player or object guid: 128 random bits from the system, as 32
  // lowercase hexadecimal digits in groups of 8-4-4-4-12.
  static std::string generateGuid();

  // The player guid of this process: made once, kept across games.
  const std::string& getLocalPlayerGuid() const { return localPlayerGuid; }
  const std::string& getPlayerName() const { return playerName; }
  // Stores the name (also an empty one) and stamps it on the local
  // player's objects.
  void setPlayerName(const std::string& name);
  // Whether the player joined under a signed-in account.
  bool isRegistered() const { return registered; }
  bool isMyPlayer(const ZrvBase3D* object) const;
  bool isOtherPlayer(const ZrvBase3D* object) const;

  // Gives an object of the document element `originalGuid` its guid: the
  // script's `guid` when given (a spawned copy); else, for an instance, a
  // fresh guid with the local player as owner; else `originalGuid`, or a
  // fresh guid when another live object already holds it. Nothing happens
  // without an object or an original guid.
  void setObjectGuid(ZrvBase3D* object, const std::string& guid, const std::string& originalGuid, bool isInstance);
  // Sets the owning player; nothing happens without an object or a guid.
  void setObjectPlayerGuid(ZrvBase3D* object, const std::string& playerGuid);
  // Makes the local player the owner of an unowned (or already its own)
  // object, when `force` is set or the object is a multiplayer instance.
  // Objects of other players are never taken over.
  void stampLocalPlayerIdentity(ZrvBase3D* object, bool force);
  // The same, without force, on every registered object.
  void stampLocalPlayerIdentity();

  // The join window's state, which the window draws from.
  bool isLoginShown() const { return showLogin; }
  const std::string& getLoginError() const { return loginError; }
  const std::string& getRoom() const { return room; }
  int getMaxPlayers() const { return maxPlayers; }
  const std::string& getPrivateServerUrl() const { return privateServerUrl; }

  // An exported game plays only on a relay of its own: the service's relay
  // is neither offered nor reached.
  void setExportedGame(bool exported) { exportedGame = exported; }

  // Addresses. The URL a connection opens for `target`, `max` players and
  // the service's token (empty for none); the relay of the service; a
  // game's relay address made whole ("ws://" and port 49200 when missing).
  std::string buildConnectUrl(const std::string& target, int max, const std::string& token) const;
  std::string defaultServerUrl() const;
  // The relay on the service's own host, when no relay address is set: its
  // port 9000 in development, its path /multiplayer over TLS otherwise.
  static std::string relayBesideService(const std::string& apiBaseUrl, bool development);
  static std::string normalizePrivateServerUrl(const std::string& url);
  // The room as the relay knows it: the game's guid keeps games apart.
  std::string roomKey() const;

 private:
  ZrvMultiplayer();
  // Touches neither Lua nor the engine: at process exit both may be gone.
  ~ZrvMultiplayer();

  void startConnection(const std::string& url, int max);
  void requestTokenThenConnect(const std::string& target, int max);
  void handleTokenResponse(const std::shared_ptr<HttpRequestData>& reply, const std::string& target, int max,
                           bool isDevelopment, int attempt);
  void doConnect(const std::string& target, int max, const std::string& token);
  void clearSessionState();
  void onOpen();
  void onClose(int code, const std::string& reason);
  void onMessage(const std::string& data, bool isBinary);
  void sendDisconnectCommand();
  void sendJson(const nlohmann::json& frame);
  void showLoginError(const std::string& message);
  void callLuaHandlers(const std::vector<LuaFunction>& handlers);
  void notifyChatListeners(const Message& message);

  std::unique_ptr<MyWebSocketClient> socket;
  bool connected = false;
  std::string localPlayerGuid;
  std::string playerName = "Player";
  bool registered = false;
  double score = 0;
  bool hasScore = false;
  std::string gamePid;
  std::string gameName;
  bool gameListed = false;
  std::string gameOwner;
  std::string gameCategory;
  std::string gameThumbnail;
  std::string projectGuid;
  std::string room = "default";
  std::unordered_map<std::string, ZrvBase3D*> objects;
  std::vector<LuaFunction> onConnectCallbacks;
  std::vector<LuaFunction> onDisconnectCallbacks;
  bool forceFullState = false;
  ZrvMultiplayerIdentityCache identityCache;
  int connectAttempt = 0;
  // Ordered by id: listeners are called in the order they were added.
  std::map<int, ChatListener> chatListeners;
  int nextListenerId = 1;
  bool showLogin = false;
  bool exportedGame = false;
  std::string privateServerUrl;
  int maxPlayers = kDefaultMaxPlayers;
  std::string loginError;
  bool wasRunning = false;
  bool closeRequested = false;
};

// The one instance lives as long as the process: Lua borrows it.
template <>
struct LuaLife<ZrvMultiplayer> {
  static constexpr bool kOutlivesLua = true;
};

}  // namespace Zorvane3D
