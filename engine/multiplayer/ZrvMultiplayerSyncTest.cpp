// Keeping objects in step through the relay stand-in: states and heartbeats
// sent, received states applied with claims, copies of instances, players
// who fall silent, hostile frames and floods, and the smoothing of what is
// drawn.
#include "engine/multiplayer/RelaySessionFixture.h"
#include "engine/multiplayer/ZrvMultiplayerCodec.h"
#include "engine/multiplayer/ZrvMultiplayerIdentityCache.h"
#include "engine/scene/TestSceneObject.h"
#include "utils/net/MyWebSocketClient.h"

#include <OgreSceneNode.h>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using json = nlohmann::json;

namespace {

// Another player of the room, as a bare socket: what it receives is decoded
// as a peer would.
struct RelayPeer {
  MyWebSocketClient socket;
  bool open = false;
  std::vector<std::pair<std::string, bool>> frames;
  // Kept across calls of takeStates: a binary packet announces an identity once, and later packets
  // name the object by its slot alone.
  ZrvMultiplayerIdentityCache identities;

  void join(const std::string& url, const std::string& player) {
    // The callbacks capture this, so a RelayPeer must stay where it is while its socket is in use.
    socket.connect(
        url + "/?room=p1_lobby&player=" + player, [this] { open = true; },
        [this](const std::string& data, bool binary) { frames.emplace_back(data, binary); },
        [](int, const std::string&) {}, [](const std::string&) {});
  }
  // The states received so far, decoded in order; frames are consumed.
  std::vector<json> takeStates() {
    std::vector<json> states;
    for (const auto& [data, binary] : frames) {
      // Order matters: a record without identity can be decoded only after the packet that
      // announced its slot. Heartbeats have no objList and are dropped here.
      json state = binary ? ZrvMultiplayerCodec::decodeState(data, identities) : json::parse(data);
      if (state.contains("objList")) states.push_back(std::move(state));
    }
    frames.clear();
    return states;
  }
};

class SyncTest : public RelaySessionTest {
 protected:
  void SetUp() override {
    RelaySessionTest::SetUp();
    // The session reads the fixture's now, which stands still until a test changes it. Rendered
    // frames therefore advance timers but neither silence nor snapshot age.
    ZrvMultiplayer::setClock([this] { return now; });
    // The copies a remote player's instances get, as the generated script
    // makes them: not sent, received.
    run(R"(
      copies = {}
      function zrvSpawnInstance(original, guid, player)
        local copy = ZrvCube.new()
        engine.multiplayer:setObjectGuid(copy, guid, original, true)
        engine.multiplayer:setObjectPlayerGuid(copy, player)
        copy.multiPlayerSend = 0
        copy.multiPlayerReceive = 1
        copies[guid] = copy
      end)");
  }

  void TearDown() override {
    // The limits belong to the session and outlast a connection, so the defaults are put back for
    // whatever uses the session next.
    session.setPeerLimits({});
    RelaySessionTest::TearDown();
  }

