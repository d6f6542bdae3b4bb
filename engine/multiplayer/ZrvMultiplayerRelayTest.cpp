// The session against stand-ins on 127.0.0.1: the service's token, the
// relay (testing/RelayStandIn.cjs), the game's connect and disconnect
// handlers, chat and score messages, and the game's stop.
#include "engine/multiplayer/RelaySessionFixture.h"
#include "utils/net/MyWebSocketClient.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

// An empty address passed to connect() makes the session fetch a token from the service, while an
// address of its own, as in the tests below, skips that step.
TEST_F(RelaySessionTest, theServicesRelayIsJoinedWithATokenForTheRoom) {
  // The token holds characters with a meaning in a query: unescaped, "+" could read as a space,
  // "&" would end the value and "#" would start a fragment.
  service.reply("POST", "/api/resources.php", StubReply::text(200, R"({"token":"a+b&c#d"})"));
  session.connect("", 0, 8);
  EXPECT_TRUE(session.isLoginShown()) << "connect opens the join window and connects nothing";
  EXPECT_EQ(service.requestCount(), 0u);
  session.submitLogin("Ann", "a b&c", false);
  ASSERT_TRUE(framesUntil([&] { return session.isConnected(); }));
  ASSERT_EQ(service.requestCount(), 1u);
  // The room name gets the prefix "p1_" and is percent-encoded for the form body: "a b&c" becomes
  // "p1_a%20b%26c", so its "&" cannot start another field.
  EXPECT_EQ(service.requests()[0].body, "action=getMultiplayerToken&room=p1_a%20b%26c");
  const auto line = relay.waitForLine("connect ", 5s);
  ASSERT_TRUE(line);
  // "connect " is eight characters long; the rest of the relay's line is the join query as a JSON
  // object, already unescaped.
  const nlohmann::json query = nlohmann::json::parse(line->substr(8));
  EXPECT_EQ(query["token"], "a+b&c#d") << "the token arrives whole";
  EXPECT_EQ(query["room"], "p1_a b&c");
  EXPECT_EQ(query["player"], guid());
  EXPECT_EQ(query["name"], "Ann");
  EXPECT_EQ(query["max"], "8");
}

TEST_F(RelaySessionTest, aGamesOwnRelayIsJoinedWithoutAskingTheService) {
  joinPrivate();
  EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(RelaySessionTest, aTokenReplyAfterCancelOrASecondJoinConnectsNothing) {
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "joined again");
    StubReply late = StubReply::text(200, R"({"token":"t"})");
    // The reply is held back for 300 ms so that cancelling or joining again happens while the
    // token request is still under way.
    late.delay = 300ms;
    service.reply("POST", "/api/resources.php", late);
    session.connect("", 0, 8);
    session.submitLogin("Ann", "lobby", false);
    if (cancel) {
      session.cancelLogin();
    } else {
      // The second join goes to the game's own relay at a closed port.
      session.connect("ws://127.0.0.1:9", 0, 8);
      session.submitLogin("Ann", "lobby", false);
    }
    // Must outlast the 300 ms delay: with a shorter run the token would not have arrived yet and
    // the checks below would pass without testing anything.
    framesFor(800ms);
    EXPECT_FALSE(session.isConnected());
    EXPECT_FALSE(relay.waitForLine("connect ", 1ms)) << "the late token opened a connection";
    session.reset();
  }
}

TEST_F(RelaySessionTest, outsideDevelopmentAReplyWithoutATokenConnectsNothingAndShowsNothing) {
  // Each body comes with status 200, so the body alone decides: no token, a token that is a
  // number, a list, text that is not JSON, an empty body and an empty token.
  for (const char* body : {R"({"error":"no"})", R"({"token":7})", "[]", "not json", "", R"({"token":""})"}) {
    SCOPED_TRACE(body);
    service.reply("POST", "/api/resources.php", StubReply::text(200, body));
    // The count runs on through the rounds, so each one compares with its own starting value to
    // see that its request was really made.
    const std::size_t before = service.requestCount();
    session.connect("", 0, 8);
    session.submitLogin("Ann", "lobby", false);
    ASSERT_TRUE(framesUntil([&] { return service.requestCount() > before; }));
    // The request is counted before its reply is handled; these frames give the session time to
    // act on the reply.
    framesFor(200ms);
    EXPECT_FALSE(session.isConnected());
    EXPECT_FALSE(session.isLoginShown());
    EXPECT_EQ(session.getLoginError(), "");
  }
  // One look after the loop covers every round, since a connection made in any of them would have
  // left its line.
  EXPECT_FALSE(relay.waitForLine("connect ", 1ms));
}

TEST_F(RelaySessionTest, inDevelopmentAReplyWithoutATokenConnectsWithoutOne) {
  ApiConfig::currentEnvironment = ApiConfig::DEV;
  // Unlike the replies above, this one fails by its status as well as by its body; in DEV the
  // session joins all the same.
  service.reply("POST", "/api/resources.php", StubReply::text(500, "down"));
  session.connect("", 0, 8);
  session.submitLogin("Ann", "lobby", false);
  ASSERT_TRUE(framesUntil([&] { return session.isConnected(); }));
  const auto line = relay.waitForLine("connect ", 5s);
  ASSERT_TRUE(line);
  // The member is missing from the query altogether, not sent as an empty string.
  EXPECT_FALSE(nlohmann::json::parse(line->substr(8)).contains("token"));
}

TEST_F(RelaySessionTest, aClosedPortShowsCouldNotConnectAlsoOnTheFirstAttemptAfterAStoppedGame) {
  for (const bool afterStop : {false, true}) {
    SCOPED_TRACE(afterStop ? "after a stopped game" : "first attempt");
    if (afterStop) {
      // A game that never connected stops.
      engine->setGameState(false, false, Stopped);
      frame();
      play();
    }
    session.connect("ws://127.0.0.1:9", 0, 8);
    session.submitLogin("Ann", "lobby", false);
    // Submitting closes the window at once, so seeing it again below means that the failed attempt
    // reopened it.
    EXPECT_FALSE(session.isLoginShown());
    ASSERT_TRUE(framesUntil([&] { return session.isLoginShown(); }));
    EXPECT_EQ(session.getLoginError(), ZrvMultiplayer::kCouldNotConnect);
    session.cancelLogin();
  }
}

TEST_F(RelaySessionTest, aBusyRelaysCloseReopensTheJoinWindowWithItsReason) {
  // Another player fills the room of one.
  MyWebSocketClient other;
  bool otherOpen = false;
  // This client bypasses the session and so writes the prefix itself: "p1_lobby" is the room that
  // the session's "lobby" turns into. With max=1 it takes the only place.
  other.connect(relayUrl() + "/?room=p1_lobby&player=other&max=1", [&] { otherOpen = true; },
                [](const std::string&, bool) {}, [](int, const std::string&) {}, [](const std::string&) {});
  ASSERT_TRUE(framesUntil([&] {
    // The session's frames do not drive this separate client; its callbacks need its own poll().
    other.poll();
    return otherOpen;
  }));
  session.connect(relayUrl(), 0, 1);
  session.submitLogin("Ann", "lobby", false);
  ASSERT_TRUE(framesUntil([&] { return session.isLoginShown(); }));
  EXPECT_EQ(session.getLoginError(), "Room is full");
  EXPECT_FALSE(session.isConnected());

  session.cancelLogin();
  // The other client still sits in the lobby, so the next joins use rooms of their own.
  joinPrivate("hall");
  // Code 1013, "try again later", is sent here without a reason, so the window shows the session's
  // own busy message instead of a text from the relay.
  relay.sendLine("close " + guid() + " 1013");
  ASSERT_TRUE(framesUntil([&] { return session.isLoginShown(); }));
  EXPECT_EQ(session.getLoginError(), ZrvMultiplayer::kBusyMessage);

  session.cancelLogin();
  joinPrivate("yard");
  // 1000 is a normal closure. Its reason "done" must not reach the window: the close code decides
  // whether anything is shown.
  relay.sendLine("close " + guid() + " 1000 done");
  ASSERT_TRUE(framesUntil([&] { return !session.isConnected(); }));
  framesFor(100ms);
  EXPECT_FALSE(session.isLoginShown()) << "another code shows nothing";
  EXPECT_EQ(session.getLoginError(), "");
}

TEST_F(RelaySessionTest, connectHandlersRunOncePerOpeningInOrderPastAFailingOne) {
  // The failing handler stands between two working ones, so the "c" shows that callLuaHandlers
  // goes on after an error. The disconnect handler's "-" separates the openings in the record.
  run(R"(
    calls = ""
    engine.multiplayer:addOnConnectEvent(function() calls = calls .. "a" end)
    engine.multiplayer:addOnConnectEvent(function() error("boom") end)
    engine.multiplayer:addOnConnectEvent(function() calls = calls .. "c" end)
    engine.multiplayer:addOnDisconnectEvent(function() calls = calls .. "-" end))");
  // Logged as the game's other script errors are, once however often the
  // handler fails.
  const auto said = [this] {
    // Matches on the label callLuaHandlers passes with its report and on the handler's own text,
    // so other script errors do not count.
    const std::vector<std::string> lines = ogre.log().lines();
    return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find("Lua Error (multiplayer handler): ") != std::string::npos &&
             line.find("boom") != std::string::npos;
    });
  };
  joinPrivate();
  EXPECT_EQ(eval("calls"), "ac");
  EXPECT_EQ(said(), 1);

  relay.sendLine("drop " + guid());
  ASSERT_TRUE(framesUntil([&] { return !session.isConnected(); }));
  joinPrivate();
  // First opening "ac", the drop "-", second opening "ac". The failing handler ran twice, yet its
  // error is still logged once.
  EXPECT_EQ(eval("calls"), "ac-ac");
  EXPECT_EQ(said(), 1);
}

