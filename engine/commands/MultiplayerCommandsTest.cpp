// The Lua text of the multiplayer commands: the connection, its events, the
// player's score and what the local player's blocks share with them
// (IfMyPlayer's own text is among the polling conditions').
#include "engine/commands/FlowGeneratorTestFixture.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <gmock/gmock.h>

#include <algorithm>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::ElementsAre;

namespace {

// Generates text without playing it. Most cases go through luaOf, which also compiles what it
// returns, so a wrong expectation and broken Lua show up as separate failures.
class MultiplayerCommandsTest : public FlowGeneratorTest {
 protected:
  // The generator's own text, which must pass the stock compiler.
  std::string luaOf(const std::string& xml) {
    const std::string lua = scriptOf(xml).script.str();
    // The check returns the compiler's message, so an empty string means that the text compiled. A
    // failure is recorded but the text is still returned for the caller's own comparison.
    EXPECT_EQ(luacCheck(lua), "") << xml;
    return lua;
  }
  // For comparisons that care about the order of the statements and not about the blank lines the
  // generator leaves between them.
  static std::vector<std::string> withoutEmptyLines(const std::string& text) {
    std::vector<std::string> kept = lines(text);
    kept.erase(std::remove(kept.begin(), kept.end(), ""), kept.end());
    return kept;
  }
  // SetPlayerScore's text beside a variable `points`.
  std::string scoreOf(const std::string& attributes) {
    // The element needs a document around it, because points counts as a variable only where a Var
    // declares it. The id serves to find the element again.
    load(R"(<Quillmoor3D><Var var="points" value="1"/><SetPlayerScore id="s" )" + attributes + "/></Quillmoor3D>");
    pugi::xml_node element = byId("s");
    // The scope is a named object so that it lasts while the generator runs; an unnamed one would
    // end at the semicolon.
    const ScriptParser::GenerationScope scope(*parser);
    const std::string lua = parser->generator("SetPlayerScore").getScript("SetPlayerScore", element).script.str();
    EXPECT_EQ(luacCheck(lua), "") << attributes;
    return lua;
  }
};

// The small test schema, which does not describe SetPlayerScore.
using UndescribedScoreTest = ElementGeneratorTest;

}  // namespace