  // A shared cube under `guid`, sent and received.
  ZrvBase3D* sharedCube(const std::string& guid) {
    // The guid is pasted into Lua source inside single quotes, so it must not contain a quote. The
    // shared table keeps the cube referenced after the script ends; the guid goes in as the
    // original's, with the instance flag false.
    run("shared = shared or {}; shared['" + guid + "'] = ZrvCube.new(); engine.multiplayer:setObjectGuid(shared['" +
        guid + "'], '', '" + guid + "', false); shared['" + guid + "'].multiPlayerSend = 1; shared['" + guid +
        "'].multiPlayerReceive = 1");
    return session.getModelByGuid(guid);
  }
  // Frames of the game, with the peer's socket polled, until `done`.
  bool peerFramesUntil(RelayPeer& peer, const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    return framesUntil(
        [&] {
          // Polled before the condition is asked, so that done() sees what has just arrived.
          peer.socket.poll();
          return done();
        },
        limit);
  }
  // The peer is in the room first, so it hears the first state.
  void joinWithPeer(RelayPeer& peer) {
    peer.join(relayUrl(), "peer-watch");
    // A fatal assertion in a helper leaves only the helper: on failure joinPrivate is skipped, but
    // the calling test goes on.
    ASSERT_TRUE(peerFramesUntil(peer, [&] { return peer.open; }));
    joinPrivate();
  }
  // Counts what the relay passed from the local player during `count`
  // frames of 1/60 s.
  std::pair<int, int> passedDuring(int count) {
    // Returned as {text, binary}. Lines still unread from earlier are counted as well, so a test
    // that wants only new traffic calls drainPassed first.
    int text = 0;
    int binary = 0;
    const auto tally = [&](std::chrono::milliseconds wait) {
      while (const auto line = relay.waitForLine("pass " + guid() + " ", wait)) {
        (line->find(" binary ") != std::string::npos ? binary : text)++;
      }
    };
    for (int index = 0; index < count; ++index) {
      frame();
      tally(1ms);
    }
    // A last, longer wait picks up lines the relay writes after the final frame.
    tally(300ms);
    return {text, binary};
  }
  // Runs frames, then reads what the relay passed until it falls quiet:
  // under load its lines come late.
  void drainPassed() {
    framesFor(100ms);
    // No frame runs inside this loop, so the game adds nothing new and 500 ms without a line ends
    // it.
    while (relay.waitForLine("pass " + guid() + " ", 500ms)) {
    }
  }
  std::size_t logLinesAbout(const std::string& fragment) {
    std::size_t count = 0;
    // Counts lines, not occurrences, so a message logged twice gives 2; the once-per-sender checks
    // rely on that.
    for (const std::string& line : ogre.log().lines()) count += line.find(fragment) != std::string::npos ? 1 : 0;
    return count;
  }
  static std::string heartbeat(const std::string& player, std::int64_t time) {
    return json{{"time", time}, {"playerGuid", player}, {"playerName", "P"}}.dump();
  }

