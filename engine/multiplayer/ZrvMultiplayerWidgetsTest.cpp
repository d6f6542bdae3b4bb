// What the chat and score widgets keep of the room's messages, the Lua
// types of both, and the join window's reading of the relay's room list.
#include "engine/core/SchemaEngineFixture.h"
#include "engine/multiplayer/ZrvChat.h"
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "engine/multiplayer/ZrvMultiplayerJson.h"
#include "engine/multiplayer/ZrvPlayersScore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <memory>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;

namespace {

// Runs the widgets against the one process-wide session. Tests hand messages to it directly
// through relayed() and then read what the widgets kept, so no connection takes part.
class MultiplayerWidgetsTest : public SchemaEngineTest {
 protected:
  MultiplayerWidgetsTest() : SchemaEngineTest("<Zorvane3D><commands/><engineCommands/><globalCommands/></Zorvane3D>") {}
  void TearDown() override {
    // The session is a singleton that lives on after the test, so it is reset here, ahead of the
    // base fixture's own teardown.
    session.reset();
    SchemaEngineTest::TearDown();
  }
  // A message of another player, as the relay hands it on.
  void relayed(const std::string& subject, const std::string& text, const std::string& guid = "g1",
               const std::string& name = "Bob", bool registered = false) {
    // The defaults make every message come from the same unregistered player, so a test names only
    // the members it is about.
    session.dispatchChatMessage({{"subject", subject},
                                 {"message", text},
                                 {"fromPlayer", name},
                                 {"fromPlayerGuid", guid},
                                 {"fromRegistered", registered}});
  }
  std::string lua(const std::string& code) {
    // A failing script comes back as text, so EXPECT_EQ shows the Lua error as the actual value.
    // Only the first returned value is read.
    const LuaCallResult result = LuaState::run(engine->getLua(), code);
    if (!result) return "error: " + result.error;
    return result.values.empty() ? "" : result.values.front().as<std::string>();
  }

  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
};

}  // namespace

TEST_F(MultiplayerWidgetsTest, chatKeepsNothingBeforeInitAndEachLineOnceAfterASecondInit) {
  ZrvChat chat;
  relayed("_chat", "early");
  EXPECT_TRUE(chat.getLines().empty());
  chat.init();
  // If the second init added another listener, "hello" below would be kept twice and the size
  // check of 1 would fail.
  chat.init();
  relayed("_chat", "hello", "g1", "Bob", true);
  // Neither this subject nor "chat" without its underscore belongs to the chat, so both must leave
  // the single line alone.
  relayed("_score", "5");
  relayed("chat", "other subject");
  ASSERT_EQ(chat.getLines().size(), 1u);
  EXPECT_EQ(chat.getLines()[0].player, "Bob");
  EXPECT_EQ(chat.getLines()[0].text, "hello");
  EXPECT_TRUE(chat.getLines()[0].registered);
}

TEST_F(MultiplayerWidgetsTest, chatThe201stLineDropsTheOldest) {
  ZrvChat chat;
  chat.init();
  for (int i = 1; i <= 201; ++i) relayed("_chat", "line " + std::to_string(i));
  ASSERT_EQ(chat.getLines().size(), ZrvChat::kMaxLines);
  EXPECT_EQ(chat.getLines().front().text, "line 2");
  EXPECT_EQ(chat.getLines().back().text, "line 201");
}

TEST_F(MultiplayerWidgetsTest, chatCutsPeerTextAndNamesAtWholeCharacters) {
  ZrvChat chat;
  chat.init();
  const std::string euro = "\xE2\x82\xAC";
  std::string euros;
  // 400 signs of three bytes are 1200 bytes. 341 of them fill 1023 bytes and the next would cross
  // 1024, so the kept text ends at 1023.
  for (int i = 0; i < 400; ++i) euros += euro;
  // Text is held to 1024 bytes and a name to 20. Control bytes vanish from a name. 19 letters and
  // a three-byte sign make 22 bytes; byte 20 lies inside the sign, so the whole sign goes and 19
  // letters stay.
  const struct {
    std::string text;
    std::string name;
    std::string keptText;
    std::string keptName;
  } cases[] = {
      {std::string(1 << 20, 'x'), "Bob", std::string(1024, 'x'), "Bob"},
      {euros, "B\x01o\x1F" "b\x7F", euros.substr(0, 1023), "Bob"},
      {"hi", std::string(30, 'n'), "hi", std::string(20, 'n')},
      {"hi", "nnnnnnnnnnnnnnnnnnn" + euro, "hi", std::string(19, 'n')},
  };
  for (const auto& c : cases) {
    relayed("_chat", c.text, "g1", c.name);
    EXPECT_EQ(chat.getLines().back().text, c.keptText);
    EXPECT_EQ(chat.getLines().back().player, c.keptName);
  }
}

