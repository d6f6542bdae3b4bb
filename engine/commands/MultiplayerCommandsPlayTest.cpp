// Played games' multiplayer commands on the headless engine, joining the
// relay stand-in (testing/RelayStandIn.cjs) on 127.0.0.1.
#include "engine/core/DocumentPlayFixture.h"
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "testing/FramesUntil.h"
#include "testing/NodeScript.h"

#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;

namespace {

// Each test gets its own relay process, as the fixture is built anew, but shares the one session.
// The usual order is playConnected, then join, then dropped or a message read; each step relies on
// the state the one before it waited for.
class MultiplayerCommandsPlayTest : public DocumentPlayTest {
 protected:
  void SetUp() override {
    DocumentPlayTest::SetUp();
    // A fatal failure in the set-up keeps the test body from running, so no test waits for a relay
    // that did not start.
    ASSERT_EQ(relay.error(), "") << "the relay stand-in is unavailable";
    session.reset();
    session.setPlayerName("Ann");
  }
  void TearDown() override {
    session.reset();
    session.setProjectGuid("");
    // The name set in the set-up is put back, since the session lives on after this test.
    session.setPlayerName("Player");
    DocumentPlayTest::TearDown();
  }

  std::string relayUrl() const { return "ws://127.0.0.1:" + std::to_string(relay.port()); }
  // A game that joins the stand-in with `body` beside its Connect.
  void playConnected(const std::string& body) {
    playDocument(R"(<Connect url=")" + relayUrl() + R"(" maxConnections="4"/>)" + body);
    EXPECT_THAT(luaErrors(), ::testing::IsEmpty()) << printed;
    // A failed assertion only leaves this helper; the calling test carries on with its next line.
    ASSERT_TRUE(session.isLoginShown());
  }
  // Join in the window the game's Connect opened, until the relay has the
  // player.
  void join() {
    session.submitLogin("Ann", "lobby", false);
    ASSERT_TRUE(framesUntil([&] { return session.isConnected(); })) << session.getLoginError();
    // The session's own view is not enough: a later drop command names the player to the relay, so
    // the relay must have reported the connection first.
    ASSERT_TRUE(relay.waitForLine("connect ", 5s));
  }
  // The relay drops the player without a close frame.
  void dropped() {
    relay.sendLine("drop " + session.getLocalPlayerGuid());
    // The session learns of the lost connection while frames run, so the helper returns only once
    // it has noticed.
    ASSERT_TRUE(framesUntil([&] { return !session.isConnected(); }));
  }
  // Frames of the game until `done`; false after the limit.
  bool framesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    // The qualified name is needed because this member hides the free function of the same name;
    // without it the call would come back here.
    return Testing::framesUntil([this] { frame(); }, done, limit);
  }
  // The next chat or score message the relay passed from the local player.
  std::string nextMessage() {
    // The prefix takes in the first key of the message, so passed texts that begin otherwise do
    // not match.
    const std::string prefix = "pass " + session.getLocalPlayerGuid() + " text {\"fromPlayer\"";
    std::optional<std::string> line;
    // Each try waits only 1 ms for a line, so frames keep running and the game can still send.
    // After 5 s without a match the result is an empty string.
    framesUntil([&] { return (line = relay.waitForLine(prefix, 1ms)).has_value(); }, 5s);
    // The line is cut 13 characters before the end of the prefix, the length of the opening brace
    // and the quoted first key, so the returned text is the whole JSON message again.
    return line ? line->substr(prefix.size() - std::string("{\"fromPlayer\"").size()) : "";
  }

  NodeScript relay{ZRV_RELAY_STAND_IN};
  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
};

// At each opening the first block makes the trail t into 2t + 1 and the
// second into 2t + 2: from 0, openings in order give 4, then 20 (the other
// order 5). Each close of an opened connection counts.
constexpr const char* kEvents = R"(<Set var="trail" value="0"/><Set var="closes" value="0"/>
    <OnConnect><Increment var="trail" value="trail"/><Increment var="trail" value="1"/></OnConnect>
    <OnDisconnect><Increment var="closes"/></OnDisconnect>
    <OnConnect><Increment var="trail" value="trail"/><Increment var="trail" value="2"/></OnConnect>)";

}  // namespace

