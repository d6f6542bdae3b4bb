// Two players, each a ZrvMultiplayerPeer process, in one room of the relay
// stand-in: they see each other's objects move, copies of instances come
// and go with their player.
#include "engine/multiplayer/PeerProcess.h"
#include "testing/NodeScript.h"

#include <gmock/gmock.h>

#include <string>

using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;

namespace {

class TwoPeersTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(relay.error(), "") << "the relay stand-in is unavailable"; }
  std::string relayUrl() const { return "ws://127.0.0.1:" + std::to_string(relay.port()); }

  NodeScript relay{ZRV_RELAY_STAND_IN};
};

TEST_F(TwoPeersTest, eachSeesTheCubeTheOtherMovesAtTheMoversPlaceOnceItStops) {
  PeerProcess a(relayUrl(), "lobby");
  PeerProcess b(relayUrl(), "lobby");
  ASSERT_NE(a.ready(), "");
  ASSERT_NE(b.ready(), "");
  for (PeerProcess* peer : {&a, &b}) {
    ASSERT_TRUE(peer->send("cube c1"));
    ASSERT_TRUE(peer->send("cube c2"));
  }
  a.send("move c1 1 2 3");
  b.send("move c2 -0.5 0.25 1.5");
  EXPECT_TRUE(b.waitFor(poseNear("c1", 1, 2, 3)));
  EXPECT_TRUE(a.waitFor(poseNear("c2", -0.5, 0.25, 1.5)));
  // A short move slides: the mover's place is reached once it stops.
  a.send("move c1 1.4 2 3");
  EXPECT_TRUE(b.waitFor(poseNear("c1", 1.4, 2, 3)));
}

TEST_F(TwoPeersTest, anInstanceAppearsWithItsPlayerAndGoesWhenThePlayerStopsOrFallsSilent) {
  PeerProcess b(relayUrl(), "lobby");
  ASSERT_NE(b.ready(), "");
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed, then ten seconds of silence" : "stopped");
    PeerProcess a(relayUrl(), "lobby");
    const std::string player = a.ready();
    ASSERT_NE(player, "");
    a.send("instance tmpl");
    const auto made = a.waitForPrefix("instance ");
    ASSERT_TRUE(made);
    const std::string copy = made->substr(9);
    const auto seen = b.waitForPrefix("pose " + copy + " ");
    ASSERT_TRUE(seen);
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
  PeerProcess a(relayUrl(), "lobby");
  ASSERT_NE(a.ready(), "");
  std::string bGuid;
  {
    PeerProcess b(relayUrl(), "lobby");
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