TEST_F(RelaySessionTest, disconnectHandlersRunOnlyAfterAnOpenedConnectionCloses) {
  run(R"(
    closes = 0
    engine.multiplayer:addOnDisconnectEvent(function() closes = closes + 1 end))");
  session.connect("ws://127.0.0.1:9", 0, 8);
  session.submitLogin("Ann", "lobby", false);
  ASSERT_TRUE(framesUntil([&] { return session.isLoginShown(); }));
  EXPECT_EQ(eval("closes"), "0") << "a failed attempt never opened";

  joinPrivate();
  EXPECT_EQ(eval("closes"), "0");
  run("engine.multiplayer:disconnect()");
  ASSERT_TRUE(framesUntil([&] { return !session.isConnected(); }));
  EXPECT_EQ(eval("closes"), "1");
  EXPECT_FALSE(session.isLoginShown()) << "leaving shows nothing";
  // The command is the first frame the relay passes on from this player, so joining an empty room
  // and leaving it sends nothing else before it.
  EXPECT_EQ(nextPassed(), R"(text {"command":"disconnect","playerGuid":")" + guid() + R"("})");
}

TEST_F(RelaySessionTest, aStopLeavesTheRoomAndForgetsTheGameButNotThePlayer) {
  // Kept for comparison: the stop clears listeners and registered objects, but the player must
  // return under the same guid.
  const std::string before = guid();
  run(R"(
    engine.multiplayer:addOnConnectEvent(function() end)
    cube = ZrvCube.new()
    engine.multiplayer:setObjectGuid(cube, "", "shared-cube", false))");
  int heard = 0;
  session.addChatListener([&](const ZrvMultiplayer::Message&) { ++heard; });
  joinPrivate();

  engine->setGameState(false, false, Stopped);
  frame();
  EXPECT_EQ(nextPassed(), R"(text {"command":"disconnect","playerGuid":")" + before + R"("})");
  // The relay is asked for only 1 ms at a time because the close handshake needs frames to run;
  // one long wait here would hold them up.
  EXPECT_TRUE(framesUntil([&] { return relay.waitForLine("closed " + before + " 1000", 1ms).has_value(); }));
  EXPECT_FALSE(session.isConnected());
  EXPECT_EQ(session.getModelByGuid("shared-cube"), nullptr);
  EXPECT_EQ(guid(), before);

  play();
  joinPrivate();
  // Sent in the second game, on an open connection, so silence can only mean that the listener was
  // dropped with the first game.
  inject(R"({"subject":"_chat","message":"late"})");
  framesFor(200ms);
  EXPECT_EQ(heard, 0) << "the stopped game's listener is gone";
}

