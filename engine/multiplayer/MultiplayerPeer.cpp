// ZrvMultiplayerPeer (test-only): one player of a room in a process of its
// own, since the engine and the session are one per process. A headless
// engine plays at 60 frames a second and joins the room; commands on
// standard input drive it, one a line:
//
//   cube <guid>                a shared cube under that guid
//   instance <original>        an instance of the local player; prints "instance <guid>"
//   move <guid> <x> <y> <z>    places a registered object and claims it
//   chat <text>                a chat message
//   score <value>              the player's score
//   clock <ms>                 moves the session's clock on
//   chatlog                    prints its chat widget's lines, "chatline
//                              <registered 0|1> <player>: <text>" each,
//                              then "chatlog end"
//   scores                     prints its score widget's rows, "scorerow
//                              <guid> <shown score> <name>" each, then
//                              "scores end"
//
// It prints "ready <player guid>" once the room is joined, "pose <guid> <x>
// <y> <z> <player guid>" whenever an object it did not place itself is drawn
// elsewhere, "gone <guid>" when such an object leaves the registry,
// "message <subject> <from guid> <text>" for what the listeners hear, and
// ends when its standard input closes.
//
//   ZrvMultiplayerPeer <relay url> <room>
#include "engine/core/TimedEngineFixture.h"
#include "engine/multiplayer/ZrvChat.h"
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "engine/multiplayer/ZrvPlayersScore.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreResourceGroupManager.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

constexpr const char* kSchema = "<Zorvane3D><commands/><engineCommands/><globalCommands/></Zorvane3D>";

// Copies of other players' instances, as the generated script makes them.
constexpr const char* kSpawn = R"(
  objects = {}
  function zrvSpawnInstance(original, guid, player)
    local copy = ZrvCube.new()
    engine.multiplayer:setObjectGuid(copy, guid, original, true)
    engine.multiplayer:setObjectPlayerGuid(copy, player)
    copy.multiPlayerSend = 0
    copy.multiPlayerReceive = 1
    objects[guid] = copy
  end)";