TEST_F(MultiplayerCommandsPlayTest, aConnectOpensTheJoinWindowForTheRelayItNames) {
  const struct {
    const char* attributes;
    const char* relayUrl;
    int players;
  } cases[] = {
      {R"(url="127.0.0.1")", "ws://127.0.0.1:49200", 16},
      {R"(url=" wss://relay.example/room " ip="10.0.0.1" maxConnections="4")", "wss://relay.example:49200/room", 4},
      {R"(url="" ip="10.0.0.1:7000")", "ws://10.0.0.1:7000", 16},
  };
  for (const auto& row : cases) {
    playDocument("<Connect " + std::string(row.attributes) + "/>");
    EXPECT_THAT(luaErrors(), ::testing::IsEmpty()) << printed;
    EXPECT_TRUE(session.isLoginShown()) << row.attributes;
    EXPECT_FALSE(session.isConnected()) << "the window connects, not the command";
    EXPECT_EQ(session.getPrivateServerUrl(), row.relayUrl) << row.attributes;
    EXPECT_EQ(session.getMaxPlayers(), row.players) << row.attributes;
    // Each row plays a game of its own, so the join window seen in the next row is not left over
    // from this one.
    stopGame();
  }
}

TEST_F(MultiplayerCommandsPlayTest, connectBlocksRunOncePerOpeningInOrderAndDisconnectBlocksOncePerClose) {
  playConnected(kEvents);
  EXPECT_EQ(eval("trail"), "0") << "nothing runs before the connection opens";
  join();
  EXPECT_EQ(eval("trail"), "4");
  EXPECT_EQ(eval("closes"), "0");

  dropped();
  // A connection lost without a close frame counts as a close too, and the trail stays as it was
  // because only openings write it.
  EXPECT_EQ(eval("closes"), "1");
  EXPECT_EQ(eval("trail"), "4");
  join();
  // The second opening continues from 4: the first block makes it 9 and the second 20. A block run
  // twice, or the two swapped, would give another number.
  EXPECT_EQ(eval("trail"), "20");

  run("engine.multiplayer:disconnect()");
  ASSERT_TRUE(framesUntil([&] { return !session.isConnected(); }));
  // Leaving at the game's own request runs the same blocks as a drop, so the count goes from 1 to
  // 2.
  EXPECT_EQ(eval("closes"), "2");
  EXPECT_EQ(luaErrors(), std::vector<std::string>{});
}

TEST_F(MultiplayerCommandsPlayTest, aRefusedAttemptRunsNoBlock) {
  // The address is well formed but the attempt fails. The join window is shown with its error
  // text, and closes stays 0 because a close counts only after an opening.
  playDocument(std::string(R"(<Connect url="ws://127.0.0.1:9"/>)") + kEvents);
  EXPECT_THAT(luaErrors(), ::testing::IsEmpty()) << printed;
  session.submitLogin("Ann", "lobby", false);
  ASSERT_TRUE(framesUntil([&] { return session.isLoginShown(); }));
  EXPECT_EQ(session.getLoginError(), ZrvMultiplayer::kCouldNotConnect);
  EXPECT_EQ(eval("trail"), "0");
  EXPECT_EQ(eval("closes"), "0");
}

TEST_F(MultiplayerCommandsPlayTest, afterStopAndPlayOnlyTheNewRunsBlocksRun) {
  playConnected(kEvents);
  join();
  stopGame();
  EXPECT_FALSE(session.isConnected()) << "the stop leaves the room";
  // The second run counts its openings elsewhere: the first run's blocks
  // would still write the trail.
  playConnected(R"(<Set var="trail" value="0"/><OnConnect><Increment var="opened"/></OnConnect>)");
  join();
  // The variable is not set beforehand: Increment takes a missing value as 0, so the first opening
  // gives 1.
  EXPECT_EQ(eval("opened"), "1");
  EXPECT_EQ(eval("trail"), "0");
  dropped();
  join();
  EXPECT_EQ(eval("opened"), "2");
  // The first run's blocks would have turned the trail into 4 and then 20, so 0 after two openings
  // shows that they are gone.
  EXPECT_EQ(eval("trail"), "0");
}

TEST_F(MultiplayerCommandsPlayTest, aScoreSetWhileConnectedReachesTheRoomAndOneSetBeforeIsForgotten) {
  // The 3 is set while the document is built, before anyone has joined. The message expected in
  // the room is the 10 from the connect block, sent as text with six decimals.
  playConnected(R"(<SetPlayerScore score="3"/><OnConnect><SetPlayerScore score="10"/></OnConnect>)");
  join();
  EXPECT_EQ(nextMessage(), R"({"fromPlayer":"Ann","fromPlayerGuid":")" + session.getLocalPlayerGuid() +
                               R"(","fromRegistered":false,"message":"10.000000","subject":"_score"})");
  EXPECT_EQ(session.getPlayerScore(), 10.0);
}

TEST_F(MultiplayerCommandsPlayTest, aScoreFromAVariableIsItsValue) {
  // The expression is worked out when the block runs: 4 * 2.5 arrives as 10.000000, not as the
  // text of the formula.
  playConnected(R"(<Var var="points" value="4"/><OnConnect><SetPlayerScore score="points * 2.5"/></OnConnect>)");
  join();
  EXPECT_THAT(nextMessage(), ::testing::HasSubstr(R"("message":"10.000000","subject":"_score")"));
}

TEST_F(MultiplayerCommandsPlayTest, ifMyPlayerRunsOnlyInTheLocalPlayersObjects) {
  // Only the cube marked with multiPlayerInstance counts as the local player's. The unmarked cube,
  // the label and the block outside any object leave their variables unwritten, so those read nil
  // and not 0, and the last line shows that the script went on past all of them.
  playDocument(R"(<Cube name="Mine" multiPlayerInstance="1"><IfMyPlayer><Increment var="mine"/></IfMyPlayer></Cube>
    <Cube name="Shared"><IfMyPlayer><Increment var="shared"/></IfMyPlayer></Cube>
    <Label name="Title" text="x"><IfMyPlayer><Increment var="label"/></IfMyPlayer></Label>
    <IfMyPlayer><Increment var="outside"/></IfMyPlayer>
    <Increment var="reached"/>)");
  EXPECT_THAT(luaErrors(), ::testing::IsEmpty()) << printed;
  EXPECT_EQ(eval("mine"), "1");
  EXPECT_EQ(eval("shared"), "nil");
  EXPECT_EQ(eval("label"), "nil");
  EXPECT_EQ(eval("outside"), "nil");
  EXPECT_EQ(eval("reached"), "1");
}