TEST_F(RelaySessionTest, messagesGoOutOnlyWhileConnected) {
  session.sendMessage("_chat", "before");
  // Unlike the chat message, which is simply lost, the score is stored even while unconnected;
  // only its sending is skipped. Joining alone does not send it either, as the next frame passed
  // is "hi".
  session.setPlayerScore(3);
  joinPrivate();
  session.sendMessage("_chat", "hi");
  // The members come out in alphabetical order, not in the order sendMessage lists them, because
  // nlohmann::json sorts object keys. The exact comparison relies on that.
  EXPECT_EQ(nextPassed(), R"(text {"fromPlayer":"Ann","fromPlayerGuid":")" + guid() +
                              R"(","fromRegistered":false,"message":"hi","subject":"_chat"})");
  run(R"(engine.multiplayer:setPlayerScore(7))");
  // The score travels as text made with "%f", which writes six decimals: 7 becomes "7.000000".
  EXPECT_EQ(nextPassed(), R"(text {"fromPlayer":"Ann","fromPlayerGuid":")" + guid() +
                              R"(","fromRegistered":false,"message":"7.000000","subject":"_score"})");
  for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()}) {
    // setPlayerScore returns before it stores or sends anything, so the 7 from before stays in
    // place.
    session.setPlayerScore(bad);
  }
  EXPECT_TRUE(session.hasPlayerScore());
  EXPECT_EQ(session.getPlayerScore(), 7.0) << "a score that is not finite is ignored";
  run(R"(engine.multiplayer:sendMessage("_chat", "after"))");
  EXPECT_THAT(nextPassed(), HasSubstr(R"("message":"after")")) << "nothing went out in between";
}