std::string luaString(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

class Peer {
 public:
  Peer() {
    std::ofstream(media / "codeSchema.xml", std::ios::binary | std::ios::trunc) << kSchema;
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(media.path().string(), "FileSystem", Ogre::RGN_DEFAULT);
    groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
    engine = std::make_unique<TimedEngine>();
    engine->setupHeadless();
    buffers = std::make_unique<Ogre::DefaultHardwareBufferManager>();
    engine->setupScene(ogre.root());
    Ogre::MaterialManager::getSingleton().create("defaultMaterial", Ogre::RGN_DEFAULT);
    engine->setGameState(true, false, Playing);
    lua(kSpawn);
    ZrvMultiplayer::setClock([this] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::steady_clock::now().time_since_epoch())
                 .count() +
             clockOffset;
    });
    session.addChatListener([](const ZrvMultiplayer::Message& m) {
      std::printf("message %s %s %s\n", m.subject.c_str(), m.fromPlayerGuid.c_str(), m.message.c_str());
      std::fflush(stdout);
    });
    chat.init();
    scores.init();
  }
  ~Peer() {
    session.reset();
    ZrvMultiplayer::setClock({});
    engine.reset();
  }

  int run(const std::string& url, const std::string& room) {
    session.setProjectGuid("peers");
    session.connect(url, 0, 8);
    session.submitLogin("Peer", room, false);
    bool announced = false;
    auto next = std::chrono::steady_clock::now();
    while (true) {
      engine->wholeFrame();
      if (!announced && session.isConnected()) {
        announced = true;
        std::printf("ready %s\n", session.getLocalPlayerGuid().c_str());
        std::fflush(stdout);
      }
      printMovedPoses();
      if (!readCommands()) return 0;
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
  }

 private:
  void lua(const std::string& code) {
    if (const auto result = LuaState::run(engine->getLua(), code); !result) {
      std::fprintf(stderr, "Lua: %s\n", result.error.c_str());
    }
  }

  // False once standard input has closed.
  bool readCommands() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    while (poll(&input, 1, 0) > 0) {
      char chunk[4096];
      const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
      if (got <= 0) return false;
      pending.append(chunk, static_cast<std::size_t>(got));
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        command(pending.substr(0, end));
        pending.erase(0, end + 1);
      }
    }
    return true;
  }

  void command(const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "cube") {
      std::string guid;
      words >> guid;
      const std::string object = "objects[" + luaString(guid) + "]";
      lua(object + " = ZrvCube.new(); engine.multiplayer:setObjectGuid(" + object + ", '', " + luaString(guid) +
          ", false); " + object + ".multiPlayerSend = 1; " + object + ".multiPlayerReceive = 1");
    } else if (verb == "instance") {
      std::string original;
      words >> original;
      const std::string guid = ZrvMultiplayer::generateGuid();
      lua("local made = ZrvCube.new(); engine.multiplayer:setObjectGuid(made, " + luaString(guid) + ", " +
          luaString(original) + ", true); engine.multiplayer:setObjectPlayerGuid(made, " +
          luaString(session.getLocalPlayerGuid()) +
          "); made.multiPlayerInstance = 1; made.multiPlayerSend = 1; objects[" + luaString(guid) + "] = made");
      placed.insert(guid);
      std::printf("instance %s\n", guid.c_str());
      std::fflush(stdout);
    } else if (verb == "move") {
      std::string guid;
      double x = 0, y = 0, z = 0;
      words >> guid >> x >> y >> z;
      if (ZrvBase3D* object = session.getModelByGuid(guid)) {
        placed.insert(guid);
        // As a push by the player's own object would: the mover claims it.
        object->setEffectedByPlayerGuid(session.getLocalPlayerGuid());
        object->setNumericProp("x", x);
        object->setNumericProp("y", y);
        object->setNumericProp("z", z);
      }
    } else if (verb == "chat") {
      std::string text;
      std::getline(words >> std::ws, text);
      session.sendMessage("_chat", text);
    } else if (verb == "score") {
      double value = 0;
      words >> value;
      session.setPlayerScore(value);
    } else if (verb == "chatlog") {
      for (const ZrvChat::ChatLine& line : chat.getLines()) {
        std::printf("chatline %d %s: %s\n", line.registered ? 1 : 0, line.player.c_str(), line.text.c_str());
      }
      std::printf("chatlog end\n");
      std::fflush(stdout);
    } else if (verb == "scores") {
      for (const ZrvPlayersScore::ScoreRow& row : scores.getRows()) {
        std::printf("scorerow %s %d %s\n", row.playerGuid.c_str(), ZrvPlayersScore::shownScore(row.score),
                    row.displayName.c_str());
      }
      std::printf("scores end\n");
      std::fflush(stdout);
    } else if (verb == "clock") {
      std::int64_t ms = 0;
      words >> ms;
      clockOffset += ms;
    }
  }

  // Every object of the registry the peer did not place itself, once its
  // drawn place changes.
  void printMovedPoses() {
    const auto result = LuaState::run(engine->getLua(),
                                      "local names = {} for guid in pairs(objects) do names[#names + 1] = guid end "
                                      "return table.concat(names, ' ')");
    if (result && !result.values.empty()) {
      std::istringstream names(result.values.front().as<std::string>());
      for (std::string guid; names >> guid;) known.insert(guid);
    }
    for (auto guid = known.begin(); guid != known.end();) {
      if (session.getModelByGuid(*guid)) {
        ++guid;
        continue;
      }
      std::printf("gone %s\n", guid->c_str());
      std::fflush(stdout);
      drawn.erase(*guid);
      lua("objects[" + luaString(*guid) + "] = nil");
      guid = known.erase(guid);
    }
    for (const std::string& guid : known) {
      ZrvBase3D* object = session.getModelByGuid(guid);
      if (!object || placed.contains(guid)) continue;
      const Ogre::Vector3 at(object->getNumericProp("x"), object->getNumericProp("y"), object->getNumericProp("z"));
      const auto last = drawn.find(guid);
      if (last != drawn.end() && last->second == at) continue;
      drawn[guid] = at;
      std::printf("pose %s %.4f %.4f %.4f %s\n", guid.c_str(), at.x, at.y, at.z, object->getPlayerGuid().c_str());
      std::fflush(stdout);
    }
  }

  // Outlives the OGRE root, whose scene managers release buffers last.
  std::unique_ptr<Ogre::DefaultHardwareBufferManager> buffers;
  HeadlessOgre ogre;
  TempDir media;
  std::unique_ptr<TimedEngine> engine;
  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
  // The game's chat and score widgets, listening from the start.
  ZrvChat chat;
  ZrvPlayersScore scores;
  std::int64_t clockOffset = 0;
  std::string pending;
  std::set<std::string> known;
  std::set<std::string> placed;
  std::map<std::string, Ogre::Vector3> drawn;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ZrvMultiplayerPeer <relay url> <room>\n");
    return 2;
  }
  Peer peer;
  return peer.run(argv[1], argv[2]);
}
