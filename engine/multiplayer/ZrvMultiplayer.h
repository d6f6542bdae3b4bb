#pragma once

#include "engine/multiplayer/ZrvMultiplayerIdentityCache.h"
#include "engine/script/binding/LuaLife.h"
#include "engine/script/binding/LuaRef.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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

  // How old received states are, from one remote player's clock: the
  // smallest arrival-minus-send difference of each of the last eight
  // 4-second buckets, in milliseconds.
  struct SenderClock {
    std::array<std::int64_t, 8> deltas{};
    int index = 0;
    // Milliseconds of the local clock; 0 before the first sample.
    std::int64_t bucketStart = 0;

    void addSample(std::int64_t delta, std::int64_t now);
    std::int64_t minDelta() const;
  };

  // What a received correction still adds to a remote object's drawn pose.
  // Quaternions in w, x, y, z order.
  struct SmoothState {
    std::array<float, 3> positionOffset{};
    std::array<float, 4> rotationOffset{1, 0, 0, 0};
    std::array<float, 3> basePosition{};
    std::array<float, 4> baseOrientation{1, 0, 0, 0};
    std::array<float, 3> renderedPosition{};
    std::array<float, 4> renderedOrientation{1, 0, 0, 0};
  };

  static constexpr int kDefaultMaxPlayers = 16;
  // Peers may invent player guids and instances: at most copiesPerPlayer
  // copies per remote player, and max(2 x maxPlayers, minRemotePlayers)
  // remote players at a time; frames and spawns past them are ignored.
  struct PeerLimits {
    std::size_t minRemotePlayers = 16;
    std::size_t copiesPerPlayer = 1000;

    bool operator==(const PeerLimits&) const = default;
  };
  // States go out twenty times a second, heartbeats once; a player silent
  // for longer than kSilenceMs is gone.
  static constexpr float kStateSeconds = 0.05f;
  static constexpr float kHeartbeatSeconds = 1.0f;
  static constexpr std::int64_t kSilenceMs = 9999;
  // The largest binary state packet sent: far below the 16 MiB a peer's
  // client takes.
  // JSON state frames are split to the same size.
  static constexpr std::size_t kMaxPacketBytes = 4u << 20;
  static constexpr const char* kBusyMessage = "Servers are busy \xE2\x80\x94 try again later.";
  static constexpr const char* kCouldNotConnect = "Could not connect to server.";
  // The subjects and message of the room's relayed chat and score lines.
  static constexpr const char* kChatSubject = "_chat";
  static constexpr const char* kScoreSubject = "_score";
  static constexpr const char* kDepartureMessage = "_delete";

  // One open room of the relay's list.
  struct RoomEntry {
    std::string room;
    std::int32_t count = 0;
  };
  // A part of the join window as drawn in the last frame, in screen
  // pixels; zero-sized when it was not drawn.
  struct LoginRect {
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
  };
  struct LoginLayout {
    LoginRect window;
    LoginRect nameField;
    LoginRect guestCheckbox;
    LoginRect roomField;
    LoginRect refreshButton;
    LoginRect joinButton;
    LoginRect cancelButton;
    // The room lines drawn (the list is clipped): index into the rooms.
    std::vector<std::pair<std::size_t, LoginRect>> roomLines;
  };
  // The relay's list is peer input: rooms past this many are not kept.
  static constexpr std::size_t kMaxRooms = 500;
  // A room name or refusal from the relay is cut to this many bytes.
  static constexpr std::size_t kMaxRoomNameBytes = 128;
  static constexpr std::size_t kMaxRelayNoticeBytes = 256;
  // The join window's text fields, terminator included.
  static constexpr std::size_t kLoginFieldBytes = 64;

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
  // unregistering an unknown guid does nothing. Unregistering forgets what
  // was sent of the object and its smoothing, not its slot.
  void registerObject(const std::string& guid, ZrvBase3D* object);
  void unregisterObject(const std::string& guid);

  // The socket's message callback: a state, heartbeat, command or message
  // of another player. Hostile frames are ignored, with one log line per
  // sender and connection at most.
  void onMessage(const std::string& data, bool isBinary);
  // The age in seconds (0 to 0.25) of a received state or heartbeat.
  double computeSnapshotAge(const std::string& sender, const nlohmann::json& state);
  // Writes a received property set into the object; a change of pose is
  // drawn as an offset that fades (applyRenderSmoothing).
  void applyPropsWithSmoothing(ZrvBase3D& object, const nlohmann::json& element, const std::string& guid,
                               double age);
  // Fades the drawn offsets of remote objects; once a frame while the game
  // plays and is not paused.
  void applyRenderSmoothing(float dt);
  // Removes a remote player: its copies go, its claims are released and
  // the listeners hear "_score"/"_delete" with its guid.
  void disconnectPlayer(const std::string& playerGuid);
  // Kept across games and connections; a connection's players and copies
  // already past new limits stay.
  void setPeerLimits(const PeerLimits& limits) { peerLimits = limits; }
  const PeerLimits& getPeerLimits() const { return peerLimits; }
  // The remote players tracked at a time.
  std::size_t remotePlayerCap() const;
  // Seconds gathered towards the next state send.
  float getStateTimer() const { return stateTimer; }
  bool isKnownPlayer(const std::string& playerGuid) const { return knownPlayers.contains(playerGuid); }
  std::size_t knownPlayerCount() const { return knownPlayers.size(); }
  // The copies made here for a remote player.
  std::size_t copiesOf(const std::string& playerGuid) const;
  bool isSmoothing(const std::string& guid) const { return smoothStates.contains(guid); }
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

  // The join window (ZrvMultiplayerLogin.cpp), drawn in the engine's 2D
  // pass while a game runs and the window is open: the player's name (the
  // account's, or a checked guest name), the room, the relay's open rooms,
  // Join and Cancel.
  void drawLogin();
  void drawLoginRoomList(const std::string& serverUrl, float dpiScale);
  // Asks the relay at serverUrl (the service's relay when empty) for its
  // open rooms of this game; the reply replaces the list.
  void fetchRoomList(const std::string& serverUrl);
  // The HTTP address of that list; empty without a relay.
  std::string roomListUrl(const std::string& serverUrl) const;
  // The rooms of a relay's reply (an array, or an object's member values),
  // at most kMaxRooms: reading ends at the first element that is not a
  // room with a string "room" and an int32 "count".
  static std::vector<RoomEntry> readRoomList(const nlohmann::json& reply);
  const std::vector<RoomEntry>& getRooms() const { return rooms; }
  bool isRoomListLoading() const { return roomListLoading; }
  const LoginLayout& getLoginLayout() const { return loginLayout; }
  std::string getNameInput() const { return nameInput.data(); }
  std::string getRoomInput() const { return roomInput.data(); }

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
  void sendDisconnectCommand();
  // Sending (ZrvMultiplayerSending.cpp).
  void sendState();
  nlohmann::json buildStateObjList();
  void sendStateObjList(const nlohmann::json& objList);
  void sendBinaryChunk(const nlohmann::json& objList, std::size_t first, std::size_t count);
  // One JSON state frame of objList[first, first + count), split while larger than kMaxPacketBytes.
  void sendJsonObjList(const nlohmann::json& objList, std::size_t first, std::size_t count, std::int64_t time);
  void sendHeartbeat();
  void disconnectInactivePlayers();
  // Receiving (ZrvMultiplayerReceiving.cpp).
  void receiveState(const nlohmann::json& frame);
  bool receiveElement(const nlohmann::json& element, const std::string& sender, double age);
  void updateRemoteObject(ZrvBase3D& object, const nlohmann::json& element, const std::string& guid,
                          const std::string& sender, double age);
  void spawnRemoteInstance(const nlohmann::json& element, const std::string& guid, const std::string& sender);
  void spawnInstance(const std::string& originalGuid, const std::string& guid, const std::string& playerGuid);
  void noteRefusedFrame(const std::string& sender, const std::string& reason);
  void sendJson(const nlohmann::json& frame);
  // The local score as a "_score" message, printed with six decimals.
  void sendScore();
  void showLoginError(const std::string& message);
  void callLuaHandlers(const std::vector<LuaFunction>& handlers);
  void receiveRoomList(const std::shared_ptr<HttpRequestData>& reply);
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
  std::unordered_set<std::string> knownPlayers;
  bool forceFullState = false;
  std::unordered_map<std::string, std::int64_t> lastSeen;
  std::unordered_map<std::string, std::vector<std::string>> spawnedByPlayer;
  std::unordered_map<std::string, std::unordered_map<std::string, double>> lastSentByGuid;
  std::unordered_map<std::string, std::string> lastEffectedByGuid;
  std::unordered_map<std::string, SmoothState> smoothStates;
  std::unordered_map<std::string, SenderClock> senderClocks;
  std::unordered_map<std::string, std::uint16_t> sendSlots;
  // 0 once every slot is taken: later objects go as JSON.
  std::uint16_t nextSendSlot = 1;
  std::unordered_set<std::string> identitySent;
  ZrvMultiplayerIdentityCache identityCache;
  // The senders whose refused frame was logged in this connection ("" for
  // frames without a readable sender).
  std::unordered_set<std::string> loggedSenders;
  int connectAttempt = 0;
  // Ordered by id: listeners are called in the order they were added.
  std::map<int, ChatListener> chatListeners;
  int nextListenerId = 1;
  bool showLogin = false;
  bool exportedGame = false;
  std::string privateServerUrl;
  int maxPlayers = kDefaultMaxPlayers;
  PeerLimits peerLimits;
  std::string loginError;
  // The join window's fields, filled from playerName and room when it opens.
  bool loginInitialized = false;
  std::array<char, kLoginFieldBytes> nameInput{};
  std::array<char, kLoginFieldBytes> roomInput{};
  bool connectAsGuest = false;
  std::vector<RoomEntry> rooms;
  bool roomListLoading = false;
  LoginLayout loginLayout;
  bool wasRunning = false;
  bool closeRequested = false;
  // The game that joined has ended (reset): frames still on their way
  // belong to it and are dropped unread, until the connection has closed.
  bool gameEnded = false;
  float stateTimer = 0;
  float heartbeatTimer = 0;
};

// The one instance lives as long as the process: Lua borrows it.
template <>
struct LuaLife<ZrvMultiplayer> {
  static constexpr bool kOutlivesLua = true;
};

}  // namespace Zorvane3D