TEST_F(RelaySessionTest, aNameThatIsNotUtf8IsSentWithReplacementCharacters) {
  joinPrivate();
  // The four bytes are "A", "n" and the first two of a three-byte UTF-8 sequence. nlohmann's
  // default dump throws on such text, so sending relies on dumpRelayJson replacing it.
  session.setPlayerName(std::string("An\xE2\x82", 4));
  session.sendMessage("_chat", "x");
  // The cut-off sequence becomes a single U+FFFD, whose UTF-8 bytes are EF BF BD.
  EXPECT_THAT(nextPassed(), HasSubstr("\"fromPlayer\":\"An\xEF\xBF\xBD"));
}

TEST_F(RelaySessionTest, receivedMessagesReachEveryListenerByTheRules) {
  std::vector<ZrvMultiplayer::Message> first;
  std::vector<ZrvMultiplayer::Message> second;
  const int firstId = session.addChatListener([&](const ZrvMultiplayer::Message& m) { first.push_back(m); });
  session.addChatListener([&](const ZrvMultiplayer::Message& m) { second.push_back(m); });
  joinPrivate();
  struct Case {
    const char* rule;
    std::string frame;
    bool delivered;
  };
  // A member of the wrong type drops the whole message, while a missing one does not. Chat from
  // the local guid is delivered, although receiveState ignores states from it. The last three
  // cases already fail in onMessage, before any chat handling.
  const Case cases[] = {
      {"a chat line", R"({"subject":"_chat","message":"hey","fromPlayer":"Bo","fromPlayerGuid":"g2","fromRegistered":true})",
       true},
      {"from the local guid too, a missing fromRegistered being false",
       R"({"subject":"_chat","message":"echo","fromPlayerGuid":")" + guid() + R"("})", true},
      {"a numeric message is dropped", R"({"subject":"_chat","message":5})", false},
      {"a subject of another type is dropped", R"({"subject":1,"message":"x"})", false},
      {"a fromRegistered that is no boolean is dropped", R"({"subject":"_chat","fromRegistered":"yes"})", false},
      {"a relayed departure is dropped", R"({"subject":"_score","message":"_delete","fromPlayerGuid":"g2"})", false},
      {"a score is delivered", R"({"subject":"_score","message":"3.000000","fromPlayerGuid":"g2"})", true},
      {"not an object", R"(["subject"])", false},
      {"not JSON", R"({"subject":)", false},
      {"nested deeper than save data may be", R"({"subject":"_chat","deep":)" + std::string(200, '[') +
                                                  std::string(200, ']') + "}",
       false},
  };
  std::size_t expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    inject(c.frame);
    if (c.delivered) ++expected;
    // For a dropped frame the sizes match already and this returns at once; the 50 ms that follow
    // are what would reveal a wrong delivery.
    framesUntil([&] { return second.size() == expected; }, 300ms);
    framesFor(50ms);
    EXPECT_EQ(first.size(), expected);
    EXPECT_EQ(second.size(), expected);
  }
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].subject, "_chat");
  EXPECT_EQ(first[0].message, "hey");
  EXPECT_EQ(first[0].fromPlayer, "Bo");
  EXPECT_EQ(first[0].fromPlayerGuid, "g2");
  EXPECT_TRUE(first[0].fromRegistered);
  EXPECT_EQ(first[1].fromPlayerGuid, guid());
  EXPECT_FALSE(first[1].fromRegistered);
  EXPECT_EQ(first[2].message, "3.000000");

  session.removeChatListener(firstId);
  // Removing an id a second time is allowed and does nothing.
  session.removeChatListener(firstId);
  session.reset();
  // Two listeners were added above, so the last id given out was firstId + 1. Numbers are not
  // reused, so an id kept from before a reset cannot remove a newer listener.
  EXPECT_GT(session.addChatListener([](const ZrvMultiplayer::Message&) {}), firstId + 1)
      << "ids keep growing after a reset";
}