TEST_F(MultiplayerCommandsTest, connectCallsTheSessionWithTheRawAddressAndTwoIntegers) {
  // A non-empty url wins over ip, and an empty or missing one gives way to it. autoRooms defaults
  // to 1 and maxConnections to 16, but only when absent: an empty maxConnections reads as 0.
  // Quotes, backslashes, tabs and line ends are escaped for Lua, and text that looks like an
  // expression stays a quoted string.
  const struct {
    const char* xml;
    const char* lua;
  } cases[] = {
      {"<Connect/>", R"(engine.multiplayer:connect("", 1, 16))"},
      {R"(<Connect url="relay.example" ip="10.0.0.1"/>)", R"(engine.multiplayer:connect("relay.example", 1, 16))"},
      {R"(<Connect url="" ip="127.0.0.1" maxConnections="4"/>)", R"(engine.multiplayer:connect("127.0.0.1", 1, 4))"},
      {R"(<Connect ip="127.0.0.1"/>)", R"(engine.multiplayer:connect("127.0.0.1", 1, 16))"},
      {R"(<Connect url="a&quot;b\c"/>)", R"(engine.multiplayer:connect("a\"b\\c", 1, 16))"},
      {R"(<Connect url="x&#9;y&#10;"/>)", R"(engine.multiplayer:connect("x\ty\n", 1, 16))"},
      {R"(<Connect url="host"/>)", R"(engine.multiplayer:connect("host", 1, 16))"},
      {R"(<Connect url="host .. port" autoRooms="0" maxConnections="-3"/>)",
       R"(engine.multiplayer:connect("host .. port", 0, -3))"},
      // pugixml's integer reading: leading digits count, other text is 0.
      {R"(<Connect autoRooms="yes" maxConnections="8 players"/>)", R"(engine.multiplayer:connect("", 0, 8))"},
      {R"(<Connect maxConnections=""/>)", R"(engine.multiplayer:connect("", 1, 0))"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(luaOf(row.xml), std::string(row.lua) + "\n") << row.xml;
  }
  // Inside a document that declares the variable the address stays text.
  load(R"(<Quillmoor3D><Var var="host" value="1"/><Connect url="host"/></Quillmoor3D>)");
  // The generator is called directly so that the element keeps its document, where host is a
  // declared variable. A value read as an expression would come out as host without quotes.
  pugi::xml_node connect = document.document_element().child("Connect");
  const ScriptParser::GenerationScope scope(*parser);
  EXPECT_EQ(parser->generator("Connect").getScript("Connect", connect).script.str(),
            "engine.multiplayer:connect(\"host\", 1, 16)\n");
}

TEST_F(MultiplayerCommandsTest, connectIgnoresItsChildren) {
  // The Increment leaves no trace in the text. Work that has to wait for the connection belongs in
  // OnConnect.
  EXPECT_EQ(luaOf(R"(<Connect url="h"><Increment var="n"/></Connect>)"), "engine.multiplayer:connect(\"h\", 1, 16)\n");
}

TEST_F(MultiplayerCommandsTest, connectionEventsDefineAndRegisterAHandlerNamedByTheNextId) {
  // The handler's name is the element's name with a small first letter and the counter's value, so
  // two blocks of one kind in a game do not overwrite each other's function.
  const struct {
    const char* element;
    const char* handler;
    const char* method;
  } cases[] = {{"OnConnect", "onConnect4", "addOnConnectEvent"},
               {"OnDisconnect", "onDisconnect4", "addOnDisconnectEvent"}};
  for (const auto& row : cases) {
    const std::string handler = row.handler;
    // The counter is shared by the whole process, so it is set before each generation. Without the
    // second reset below, the next handler would be named with 5.
    Zorvane3DUtils::id = 4;
    EXPECT_EQ(luaOf("<" + std::string(row.element) + "/>"),
              handler + " = function()\nsafeCall(function()\n\nend)\nend\nengine.multiplayer:" + row.method + "(" +
                  handler + ")\n")
        << row.element;
    // The name comes from the counter alone, whatever the element says;
    // the children stand inside the protected call, each in its own block's.
    Zorvane3DUtils::id = 4;
    EXPECT_THAT(withoutEmptyLines(luaOf("<" + std::string(row.element) +
                                        R"( name="x" id="9"><Increment var="n"/><Increment var="m"/></)" +
                                        row.element + ">")),
                ElementsAre(handler + " = function()", "safeCall(function()", "_zrv_runBlock(nil, function()",
                            "n = (n or 0) + 1", "end)", "_zrv_runBlock(nil, function()", "m = (m or 0) + 1", "end)",
                            "end)", "end", "engine.multiplayer:" + std::string(row.method) + "(" + handler + ")"))
        << row.element;
    // The counter goes from 4 to 5 although the element holds two Increments, so those children
    // take no number of their own.
    EXPECT_EQ(Zorvane3DUtils::id, 5) << "one id per element";
  }
}

TEST_F(MultiplayerCommandsTest, blocksRecordTheirOwnLinesAndPassTheirChildrensErrorsOn) {
  for (const char* element : {"IfMyPlayer", "OnConnect", "OnDisconnect"}) {
    const std::string name = element;
    Zorvane3DUtils::id = 4;
    // A Function without a name is an error of the child. The block hands it on to its caller and
    // still generates the Increment that follows.
    const ScriptResult result = scriptOf("<" + name + R"(><Function/><Increment var="n"/></)" + name + ">");
    // This must end the test on failure, as the next line reads the first error.
    ASSERT_EQ(result.errors.size(), 1u) << name;
    EXPECT_EQ(result.errors[0].message, "Function name is required") << name;
    std::vector<std::string> owners;
    for (const ScriptLine& line : result.lines) owners.push_back(line.commandName);
    // The block's opening and closing lines belong to the block itself, with the children's lines
    // in between. An error in a line of the script can then be traced to the command that wrote
    // it.
    EXPECT_EQ(owners.front(), name);
    EXPECT_EQ(owners.back(), name);
    // Its line and the two of its block's protected call.
    EXPECT_EQ(std::count(owners.begin(), owners.end(), "Increment"), 3) << name;
    EXPECT_EQ(luacCheck(result.script.str()), "") << name;
  }
}

TEST_F(MultiplayerCommandsTest, aBlockWhoseChildDoesNotCompileKeepsItsOwnLinesAndCompiles) {
  for (const char* element : {"IfMyPlayer", "OnConnect", "OnDisconnect"}) {
    const std::string name = element;
    // The seed is no valid Lua expression. The child's text is replaced by an error comment, so
    // the block around it still compiles.
    const ScriptResult result = commandOf("<" + name + R"(><SetRandom seed="two words"/></)" + name + ">");
    EXPECT_THAT(result.script.str(), ::testing::HasSubstr("-- [ERROR at SetRandom:")) << name;
    EXPECT_EQ(luacCheck(result.script.str()), "") << name;
  }
}

TEST_F(MultiplayerCommandsTest, setPlayerScorePassesTheScoreByItsSchemaType) {
  // A whole number is passed as written and a fraction with six decimals. Absent and empty scores
  // both become 0, and a variable or a formula goes in unquoted for Lua to work out.
  const struct {
    const char* attributes;
    const char* argument;
  } cases[] = {
      {R"(score="10")", "10"},         {R"(score="2.5")", "2.500000"}, {R"(score="-3")", "-3"},
      {"", "0"},                       {R"(score="")", "0"},           {R"(score="points")", "points"},
      {R"(score="points * 2")", "points * 2"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(scoreOf(row.attributes), "engine.multiplayer:setPlayerScore(" + std::string(row.argument) + ")\n")
        << row.attributes;
  }
}

TEST_F(UndescribedScoreTest, aScoreTheSchemaDoesNotDescribeStillGetsAnArgument) {
  // Without a schema there is no default to fill in, so the generator itself has to supply the 0;
  // otherwise the call would have no argument.
  EXPECT_EQ(elementScript("<SetPlayerScore/>"), "engine.multiplayer:setPlayerScore(0)\n");
  EXPECT_EQ(elementScript(R"(<SetPlayerScore score="7"/>)"), "engine.multiplayer:setPlayerScore(7)\n");
}