  // Well above the small times the tests put into messages, and far from 0, which SenderClock
  // reads as "no sample yet".
  std::int64_t now = 1'000'000;
};

TEST_F(SyncTest, aPlayerSilentFor9999MsStaysAndAt10000MsGoesWithItsCopiesAndADeparture) {
  std::vector<ZrvMultiplayer::Message> heard;
  session.addChatListener([&](const ZrvMultiplayer::Message& m) { heard.push_back(m); });
  joinPrivate();
  // The element names an unknown guid with multiPlayerInstance 1, which makes the session ask
  // zrvSpawnInstance for a copy. Its time of 500 lies far behind now.
  inject(R"({"time":500,"playerGuid":"peer-a","objList":[{"guid":"copy-1","originalGuid":"tmpl",)"
         R"("playerGuid":"peer-a","multiPlayerInstance":1,"x":5}]})",
         "peer-a");
  ASSERT_TRUE(framesUntil([&] { return session.copiesOf("peer-a") == 1; }));
  ZrvBase3D* copy = session.getModelByGuid("copy-1");
  ASSERT_NE(copy, nullptr);
  EXPECT_FLOAT_EQ(copy->getNumericProp("x"), 5.0f) << "a new copy takes the element at once";
  EXPECT_EQ(copy->getPlayerGuid(), "peer-a");

  // The clock moves to either side of the limit: 9999 ms of silence keeps the player, and one
  // millisecond more ends it. Each step needs a frame, in which the session looks for silent
  // players.
  now += 9999;
  frame();
  EXPECT_TRUE(session.isKnownPlayer("peer-a"));
  EXPECT_TRUE(heard.empty());
  now += 1;
  frame();
  EXPECT_FALSE(session.isKnownPlayer("peer-a"));
  EXPECT_EQ(session.copiesOf("peer-a"), 0u);
  EXPECT_EQ(session.getModelByGuid("copy-1"), nullptr);
  // The pointer is read after the session has dropped the copy; the script's copies table still
  // refers to the cube.
  EXPECT_TRUE(copy->isRemoved());
  ASSERT_EQ(heard.size(), 1u);
  // Chat listeners hear of a departure as a _score message whose text is _delete, sent in the name
  // of the player who left.
  EXPECT_EQ(heard[0].subject, "_score");
  EXPECT_EQ(heard[0].message, "_delete");
  EXPECT_EQ(heard[0].fromPlayerGuid, "peer-a");
}

TEST_F(SyncTest, aFrameOf012SecondsSendsOneStateAndLeavesTheTimerAtZero) {
  sharedCube("cube-1");
  joinPrivate();
  Ogre::FrameEvent event{};
  event.timeSinceLastFrame = 0.12f;
  // Called directly to give the engine one long frame in place of the fixture's usual 1/60 s.
  engine->frameRenderingQueued(event);
  // Exactly zero: the time by which the long frame overshot the sending interval is not carried
  // into the next one.
  EXPECT_EQ(session.getStateTimer(), 0.0f);
  // Two short frames are enough to show a catch-up send if the long frame had left one due.
  const auto [text, binary] = passedDuring(2);
  EXPECT_EQ(binary, 1) << "the first state, and nothing changed after it";
  EXPECT_EQ(text, 0);
}

TEST_F(SyncTest, aNewcomersFirstHeartbeatForcesAFullResendAndOneScoreItsSecondNeither) {
  sharedCube("cube-1");
  joinPrivate();
  session.setPlayerScore(12.5);
  // The first state and the score just set must be out of the way, or they would be taken for the
  // answer to the newcomer.
  drainPassed();
  inject(heartbeat("peer-n", 100), "peer-n");
  std::optional<std::string> score;
  int states = 0;
  for (int index = 0; index < 20; ++index) frame();
  // Reading starts after all 20 frames, so both the score and the resend are expected among the
  // waiting lines, whatever their order.
  while (const auto passed = relay.waitForLine("pass " + guid() + " ", 300ms)) {
    if (passed->find("\"_score\"") != std::string::npos) score = passed;
    if (passed->find(" binary ") != std::string::npos) ++states;
  }
  ASSERT_TRUE(score.has_value());
  // The score travels as text with six decimals, so 12.5 becomes 12.500000.
  EXPECT_THAT(*score, ::testing::HasSubstr(R"("message":"12.500000")"));
  EXPECT_EQ(states, 1) << "one full resend";

  inject(heartbeat("peer-n", 200), "peer-n");
  const auto [text, binary] = passedDuring(20);
  EXPECT_EQ(binary, 0);
  // Twenty frames are a third of a second, and heartbeats go about once a second, so one may or
  // may not fall into this stretch.
  EXPECT_LE(text, 1) << "at most a heartbeat";
}

TEST_F(SyncTest, theAgeIsHowMuchLaterThanTheBestCaseAStateArrived) {
  struct Case {
    const char* rule;
    std::vector<std::int64_t> earlierDeltas;
    json time;  // null: now minus the delta below
    std::int64_t delta;
    double age;
  };
  // Traced through computeSnapshotAge: 500 against a minimum of 100 is 400 ms late and is cut to
  // 250; 50 becomes the new minimum itself, so nothing is left. INT64_MIN alone is its own best
  // case and gives 0, but after a sample of 100 its saturated delta hits the cap. INT64_MAX gives
  // a hugely negative delta, again a new minimum. 1e300 and the unsigned maximum are no int64 and
  // count as no time.
  const Case cases[] = {
      {"120, 80, then 100 ms", {120, 80}, nullptr, 100, 0.02},
      {"400 ms over the minimum is clamped", {100}, nullptr, 500, 0.25},
      {"earlier than the best case is 0", {100}, nullptr, 50, 0.0},
      {"a time of INT64_MIN", {}, std::numeric_limits<std::int64_t>::min(), 0, 0.0},
      {"a time of 1e300", {100}, 1e300, 0, 0.0},
      {"a time of INT64_MIN after samples", {100}, std::numeric_limits<std::int64_t>::min(), 0, 0.25},
      {"a time of INT64_MAX after samples", {100}, std::numeric_limits<std::int64_t>::max(), 0, 0.0},
      {"an unsigned time past INT64_MAX", {100}, std::numeric_limits<std::uint64_t>::max(), 0, 0.0},
      {"no time", {100}, json(), 0, 0.0},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // Clocks are kept per sender, so a name of its own stops one case's samples from lowering the
    // minimum of the next.
    const std::string sender = "clock-" + std::to_string(index++);
    for (const std::int64_t delta : c.earlierDeltas) {
      // As now stands still, all samples of a case fall into one bucket, which keeps the smallest.
      session.computeSnapshotAge(sender, json{{"time", now - delta}});
    }
    json state = json::object();
    // Told apart by its rule text, because json() is null just like the nullptr of the other cases
    // and would be read as "now minus delta". Renaming the rule changes what is tested.
    if (std::string(c.rule) == "no time") {
    } else if (c.time.is_null()) {
      state["time"] = now - c.delta;
    } else {
      state["time"] = c.time;
    }
    EXPECT_NEAR(session.computeSnapshotAge(sender, state), c.age, 1e-9);
  }
}

TEST_F(SyncTest, aClaimMovesOnlyToASmallerGuidAndAnUnclaimingElementIsIgnoredWhileTheLocalPlayerHoldsIt) {
  ZrvBase3D* cube = sharedCube("shared-1");
  ASSERT_NE(cube, nullptr);
  // Every guid the session makes is 36 hex digits: "0" sorts before it, "g"
  // after it.
  struct Case {
    const char* rule;
    std::string sender;
    std::string claim;
    bool applied;
  };
  const Case cases[] = {
      {"a larger guid claiming is ignored", "g-peer", "g-peer", false},
      {"a larger guid claiming nothing is ignored", "g-peer", "", false},
      {"a smaller guid claiming nothing is ignored", "0-peer", "", false},
      {"a smaller guid claiming wins", "0-peer", "0-peer", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // Both are set again for each case, so that the local player holds the claim and x differs
    // from the 9 that is sent.
    cube->setNumericProp("x", 1);
    cube->setEffectedByPlayerGuid(guid());
    // Handed straight to the session, so the result can be read at once without frames or the
    // relay. The extra pair of braces makes objList an array holding one object.
    session.onMessage(json{{"playerGuid", c.sender},
                           {"objList", {{{"guid", "shared-1"}, {"x", 9}, {"effectedByPlayerGuid", c.claim}}}}}
                          .dump(),
                      false);
    EXPECT_FLOAT_EQ(cube->getNumericProp("x"), c.applied ? 9.0f : 1.0f);
    // A winning element brings its claim along: the sender then holds the object. A refused one
    // leaves the holder as it was.
    EXPECT_EQ(cube->getEffectedByPlayerGuid(), c.applied ? c.claim : guid());
  }

  cube->setEffectedByPlayerGuid("");
  cube->setMultiPlayerReceive(0);
  session.onMessage(json{{"playerGuid", "0-peer"}, {"objList", {{{"guid", "shared-1"}, {"x", 4}}}}}.dump(), false);
  // The last case above left x at 9; the 4 sent here must not arrive, although nobody claims the
  // cube any more.
  EXPECT_FLOAT_EQ(cube->getNumericProp("x"), 9.0f) << "a receive flag off changes nothing";
}

TEST_F(SyncTest, theFirstStateIsFullWithIdentitiesAnIdleWorldThenSendsOnlyHeartbeats) {
  sharedCube("cube-1");
  // buildStateObjList skips this cube: it is no instance, and its claim names neither nobody nor
  // the local player.
  sharedCube("cube-2")->setEffectedByPlayerGuid("another-player");
  RelayPeer peer;
  joinWithPeer(peer);
  std::vector<json> states;
  ASSERT_TRUE(peerFramesUntil(peer, [&] {
    // takeStates consumes the frames, so the states are collected outside the condition, which may
    // run many times.
    for (json& state : peer.takeStates()) states.push_back(std::move(state));
    return !states.empty();
  }));
  ASSERT_EQ(states[0]["objList"].size(), 1u) << "an object another player claimed is not sent";
  const json& cube = states[0]["objList"][0];
  EXPECT_EQ(cube["guid"], "cube-1");
  // For an object that is no instance, its own guid and the original's are the same.
  EXPECT_EQ(cube["originalGuid"], "cube-1");
  EXPECT_EQ(cube["playerGuid"], "");
  for (const char* member : {"x", "y", "z", "orientationW"}) EXPECT_TRUE(cube.contains(member)) << member;

  drainPassed();
  // 180 frames are three seconds. The bounds of 2 and 4 allow for a heartbeat falling just outside
  // or inside the stretch, while an unchanged world yields empty deltas and no binary packet.
  const auto [text, binary] = passedDuring(180);
  EXPECT_EQ(binary, 0);
  EXPECT_GE(text, 2);
  EXPECT_LE(text, 4) << "one heartbeat a second";
}

TEST_F(SyncTest, aGuidRegisteredAgainKeepsItsSlotAndSendsNoIdentity) {
  ZrvBase3D* cube = sharedCube("cube-1");
  RelayPeer peer;
  joinWithPeer(peer);
  // Waiting for the first state also fills peer.identities with the cube's slot, which the last
  // checks depend on.
  ASSERT_TRUE(peerFramesUntil(peer, [&] { return !peer.takeStates().empty(); }));
  // Unregistering forgets the values last sent but neither the slot nor the mark that the identity
  // went out. The next state is therefore a full delta without identity.
  session.unregisterObject("cube-1");
  session.registerObject("cube-1", cube);
  std::vector<std::pair<std::string, bool>> frames;
  ASSERT_TRUE(peerFramesUntil(peer, [&] {
    for (auto& f : peer.frames) {
      // Text frames are heartbeats here and say nothing about slots.
      if (f.second) frames.push_back(f);
    }
    peer.frames.clear();
    return !frames.empty();
  }));
  // Decoding the same packet with two caches separates the claims: an empty cache shows that no
  // identity was in it, the peer's own that the slot still means cube-1.
  ZrvMultiplayerIdentityCache fresh;
  const json alone = ZrvMultiplayerCodec::decodeState(frames[0].first, fresh);
  ASSERT_TRUE(alone.is_object());
  EXPECT_TRUE(alone["objList"].empty()) << "no identity: a fresh cache cannot place the record";
  const json known = ZrvMultiplayerCodec::decodeState(frames[0].first, peer.identities);
  ASSERT_EQ(known["objList"].size(), 1u);
  EXPECT_EQ(known["objList"][0]["guid"], "cube-1") << "the same slot";
  EXPECT_TRUE(known["objList"][0].contains("x")) << "a full delta: what was sent is forgotten";
}

// An object with one property the binary packet has no place for.
class OddObject : public TestSceneObject {
 public:
  using TestSceneObject::TestSceneObject;
  // The extra name makes buildDelta include oddProp. encodeState then returns an empty packet, and
  // sendBinaryChunk falls back to JSON.
  std::vector<std::string> getMultiplayerProps() override {
    std::vector<std::string> props = ZrvBase3D::getMultiplayerProps();
    props.push_back("oddProp");
    return props;
  }
  double getNumericProp(const std::string& name) override {
    return name == "oddProp" ? odd : ZrvBase3D::getNumericProp(name);
  }
  // The value never changes, so it is part of the first delta only; later deltas fit the binary
  // packet again.
  double odd = 1;
};

TEST_F(SyncTest, aPropertyThePacketCannotCarryGoesAsJsonAndItsIdentityGoesAgainInTheNextBinaryPacket) {
  auto odd = std::make_shared<OddObject>("odd");
  odd->init();
  odd->addToScene(nullptr);
  odd->setGuid("odd-1");
  odd->setMultiPlayerSend(1);
  // The session gets a raw pointer while this test owns the object, so it is unregistered again
  // before the shared pointer goes.
  session.registerObject("odd-1", odd.get());
  RelayPeer peer;
  joinWithPeer(peer);
  ASSERT_TRUE(peerFramesUntil(peer, [&] {
    return !peer.frames.empty() && peer.frames.back().first.find("objList") != std::string::npos;
  }));
  ASSERT_FALSE(peer.frames.back().second) << "JSON";
  EXPECT_EQ(json::parse(peer.frames.back().first)["objList"][0]["oddProp"], 1.0);
  peer.frames.clear();

  // Only x differs now, so the delta can go as binary. The failed attempt took back its mark in
  // identitySent, which is why the identity is due again.
  odd->setNumericProp("x", 40);
  ASSERT_TRUE(peerFramesUntil(peer, [&] {
    return std::ranges::any_of(peer.frames, [](const auto& f) { return f.second; });
  }));
  const auto binary = std::ranges::find_if(peer.frames, [](const auto& f) { return f.second; });
  // An empty cache can place the record only if the packet carries the identity itself.
  ZrvMultiplayerIdentityCache fresh;
  const json state = ZrvMultiplayerCodec::decodeState(binary->first, fresh);
  ASSERT_EQ(state["objList"].size(), 1u) << "the identity went with it";
  EXPECT_EQ(state["objList"][0]["guid"], "odd-1");
  session.unregisterObject("odd-1");
}

TEST_F(SyncTest, hostileFramesChangeNothingLogOneLinePerSenderAndKeepTheConnection) {
  ZrvBase3D* cube = sharedCube("cube-1");
  cube->setNumericProp("x", 3);
  joinPrivate();
  // Cleared after joining, so that the counts below see only what the injected frames cause.
  ogre.log().clear();

  const json props = {{"guid", "cube-1"}, {"originalGuid", "cube-1"}, {"playerGuid", "h"}, {"playerName", "H"},
                      {"multiPlayerInstance", 0}, {"effectedByPlayerGuid", ""}, {"x", 1.5}};
  const ZrvMultiplayerCodec::ObjectRecord record{1, true, props};
  const std::string valid = ZrvMultiplayerCodec::encodeState("hostile-nan", 1, {&record, 1});
  std::string nan = valid;
  const float one = 1.5f;
  const float quiet = std::numeric_limits<float>::quiet_NaN();
  // A NaN is planted by finding the four bytes of 1.5f in a valid packet and overwriting them.
  // This needs 1.5 to appear nowhere earlier in the packet and to be stored as the float's raw
  // bytes; the assertion notices if it is not found.
  const std::size_t at = nan.find(std::string(reinterpret_cast<const char*>(&one), 4));
  ASSERT_NE(at, std::string::npos);
  std::memcpy(nan.data() + at, &quiet, 4);

  const json unknownProps = {{"x", 7.0}};
  // Slot 9 comes without an identity and was never announced, so a receiver cannot tell which
  // object is meant.
  const ZrvMultiplayerCodec::ObjectRecord unknownRecord{9, false, unknownProps};
  const std::string unknownSlot = ZrvMultiplayerCodec::encodeState("hostile-slot", 1, {&unknownRecord, 1});

  // Identities past the 16 MiB budget in one packet under the 16 MiB frame limit.
  std::vector<json> huge;
  huge.reserve(14500);
  for (int index = 0; index < 14500; ++index) {
    const std::string tag = std::to_string(index);
    // Padded to 250 characters while staying unique: index 37 gives "37" and 248 times g. Four
    // such strings make 1000 bytes a record, 14.5 million for all 14500, below the frame limit of
    // 16777216 bytes.
    huge.push_back({{"guid", tag + std::string(250 - tag.size(), 'g')},
                    {"originalGuid", std::string(250, 'o')},
                    {"playerGuid", std::string(250, 'p')},
                    {"playerName", std::string(250, 'n')},
                    {"multiPlayerInstance", 0},
                    {"effectedByPlayerGuid", ""},
                    {"x", 1.0}});
  }
  std::vector<ZrvMultiplayerCodec::ObjectRecord> hugeRecords;
  for (std::size_t index = 0; index < huge.size(); ++index) {
    // Slots start at 1, since the sender's own counter uses 0 to say that the slots have run out.
    hugeRecords.push_back({static_cast<std::uint16_t>(index + 1), true, huge[index]});
  }
  const std::string overBudget = ZrvMultiplayerCodec::encodeState("hostile-budget", 1, hugeRecords);
  ASSERT_LT(overBudget.size(), 16u << 20);

  // Without its last three bytes the packet ends inside its one record, though its sender,
  // hostile-nan, can still be read.
  injectBinary(valid.substr(0, valid.size() - 3), "h1");
  injectBinary(overBudget, "h2");
  injectBinary(unknownSlot, "h3");
  injectBinary(nan, "h4");
  // Deep nesting and no object at the top, so no sender can be read from it; this is the frame
  // logged as coming from an unknown sender.
  inject(std::string(10000, '[') + std::string(10000, ']'), "h5");
  inject(R"({"playerGuid":"hostile-list","objList":"cube-1"})", "h6");
  inject(R"({"playerGuid":"hostile-list","objList":"again"})", "h6");
  framesFor(300ms);

  EXPECT_TRUE(session.isConnected());
  EXPECT_FLOAT_EQ(cube->getNumericProp("x"), 3.0f);
  // Seven frames leave four lines: hostile-nan and hostile-list each sent two but are logged once,
  // the budget and the nested frame give one each, and the unannounced slot gives none.
  EXPECT_EQ(logLinesAbout("ignored a frame from an unknown sender"), 1u);
  EXPECT_EQ(logLinesAbout("ignored a frame from player hostile-list"), 1u);
  // Binary refusals name the sender their packet gives, once each.
  EXPECT_EQ(logLinesAbout("ignored a frame from player hostile-nan: cut short in record 1"), 1u);
  EXPECT_EQ(logLinesAbout("ignored a frame from player hostile-budget: over the identity budget"), 1u);
  EXPECT_EQ(logLinesAbout("ZrvMultiplayer: ignored"), 4u);
}

TEST_F(SyncTest, aFrameOver16MiBClosesTheConnectionWith1009AndRunsOnDisconnectOnce) {
  run("closes = 0; engine.multiplayer:addOnDisconnectEvent(function() closes = closes + 1 end)");
  joinPrivate();
  // 17 MiB, one more than the limit named in the test. The relay makes the frame itself, so the
  // test never holds it.
  relay.sendLine("injectbig p1_lobby h " + std::to_string(17u << 20));
  ASSERT_TRUE(relay.waitForLine("injected", 10s));
  ASSERT_TRUE(framesUntil([&] { return !session.isConnected(); }));
  // 1009 is the WebSocket close code for a message too big to process.
  ASSERT_TRUE(relay.waitForLine("closed " + guid() + " 1009", 5s));
  // Further frames give a second call of the disconnect event time to show up in the count.
  framesFor(200ms);
  EXPECT_EQ(eval("closes"), "1");
}

TEST_F(SyncTest, inventedPlayersAndInstancesStopAtTheCapsAndTheWorldThenSendsOnlyHeartbeats) {
  sharedCube("cube-1");
  RelayPeer peer;
  joinWithPeer(peer);
  // One socket speaks for 10000 players: the session goes by the playerGuid inside a message.
  for (int index = 0; index < 10000; ++index) peer.socket.send(heartbeat("invented-" + std::to_string(index), 5));
  json spawns = {{"time", 5}, {"playerGuid", "invented-0"}, {"objList", json::array()}};
  for (int index = 0; index < 10000; ++index) {
    // Each element names a different player, yet the copies are counted for invented-0, the sender
    // of the message. Spreading the names does not get around the cap.
    spawns["objList"].push_back({{"guid", "spawned-" + std::to_string(index)},
                                 {"originalGuid", "tmpl"},
                                 {"playerGuid", "made-up-" + std::to_string(index)},
                                 {"multiPlayerInstance", 1}});
  }
  peer.socket.send(spawns.dump());
  ASSERT_TRUE(peerFramesUntil(peer, [&] { return session.copiesOf("invented-0") >= 1000; }, 20s));
  // The wait above ends as soon as 1000 copies exist; these frames would let any further ones
  // appear before the exact count.
  framesFor(300ms);
  EXPECT_EQ(session.knownPlayerCount(), 16u) << "twice the room of 8";
  EXPECT_EQ(session.copiesOf("invented-0"), 1000u);
  EXPECT_EQ(eval("(function() local n = 0 for _ in pairs(copies) do n = n + 1 end return n end)()"), "1000");

  drainPassed();
  // The spawn script turns sending off for the copies, so they add no state of their own. As now
  // stands still, none of the 16 players falls silent meanwhile.
  const auto [text, binary] = passedDuring(180);
  EXPECT_EQ(binary, 0);
  EXPECT_LE(text, 4);
}

TEST_F(SyncTest, thePeerCapsAreSettingsThatHoldForEveryConnection) {
  struct Case {
    const char* rule;
    ZrvMultiplayer::PeerLimits limits;
    int room;
    std::size_t players;
    std::size_t copies;
  };
  // The player cap is the larger of the limit's first number and twice the room: max(4, 2 x 1) is
  // 4 and max(2, 2 x 3) is 6. The second number is the number of copies allowed per sender.
  const Case cases[] = {
      {"the minimum over twice the room", {4, 3}, 1, 4, 3},
      {"twice the room over the minimum", {2, 5}, 3, 6, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    session.setPeerLimits(c.limits);
    joinPrivate("lobby", c.room);
    EXPECT_EQ(session.remotePlayerCap(), c.players);
    // Twenty is above both caps. cap-0 comes first, so it is among the accepted players when it
    // sends its spawns below.
    for (int index = 0; index < 20; ++index) session.onMessage(heartbeat("cap-" + std::to_string(index), 5), false);
    json spawns = {{"time", 5}, {"playerGuid", "cap-0"}, {"objList", json::array()}};
    for (int index = 0; index < 20; ++index) {
      // The rule text is part of the guid, so the second connection does not meet guids from the
      // first.
      spawns["objList"].push_back({{"guid", std::string(c.rule) + std::to_string(index)},
                                   {"originalGuid", "tmpl"},
                                   {"multiPlayerInstance", 1}});
    }
    session.onMessage(spawns.dump(), false);
    EXPECT_EQ(session.knownPlayerCount(), c.players);
    EXPECT_EQ(session.copiesOf("cap-0"), c.copies);
    session.disconnect();
    // The connection must be down before the next case joins with other limits and another room.
    ASSERT_TRUE(framesUntil([&] { return !session.isConnected(); }));
  }
}

TEST_F(SyncTest, moreThan65535ObjectsGoOutInSeveralFrames) {
  std::vector<std::shared_ptr<TestSceneObject>> many;
  many.reserve(65600);
  // 65600 is 65 more than the 65535 slots that 16 bits leave besides 0, so the remaining objects
  // have to travel as JSON.
  for (int index = 0; index < 65600; ++index) {
    auto object = std::make_shared<TestSceneObject>("o");
    object->setGuid("m" + std::to_string(index));
    object->setMultiPlayerSend(1);
    session.registerObject(object->getGuid(), object.get());
    many.push_back(std::move(object));
  }
  RelayPeer peer;
  joinWithPeer(peer);
  std::size_t received = 0;
  ASSERT_TRUE(peerFramesUntil(
      peer,
      [&] {
        // takeStates decodes both forms, so binary records and JSON elements add up in one count.
        for (const json& state : peer.takeStates()) received += state["objList"].size();
        return received >= many.size();
      },
      60s));
  // Equality after waiting for "at least" also shows that no object was sent twice on the way.
  EXPECT_EQ(received, many.size());
  // The session holds raw pointers into many, so they are taken out before the vector ends.
  for (const auto& object : many) session.unregisterObject(object->getGuid());
}

// Smoothing: the drawn pose slides to the received one.
TEST_F(SyncTest, aHalfUnitCorrectionSlidesAFourUnitOneSnapsAndVelocitiesMakeNoEntry) {
  auto object = placeTestObject("remote", Ogre::Vector3(10, 0, 0));
  object->setGuid("remote-1");
  object->setMultiPlayerReceive(1);
  session.registerObject("remote-1", object.get());
  Ogre::SceneNode* node = object->getNode();

  // A velocity has no part in the drawn pose, so applyPropsWithSmoothing applies it and returns
  // before making an entry.
  session.applyPropsWithSmoothing(*object, {{"linearVelocityX", 2.0}}, "remote-1", 0);
  EXPECT_FALSE(session.isSmoothing("remote-1"));

  const float before = node->getPosition().x;
  session.applyPropsWithSmoothing(*object, {{"x", before + 0.5}}, "remote-1", 0);
  const float target = node->getPosition().x;
  ASSERT_FLOAT_EQ(target, before + 0.5f) << "the logical pose is the received one at once";
  frame();
  // One frame leaves 0.5 x e^(-1/6), about 0.42, of the offset, so the node is drawn some 0.08
  // past its old place.
  EXPECT_NEAR(node->getPosition().x, before, 0.1);
  for (int index = 1; index < 6; ++index) frame();
  // Six frames are 0.1 s, one time constant: 0.5 x e^-1 is about 0.184.
  EXPECT_NEAR(target - node->getPosition().x, 0.185, 0.01);

  engine->setGameState(true, true, Paused);
  const float paused = node->getPosition().x;
  for (int index = 0; index < 6; ++index) frame();
  EXPECT_EQ(node->getPosition().x, paused) << "paused, nothing fades";
  engine->setGameState(true, false, Playing);

  // Two seconds are 20 time constants. The offset falls below 0.0001 after about 0.85 s, when the
  // entry sets the exact pose and is erased.
  for (int index = 0; index < 120; ++index) frame();
  EXPECT_FLOAT_EQ(node->getPosition().x, target);
  EXPECT_FALSE(session.isSmoothing("remote-1")) << "a faded entry removes itself";

  // Four units exceed kSnapDistance, so the offset is zeroed and the next frame has nothing to
  // slide.
  session.applyPropsWithSmoothing(*object, {{"x", object->getNumericProp("x") + 4}}, "remote-1", 0);
  const float far = node->getPosition().x;
  frame();
  EXPECT_EQ(node->getPosition().x, far) << "drawn at the new place at once";

  session.applyPropsWithSmoothing(*object, {{"x", far + 0.5}}, "remote-1", 0);
  ASSERT_TRUE(session.isSmoothing("remote-1"));
  object->setMultiPlayerReceive(0);
  frame();
  // The entry is dropped by the frame, as applyRenderSmoothing looks at the receive flag each
  // time.
  EXPECT_FALSE(session.isSmoothing("remote-1")) << "a receive flag switched off ends the entry";
  object->setMultiPlayerReceive(1);
  session.applyPropsWithSmoothing(*object, {{"x", far}}, "remote-1", 0);
  // No frame runs between this and the check, so the entry must be removed by unregistering
  // itself.
  session.unregisterObject("remote-1");
  EXPECT_FALSE(session.isSmoothing("remote-1")) << "unregistering forgets the smoothing";
}

}  // namespace
