/*
 * Checks the Lua that `Set` and `Increment` elements become, in two ways. The first tests compare
 * generated text: `scriptOf` gives the bare line, while `commandOf` shows what is left after the
 * compile check, with its repair or error comment. The others run the whole program against mocks
 * and read back recorded calls or Lua values, so they test what an assignment does and not how it
 * is written.
 */
#include "engine/commands/FlowGeneratorTestFixture.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using SetParserTest = FlowGeneratorTest;

}  // namespace

// A `Set` without a target or a value, or an `Increment` without a target, gives no line at all.
// An `Increment` without a value adds 1, and `(n or 0)` lets an unset variable count as 0, so "-1"
// on a fresh `n` gives -1.
TEST_F(SetParserTest, assignmentsAndIncrements) {
  struct Case {
    const char* xml;
    const char* lua;
  };
  const Case cases[] = {
      {R"(<Set var="x" value="5"/>)", "safeCall(function() x = 5 end)\n"},
      {R"(<Set value="5"/>)", ""},
      {R"(<Set var="x"/>)", ""},
      {R"(<Increment var="n" value="-1"/>)", "n = (n or 0) + -1\n"},
      {R"(<Increment var="n"/>)", "n = (n or 0) + 1\n"},
      {R"(<Increment value="2"/>)", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(scriptOf(c.xml).script.str(), c.lua) << c.xml;
}

TEST_F(SetParserTest, objectPropertiesAreReachedThroughTheGamesObjects) {
  load(R"(<Quillmoor3D><Cube name="Box"/><Set var="Box.x" value="50"/><Increment var="Box.y" value="1"/></Quillmoor3D>)");
  const std::vector<std::string> calls = runWithMocks(program());
  EXPECT_THAT(calls, ::testing::Contains("Cube.x = 50"));
  EXPECT_THAT(calls, ::testing::Contains("Cube.y = 1"));
  // A Lua error inside the program would show up as a recorded `print`, so its absence proves both
  // lines ran.
  EXPECT_THAT(calls, ::testing::Not(::testing::Contains(::testing::StartsWith("print"))));
}

TEST_F(SetParserTest, freeTextIsAssignedAsTheTextItIs) {
  const ScriptResult result = commandOf(R"(<Set var="x" value="Game over."/>)");
  ASSERT_EQ(result.lines.size(), 1u);
  EXPECT_EQ(result.lines[0].text, "safeCall(function() x = \"Game over.\" end)");
  EXPECT_EQ(result.lines[0].commandName, "Set-fallback");
  EXPECT_EQ(result.lines[0].sourceOffset, 14);
  EXPECT_EQ(result.script.str(), "safeCall(function() x = \"Game over.\" end)\n");
}

// A name with a space is no Lua target, so quoting the value cannot repair this `Set`. Its
// neighbours and the surrounding `if` have to survive, otherwise the `end` of the block would
// stand alone.
TEST_F(SetParserTest, aBrokenTargetCommentsOutTheSetAloneNotItsBlock) {
  const ScriptResult result = commandOf(
      R"(<If var="a" eq="1"><Set var="before" value="1"/><Set var="my score" value="Game over."/><Set var="after" value="2"/></If>)");
  EXPECT_EQ(luacCheck(result.script), "");
  const std::string lua = result.script.str();
  EXPECT_THAT(lua, ::testing::HasSubstr("\nsafeCall(function() before = 1 end)\n"));
  EXPECT_THAT(lua, ::testing::HasSubstr("\nsafeCall(function() after = 2 end)\n"));
  EXPECT_THAT(lua, ::testing::HasSubstr("-- [ERROR at Set:"));
  EXPECT_THAT(lua, ::testing::StartsWith("\n_zrv_runBlock(nil, function()\nif (a == 1) then\n"));
}

// A value typed as one quoted text is the text, into a Label's text and into
// a variable; anything more is an expression.
TEST_F(SetParserTest, aValueThatIsOneQuotedTextGivesTheText) {
  struct Case {
    const char* value;
    const char* shown;
  };
  // `'a' .. 'b'` begins and ends with a quote too but is two texts, so it has to be evaluated to
  // `ab`. A backslash before a plain letter stays, as in `C:\games`, while `\'` and `\\` each give
  // one character.
  const Case cases[] = {
      {"'before ran'", "before ran"},
      {"&quot;before ran&quot;", "before ran"},
      {"  'padded'  ", "padded"},
      {R"('it\'s')", "it's"},
      {R"('C:\games')", R"(C:\games)"},
      {R"('back\\')", R"(back\)"},
      {"''", ""},
      {"'a' .. 'b'", "ab"},
      {"'Score: ' .. score", "Score: 5"},
      {"before ran", "before ran"},
      {"'half", "'half"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    load(std::string(R"(<Quillmoor3D><Var var="score" value="5"/><Label id="1" name="shown" text="start"/>)") +
         R"(<Set var="shown.text" value=")" + c.value + R"("/><Set var="said" value=")" + c.value +
         R"("/></Quillmoor3D>)");
    // Joining the recorded calls into one string lets a single search find an error printed by
    // either `Set`.
    const std::vector<std::string> values =
        valuesAfterMocks(program(), {"Label"}, {"objects[1].text", "said", "table.concat(calls, '|')"});
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], c.shown);
    EXPECT_EQ(values[1], c.shown);
    EXPECT_THAT(values[2], ::testing::Not(::testing::HasSubstr("print"))) << "a Lua error";
  }
}
