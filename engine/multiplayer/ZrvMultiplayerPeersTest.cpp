// Two players, each a ZrvMultiplayerPeer process playing one game in one
// room of the relay stand-in: they see each other's objects move, copies of
// instances come and go with their player, and an idle world sends only
// heartbeats.
#include "engine/multiplayer/PeerProcess.h"
#include "testing/NodeScript.h"

#include <gmock/gmock.h>

#include <map>
#include <sstream>
#include <string>

using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;

namespace {

class TwoPeersTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(relay.error(), "") << "the relay stand-in is unavailable"; }
  std::string relayUrl() const { return "ws://127.0.0.1:" + std::to_string(relay.port()); }

  NodeScript relay{ZRV_RELAY_STAND_IN};
  PeerGame game;
};

TEST_F(TwoPeersTest, eachSeesTheCubeTheOtherMovesAtTheMoversPlaceOnceItStops) {
  PeerProcess a(relayUrl(), "lobby", game);
  PeerProcess b(relayUrl(), "lobby", game);
  ASSERT_NE(a.ready(), "");
  ASSERT_NE(b.ready(), "");
  a.send("move c1 1 2 3");
  b.send("move c2 -0.5 0.25 1.5");
  EXPECT_TRUE(b.waitFor(poseNear("c1", 1, 2, 3)));
  EXPECT_TRUE(a.waitFor(poseNear("c2", -0.5, 0.25, 1.5)));
  // A short move slides: the mover's place is reached once it stops.
  a.send("move c1 1.4 2 3");
  EXPECT_TRUE(b.waitFor(poseNear("c1", 1.4, 2, 3)));
}

TEST_F(TwoPeersTest, anInstanceAppearsWithItsPlayerAndGoesWhenThePlayerStopsOrFallsSilent) {
  PeerProcess b(relayUrl(), "lobby", game);
  ASSERT_NE(b.ready(), "");
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed, then ten seconds of silence" : "stopped");
    PeerProcess a(relayUrl(), "lobby", game);
    const std::string player = a.ready();
    ASSERT_NE(player, "");
    const std::string copy = a.guidOf("Avatar");
    ASSERT_NE(copy, "");
    const auto seen = b.waitFor(poseNear(copy, 0, 500, 0));
    ASSERT_TRUE(seen) << "the copy stands where the instance stands";
    EXPECT_EQ(poseOf(*seen).player, player);

    if (killed) {
      a.killNow();
      // Its last heartbeat may be a second old.
      b.send("clock 8000");
      EXPECT_FALSE(b.waitForPrefix("gone " + copy, 500ms)) << "eight seconds of silence keep the player";
      b.send("clock 2000");
    } else {
      a.endInput();
    }
    EXPECT_TRUE(b.waitForPrefix("message _score " + player + " _delete"));
    EXPECT_TRUE(b.waitForPrefix("gone " + copy, 5s));
  }
}

TEST_F(TwoPeersTest, afterTheFirstFullStatesAnIdleWorldSendsOnlyHeartbeats) {
  PeerProcess a(relayUrl(), "lobby", game);
  const std::string aPlayer = a.ready();
  ASSERT_NE(aPlayer, "");
  const auto first = relay.waitForLine("pass " + aPlayer + " binary ", 5s);
  EXPECT_TRUE(first) << "the first state after opening, binary";
  const std::string aAvatar = a.guidOf("Avatar");
  PeerProcess b(relayUrl(), "lobby", game);
  const std::string bPlayer = b.ready();
  ASSERT_NE(bPlayer, "");
  // A copy is made only from a record with its identity, and stands where
  // the instance stands only when its place came too. Lines passed over
  // while waiting are gone: each peer is asked only once its copy is seen.
  EXPECT_TRUE(b.waitFor(poseNear(aAvatar, 0, 500, 0)));
  const std::string bAvatar = b.guidOf("Avatar");
  EXPECT_TRUE(a.waitFor(poseNear(bAvatar, 0, 500, 0)));

  // The newcomer's resends are through once the relay falls quiet, which
  // a world that never rests does not do.
  const auto settled = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < settled && relay.waitForLine("pass ", 300ms)) {
  }
  std::map<std::string, std::map<std::string, int>> passed;
  const auto end = std::chrono::steady_clock::now() + 3s;
  for (auto left = 3000ms; left.count() > 0;
       left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())) {
    const auto line = relay.waitForLine("pass ", left);
    if (!line) break;
    std::istringstream words(line->substr(5));
    std::string player;
    std::string kind;
    words >> player >> kind;
    const bool state = line->find("\"objList\"") != std::string::npos;
    ++passed[player][kind == "binary" || state ? "state" : "heartbeat"];
  }
  // A peer's heartbeats follow its frames, which a loaded machine slows
  // and then catches up: a loose count.
  for (const std::string& player : {aPlayer, bPlayer}) {
    SCOPED_TRACE(player);
    EXPECT_EQ(passed[player]["state"], 0);
    EXPECT_GE(passed[player]["heartbeat"], 1);
    EXPECT_LE(passed[player]["heartbeat"], 6) << "one heartbeat a second";
  }
}

// The rows of a peer's score widget: "<guid> <score> <name>" each.
std::vector<std::string> scoreRows(PeerProcess& peer) {
  std::vector<std::string> rows;
  if (!peer.send("scores")) return rows;
  peer.waitFor([&](const std::string& line) {
    if (line.rfind("scorerow ", 0) == 0) rows.push_back(line.substr(9));
    return line == "scores end";
  });
  return rows;
}

TEST_F(TwoPeersTest, theOtherPlayersChatLineAndScoreShowInTheWidgetsAndItsRowGoesWhenItLeaves) {
  PeerProcess a(relayUrl(), "lobby", game);
  ASSERT_NE(a.ready(), "");
  std::string bGuid;
  {
    PeerProcess b(relayUrl(), "lobby", game);
    bGuid = b.ready();
    ASSERT_NE(bGuid, "");
    b.send("chat hello from b");
    b.send("score 7.9");
    ASSERT_TRUE(a.waitForPrefix("message _score " + bGuid + " "));
    a.send("chatlog");
    EXPECT_TRUE(a.waitFor([](const std::string& line) { return line == "chatline 0 Peer: hello from b"; }, 5s));
    EXPECT_THAT(scoreRows(a), ::testing::ElementsAre(bGuid + " 7 Peer"));
    b.endInput();
    ASSERT_TRUE(a.waitForPrefix("message _score " + bGuid + " _delete"));
  }
  EXPECT_TRUE(scoreRows(a).empty());
}

}  // namespace