TEST_F(MultiplayerWidgetsTest, aDestroyedWidgetNoLongerListens) {
  auto chat = std::make_unique<ZrvChat>();
  auto table = std::make_unique<ZrvPlayersScore>();
  chat->init();
  table->init();
  // The session outlives both widgets. A listener left behind would be called by the two messages
  // below with a pointer to a destroyed object.
  chat.reset();
  table.reset();
  relayed("_chat", "after");
  relayed("_score", "1");
  // Getting here is the result: there is no widget left whose state could be compared.
  SUCCEED();
}

TEST_F(MultiplayerWidgetsTest, scoreReadsTheLeadingNumberAndIgnoresTextThatIsNone) {
  // For texts that are not kept, score and shown are placeholders; the loop moves on before
  // reading them. The two 5e9 cases keep their full value in the row and are limited to the int32
  // range only when shown.
  const struct {
    const char* text;
    bool kept;
    double score;
    std::int32_t shown;
  } cases[] = {
      {"12.7", true, 12.7, 12},
      {"-3.9", true, -3.9, -3},
      {"5e9", true, 5e9, std::numeric_limits<std::int32_t>::max()},
      {"-5e9", true, -5e9, std::numeric_limits<std::int32_t>::min()},
      {"42 followed by words", true, 42, 42},
      {"  \t7", true, 7, 7},
      {"+8", true, 8, 8},
      {"abc", false, 0, 0},
      {"", false, 0, 0},
      {"1e999", false, 0, 0},
      {"inf", false, 0, 0},
      {"nan", false, 0, 0},
      {"-", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A new table for each text: all messages carry the guid "g1", so in a shared table the row of
    // an earlier case would remain when a later text is ignored.
    ZrvPlayersScore table;
    table.init();
    relayed("_score", c.text);
    // ASSERT rather than EXPECT, because the checks below index the first row.
    ASSERT_EQ(table.getRows().size(), c.kept ? 1u : 0u);
    if (!c.kept) continue;
    EXPECT_DOUBLE_EQ(table.getRows()[0].score, c.score);
    EXPECT_EQ(ZrvPlayersScore::shownScore(table.getRows()[0].score), c.shown);
  }
}

TEST_F(MultiplayerWidgetsTest, aSecondScoreOfAGuidUpdatesItsRowAndRank) {
  ZrvPlayersScore table;
  table.init();
  relayed("_score", "10", "g1", "Ann");
  relayed("_score", "20", "g2", "Bob");
  // Empty text holds no number, so Ann keeps her 10 instead of dropping to 0.
  relayed("_score", "", "g1", "Ann");
  // The score is valid but the guid is empty, and without a guid there is no key for a row.
  relayed("_score", "5", "", "Nobody");
  ASSERT_EQ(table.getRows().size(), 2u);
  EXPECT_EQ(table.getRows()[0].playerGuid, "g2");
  // The guid alone identifies the row: the new name and registered flag replace the old ones, and
  // 30 lifts the row above Bob's 20.
  relayed("_score", "30", "g1", "Anna", true);
  ASSERT_EQ(table.getRows().size(), 2u);
  EXPECT_EQ(table.getRows()[0].playerGuid, "g1");
  EXPECT_EQ(table.getRows()[0].displayName, "Anna");
  EXPECT_DOUBLE_EQ(table.getRows()[0].score, 30);
  EXPECT_TRUE(table.getRows()[0].registered);
  EXPECT_EQ(table.getRows()[1].playerGuid, "g2");
}

TEST_F(MultiplayerWidgetsTest, onlyTheSessionsOwnDepartureNoticeRemovesARow) {
  ZrvPlayersScore table;
  table.init();
  relayed("_score", "10", "g1");
  relayed("_score", "20", "g2");
  // g1 has a row at this point, so a removal would show as a size of 1.
  relayed("_score", "_delete", "g1");
  EXPECT_EQ(table.getRows().size(), 2u) << "a relayed departure removes nothing";
  // A guid without a row matches nothing and leaves the others in place.
  session.disconnectPlayer("unknown");
  EXPECT_EQ(table.getRows().size(), 2u);
  session.disconnectPlayer("g1");
  ASSERT_EQ(table.getRows().size(), 1u);
  EXPECT_EQ(table.getRows()[0].playerGuid, "g2");
  session.disconnectPlayer("g2");
  EXPECT_TRUE(table.getRows().empty());
}

TEST_F(MultiplayerWidgetsTest, inventedGuidsPastTheCapAddNoRowsWhileKnownOnesStillUpdate) {
  ZrvPlayersScore table;
  table.init();
  // Score and guid number are equal, so the first 256 guids fill the table with scores 0 to 255.
  // Later ones score higher but are still turned away, which is why the top score stays 255.
  for (int i = 0; i < 10000; ++i) relayed("_score", std::to_string(i), "guid" + std::to_string(i));
  ASSERT_EQ(table.getRows().size(), ZrvPlayersScore::kMaxRows);
  EXPECT_DOUBLE_EQ(table.getRows().front().score, 255);
  // guid0 held the lowest score. A full table still updates it, and the row moves from the bottom
  // to the top.
  relayed("_score", "99999", "guid0");
  EXPECT_EQ(table.getRows().front().playerGuid, "guid0");
  EXPECT_EQ(table.getRows().size(), ZrvPlayersScore::kMaxRows);
}

TEST_F(MultiplayerWidgetsTest, luaMakesBothWidgetsWithTheirDefaultsAndMembers) {
  // x is a float and prints as 40.0, while xmlId is an integer and prints as 7. The second
  // ZrvChat.new() shows that setting a title changes one object, not the default.
  EXPECT_EQ(lua("local c = ZrvChat.new() c.xmlId = 7 c.x = 40 c.title = 'Room' "
                "return c.title .. ' ' .. c.xmlId .. ' ' .. c.x .. ' ' .. ZrvChat.new().title"),
            "Room 7 40.0 Chat");
  // An alpha of 3 reads back as 1.0, so the setter limits it.
  EXPECT_EQ(lua("local s = ZrvPlayersScore.new() local d = s.title .. ' ' .. s.width .. ' ' .. s.height "
                "s.alpha = 3 s.width = 300 return d .. ' ' .. s.alpha .. ' ' .. s.width"),
            "Scores 500.0 460.0 1.0 300.0");
  // 'ok' is returned only if none of the calls raised an error, with nil as well as with a table
  // as the argument.
  EXPECT_EQ(lua("local c = ZrvChat.new() c:init() c:addToScene(nil) local s = ZrvPlayersScore.new() "
                "s:init() s:addToScene({}) return 'ok'"),
            "ok");
}

TEST(RoomList, aReplyIsReadUpToItsFirstElementThatIsNoRoom) {
  // Rooms before the first bad element stay and those after it are lost: arena, 5, c gives arena
  // alone. An object is read by its member values, so a single bare room yields nothing, its first
  // value being no object. Missing members become an empty name and a count of 0, whereas a member
  // of the wrong type ends the reading.
  const struct {
    const char* name;
    json reply;
    std::vector<std::pair<std::string, std::int32_t>> rooms;
  } cases[] = {
      {"empty array", json::array(), {}},
      {"array", json::parse(R"([{"room":"arena","count":4},{"room":"b","count":0}])"), {{"arena", 4}, {"b", 0}}},
      {"second element no object", json::parse(R"([{"room":"arena","count":4},5,{"room":"c"}])"), {{"arena", 4}}},
      {"object members", json::parse(R"({"x":{"room":"a","count":1}})"), {{"a", 1}}},
      {"single room", json::parse(R"({"room":"a","count":2})"), {}},
      {"absent members", json::parse(R"([{}])"), {{"", 0}}},
      {"count as text", json::parse(R"([{"room":"a","count":1},{"room":"b","count":"4"}])"), {{"a", 1}}},
      {"room as number", json::parse(R"([{"room":5,"count":1}])"), {}},
      {"count 1e300", json::parse(R"([{"room":"a","count":1},{"room":"b","count":1e300}])"), {{"a", 1}}},
      {"count past int32", json::parse(R"([{"room":"a","count":2147483648}])"), {}},
      {"count at int32 ends", json::parse(R"([{"room":"a","count":-2147483648},{"room":"b","count":2147483647}])"),
       {{"a", std::numeric_limits<std::int32_t>::min()}, {"b", std::numeric_limits<std::int32_t>::max()}}},
      {"names kept whole", json::parse(R"([{"room":"a##b","count":1},{"room":"x###1"},{"room":"y###1"}])"),
       {{"a##b", 1}, {"x###1", 0}, {"y###1", 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Pairs can be compared and printed by the test library as they are.
    std::vector<std::pair<std::string, std::int32_t>> read;
    for (const auto& entry : ZrvMultiplayer::readRoomList(c.reply)) read.emplace_back(entry.room, entry.count);
    EXPECT_EQ(read, c.rooms);
  }
}

TEST(RoomList, aReplyOfAHundredThousandRoomsKeepsFiveHundred) {
  json reply = json::array();
  for (int i = 0; i < 100000; ++i) reply.push_back({{"room", "r" + std::to_string(i)}, {"count", i}});
  const auto rooms = ZrvMultiplayer::readRoomList(reply);
  ASSERT_EQ(rooms.size(), ZrvMultiplayer::kMaxRooms);
  // Reading stops at the cap, so the first rooms are the ones kept: r0 to r499.
  EXPECT_EQ(rooms.back().room, "r499");
}

TEST_F(MultiplayerWidgetsTest, theRoomListIsFetchedBesideTheRelayOverHttp) {
  // The space and the ampersand would break the query unless escaped, as %20 and %26.
  session.setProjectGuid("p 1&x");
  // ws becomes http and wss becomes https. The relay's own query, with its token, is not carried
  // over, and a trailing slash does not double the one before "rooms".
  const struct {
    const char* relay;
    const char* list;
  } cases[] = {
      {"ws://127.0.0.1:49200/game", "http://127.0.0.1:49200/game/rooms?project=p%201%26x"},
      {"wss://example.test/multiplayer", "https://example.test/multiplayer/rooms?project=p%201%26x"},
      {"ws://127.0.0.1:9000/?token=abc", "http://127.0.0.1:9000/rooms?project=p%201%26x"},
  };
  for (const auto& c : cases) EXPECT_EQ(session.roomListUrl(c.relay), c.list) << c.relay;
  // The session is shared by the whole test program, so the guid set above is put back to empty.
  session.setProjectGuid("");
}

TEST(RoomList, longNamesAreCutWithoutSplittingACharacter) {
  const std::string accented = std::string(124, 'a') + "\xc3\xa9\xc3\xa9\xc3\xa9";  // 130 bytes, "é" at 124
  // The three dots count toward the limit. In the accented name the cut falls on byte 125, the
  // second byte of the first accented letter, so that letter is left out entirely.
  const json reply = json::array({{{"room", std::string(100000, 'x')}}, {{"room", accented}}, {{"room", "short"}}});
  const auto rooms = ZrvMultiplayer::readRoomList(reply);
  ASSERT_EQ(rooms.size(), 3u);
  EXPECT_EQ(rooms[0].room, std::string(ZrvMultiplayer::kMaxRoomNameBytes - 3, 'x') + "...");
  EXPECT_EQ(rooms[1].room, std::string(124, 'a') + "...") << "the cut goes back to a character's first byte";
  EXPECT_EQ(rooms[2].room, "short");
  // Text of exactly the limit stays whole. One byte more and the dots take up all three bytes.
  EXPECT_EQ(cutRelayText("abc", 3), "abc");
  EXPECT_EQ(cutRelayText("abcd", 3), "...");
}

TEST(RelayJson, aSixteenMebibyteFrameOfSmallObjectsIsReadInOnePass) {
  // Once quadratic in its objects: this frame took hours.
  std::string frame = "[";
  while (frame.size() < (16u << 20) - 4) frame += "{},";
  // The loop ends at 16777213 bytes, and these three bring the frame to exactly 16 MiB.
  frame += "{}]";
  // After the opening bracket each object takes three bytes, its comma or the closing bracket
  // included: 16777215 / 3 = 5592405.
  const std::size_t objects = (frame.size() - 1) / 3;
  const json parsed = parseRelayJson(frame);
  ASSERT_TRUE(parsed.is_array());
  EXPECT_EQ(parsed.size(), objects);
  // The depth limit holds as before, text that does not parse is null.
  EXPECT_TRUE(parseRelayJson(std::string(101, '[') + std::string(101, ']')).is_null());
  // 100 nested arrays are the deepest accepted; the 101 above are one too many.
  EXPECT_TRUE(parseRelayJson(std::string(100, '[') + std::string(100, ']')).is_array());
  EXPECT_TRUE(parseRelayJson(R"({"a":"[[[[[[[[[["})").is_object()) << "brackets in strings do not count";
  EXPECT_TRUE(parseRelayJson("{").is_null());
}