TEST_F(RelaySessionTest, leavingFromAListenerWithFramesWaitingDeliversEachFrameOnce) {
  std::vector<std::string> heard;
  session.addChatListener([&](const ZrvMultiplayer::Message& m) {
    heard.push_back(m.message);
    // Leaves on the first message only; the other two are then still waiting and arrive while the
    // connection is closing.
    if (heard.size() == 1) session.disconnect();
  });
  joinPrivate();
  // The three frames wait together in the socket while no frame runs.
  for (const char* text : {"one", "two", "three"}) {
    inject(std::string(R"({"subject":"_chat","message":")") + text + "\"}");
  }
  ASSERT_TRUE(framesUntil([&] { return !session.isConnected(); }));
  framesFor(100ms);
  EXPECT_EQ(heard, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(nextPassed(), R"(text {"command":"disconnect","playerGuid":")" + guid() + R"("})");
  // The first command was taken by nextPassed(), so any further line from this player would be a
  // repeat.
  EXPECT_FALSE(relay.waitForLine("pass " + guid(), 200ms)) << "the command went out once";
}

TEST_F(RelaySessionTest, leavingFromAConnectHandlerSendsTheCommandOnceAndCloses) {
  run(R"(
    closes = 0
    engine.multiplayer:addOnConnectEvent(function() engine.multiplayer:disconnect() end)
    engine.multiplayer:addOnDisconnectEvent(function() closes = closes + 1 end))");
  session.connect(relayUrl(), 0, 8);
  session.submitLogin("Ann", "lobby", false);
  // Waits for the relay's line and not for isConnected(), since the handler leaves during the
  // opening and the connected state may be over before a check sees it.
  ASSERT_TRUE(framesUntil([&] { return relay.waitForLine("connect ", 1ms).has_value(); }));
  EXPECT_EQ(nextPassed(), R"(text {"command":"disconnect","playerGuid":")" + guid() + R"("})");
  ASSERT_TRUE(framesUntil([&] { return relay.waitForLine("closed " + guid() + " 1000", 1ms).has_value(); }));
  framesFor(100ms);
  EXPECT_FALSE(session.isConnected());
  // The connection did open, so its close still runs the disconnect handler, and just once.
  EXPECT_EQ(eval("closes"), "1");
  EXPECT_FALSE(session.isLoginShown());
}

TEST_F(RelaySessionTest, listenersAddedOrRemovedByAListenerTakeEffectWithTheNextMessage) {
  std::vector<std::string> calls;
  int third = 0;
  int second = 0;
  session.addChatListener([&](const ZrvMultiplayer::Message&) {
    calls.push_back("first");
    // The lambda holds second by reference, because that id is assigned only after this listener
    // has been added.
    session.removeChatListener(second);
    if (third == 0) third = session.addChatListener([&](const ZrvMultiplayer::Message&) { calls.push_back("third"); });
  });
  second = session.addChatListener([&](const ZrvMultiplayer::Message&) { calls.push_back("second"); });
  joinPrivate();
  inject(R"({"subject":"_chat"})");
  ASSERT_TRUE(framesUntil([&] { return !calls.empty(); }));
  inject(R"({"subject":"_chat"})");
  ASSERT_TRUE(framesUntil([&] { return calls.size() >= 3; }));
  framesFor(50ms);
  // On the first message the ids are first and second: second is removed before its turn and
  // skipped, and third is not in the list yet. On the second message they are first and third.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "third"}));
}

TEST_F(RelaySessionTest, aStoppingGameDispatchesNoFrameThatCameMeanwhile) {
  // spawnInstance looks up this global by name, so the counter shows whether a received instance
  // got as far as the game's script.
  run(R"(
    spawned = 0
    function zrvSpawnInstance() spawned = spawned + 1 end)");
  joinPrivate();
  // A copy announced just before the game ends: the teardown's disconnect
  // goes out without handing it to the ending game's Lua.
  inject(R"({"playerGuid":"p2","time":1,"objList":[{"guid":"copy-1","multiPlayerInstance":1,)"
         R"("originalGuid":"orig","playerGuid":"p2"}]})");
  // No frame runs between the injected state and the stop, so the state has not been handled when
  // the teardown starts. Its unknown guid and non-zero multiPlayerInstance would otherwise lead
  // through receiveElement to a spawn.
  engine->setGameState(false, false, Stopped);
  frame();
  EXPECT_EQ(nextPassed(), R"(text {"command":"disconnect","playerGuid":")" + guid() + R"("})");
  // onMessage returns first thing once gameEnded is set, so the waiting state is dropped before it
  // is even parsed.
  EXPECT_EQ(eval("spawned"), "0");
}
