// ZrvMultiplayerPeer (test-only): one player of a room in a process of its
// own, since the engine and the session are one per process. A headless
// engine plays a game document with the shipped schema at 60 frames a
// second and joins the room; commands on standard input drive it, one a
// line:
//
//   move <name> <x> <y> <z>    places the object of that name and claims it
//   guid <name>                prints "guid <name> <guid>" of that object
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
// <y> <z> <player guid>" whenever a synchronised object that is neither
// its own instance nor placed by it is somewhere new, "gone <guid>" when
// such an object leaves the registry, "message <subject> <from guid>
// <text>" for what the listeners hear, and ends when its standard input
// closes. The game's own prints go to standard output too.
//
//   ZrvMultiplayerPeer <relay url> <room> <game document>
#include "engine/core/TimedEngineFixture.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/multiplayer/ZrvChat.h"
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "engine/multiplayer/ZrvPlayersScore.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreResourceGroupManager.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class Peer {
 public:
  Peer() {
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(ZRV_TEST_MEDIA_DIR, "FileSystem", Ogre::RGN_DEFAULT);
    groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
    engine = std::make_unique<TimedEngine>();
    engine->setupHeadless();
    buffers = std::make_unique<Ogre::DefaultHardwareBufferManager>();
    engine->setupScene(ogre.root());
    Ogre::MaterialManager::getSingleton().create("defaultMaterial", Ogre::RGN_DEFAULT);
    ZrvMultiplayer::setClock([this] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::steady_clock::now().time_since_epoch())
                 .count() +
             clockOffset;
    });
  }
  ~Peer() {
    session.reset();
    ZrvMultiplayer::setClock({});
    engine.reset();
    store->clear();
  }

  // Plays the document until its scene stands; false when it does not.
  bool play(const std::string& document) {
    std::ifstream file(document, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    store->clear();
    if (!file || !store->addSourceFile(text.str())) return false;
    engine->play();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((engine->scriptLoadsInFlight > 0 || engine->getPlayStatus() != Playing) &&
           std::chrono::steady_clock::now() < deadline) {
      engine->wholeFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return engine->getPlayStatus() == Playing;
  }

  int run(const std::string& url, const std::string& room) {
    // Playing made the session anew: the listeners come after it.
    session.addChatListener([](const ZrvMultiplayer::Message& m) {
      std::printf("message %s %s %s\n", m.subject.c_str(), m.fromPlayerGuid.c_str(), m.message.c_str());
      std::fflush(stdout);
    });
    chat.init();
    scores.init();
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
    if (verb == "move") {
      std::string name;
      double x = 0, y = 0, z = 0;
      words >> name >> x >> y >> z;
      if (ZrvBase3D* object = engine->getModelByName(name)) {
        placed.insert(object->getGuid());
        // As a push by the player's own object would: the mover claims it.
        object->setEffectedByPlayerGuid(session.getLocalPlayerGuid());
        object->setNumericProp("x", x);
        object->setNumericProp("y", y);
        object->setNumericProp("z", z);
      }
    } else if (verb == "guid") {
      std::string name;
      words >> name;
      const ZrvBase3D* object = engine->getModelByName(name);
      std::printf("guid %s %s\n", name.c_str(), object ? object->getGuid().c_str() : "");
      std::fflush(stdout);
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

  // Every synchronised object of the scene that is neither the player's
  // own instance nor placed here, once its place changes.
  void printMovedPoses() {
    for (const auto& object : engine->getObjectList()) {
      if (!object || object->getGuid().empty() || session.getModelByGuid(object->getGuid()) != object.get()) continue;
      if (object->getMultiPlayerInstance() && object->getPlayerGuid() == session.getLocalPlayerGuid()) continue;
      known.insert(object->getGuid());
    }
    for (auto guid = known.begin(); guid != known.end();) {
      if (session.getModelByGuid(*guid)) {
        ++guid;
        continue;
      }
      std::printf("gone %s\n", guid->c_str());
      std::fflush(stdout);
      drawn.erase(*guid);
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
  std::unique_ptr<TimedEngine> engine;
  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
  // The game's chat and score widgets.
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
  if (argc != 4) {
    std::fprintf(stderr, "usage: ZrvMultiplayerPeer <relay url> <room> <game document>\n");
    return 2;
  }
  Peer peer;
  if (!peer.play(argv[3])) {
    std::fprintf(stderr, "ZrvMultiplayerPeer: %s does not play\n", argv[3]);
    return 1;
  }
  return peer.run(argv[1], argv[2]);
}
