/*
 * Checks the Lua of If, ElseIf and Else at two depths. scriptOf shows the text of a single
 * element, while commandOf also yields the protected blocks, the errors and the lines tagged with
 * their command. The later tests feed in conditions that are no valid Lua and check that only the
 * smallest failing block is replaced, that the error names the right element and attribute, and
 * that the whole still passes luac.
 */
#include "engine/commands/FlowGeneratorTestFixture.h"
#include "engine/script/ProtectedBlockTestText.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using IfParserTest = FlowGeneratorTest;

}  // namespace

TEST_F(IfParserTest, conditionsAndBranchesGiveTheirOpeningLines) {
  struct Case {
    const char* xml;
    const char* lua;
  };
  // Several comparisons on one element are joined with or. Comparison names are case-sensitive, so
  // EQ and Gt count as none. With no comparison an If yields nothing, dropping even its Set and
  // Else, whereas an ElseIf turns into a plain else. A missing or empty var with a comparison
  // gives the condition false.
  const Case cases[] = {
      {R"(<If var="score" gt="10" eq="5"/>)", "if (score > 10 or score == 5) then\n\nend\n"},
      {R"(<If var="score"><Set var="x" value="1"/><Else/></If>)", ""},
      {R"(<If var="a" EQ="1" Gt="2"/>)", ""},
      {R"(<If var="a" ne="1" ls="2" le="3" ge="4"/>)", "if (a ~= 1 or a < 2 or a <= 3 or a >= 4) then\n\nend\n"},
      {R"(<ElseIf var="a" eq="1"/>)", "elseif (a == 1) then\n\n"},
      {R"(<ElseIf var="a"/>)", "else\n\n"},
      {R"(<Else/>)", "else\n\n"},
      // A comparison before its variable is picked never holds, and compiles.
      {R"(<If ls="5"/>)", "if (false) then\n\nend\n"},
      {R"(<If var="" ls="5" eq="1"/>)", "if (false) then\n\nend\n"},
      {R"(<ElseIf eq="1"/>)", "elseif (false) then\n\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scriptOf(c.xml).script.str(), c.lua) << c.xml;
  }
}

// The Set of r to 1 stands last in the XML but comes first in the Lua: the If's own statements are
// generated before its ElseIf and Else, or they would land in the else branch.
TEST_F(IfParserTest, elseBranchesFollowTheFirstBranchAndTheIfClosesTheChain) {
  const ScriptResult result = commandOf(
      R"(<If var="n" eq="1"><ElseIf var="n" eq="2"><Set var="r" value="2"/></ElseIf><Else><Set var="r" value="3"/></Else><Set var="r" value="1"/></If>)");
  // Every result-append of the walk puts a line break before what it
  // appends: the blank lines are part of the output. The If and each
  // statement run in their blocks' protected calls, the branches in the If's.
  EXPECT_EQ(result.script.str(),
            "\n" + inBlock("nil", "if (n == 1) then\n\n\n\n" + inBlock("nil", "safeCall(function() r = 1 end)\n") +
                                     "\n\nelseif (n == 2) then\n\n\n\n" +
                                     inBlock("nil", "safeCall(function() r = 2 end)\n") + "\n\nelse\n\n\n\n" +
                                     inBlock("nil", "safeCall(function() r = 3 end)\n") + "end\n"));
  EXPECT_TRUE(result.errors.empty());
  EXPECT_EQ(luacCheck(result.script), "");
}

// The condition becomes "a b == 5", which Lua rejects at b. The If shrinks to an empty "if false
// then", so its Set is gone, while the Set before it and the loop around it stay.
TEST_F(IfParserTest, aConditionThatDoesNotCompileLeavesAnInertIfAndAnErrorAndItsLoopCompiles) {
  const ScriptResult result =
      commandOf(R"(<Loop><Set var="before" value="1"/><If var="a b" eq="5"><Set var="x" value="1"/></If></Loop>)");
  EXPECT_THAT(result.script.str(),
              ::testing::HasSubstr("safeCall(function() before = 1 end)\nend)\n\nif false then\nend\n"));
  EXPECT_THAT(result.script.str(), ::testing::Not(::testing::HasSubstr("x = 1")));
  EXPECT_EQ(luacCheck(result.script), "");
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].message, "')' expected near 'b'");
  EXPECT_EQ(result.errors[0].attribute, "var");
  EXPECT_STREQ(result.errors[0].node.name(), "If");
  std::vector<std::string> ifLines;
  for (const ScriptLine& line : result.lines) {
    if (line.commandName == "If") ifLines.push_back(line.text);
  }
  // The replacement lines still carry the command name If, so they can be traced to the element;
  // nothing of the original branch remains among them.
  EXPECT_EQ(ifLines, (std::vector<std::string>{"if false then", "end"}));
}

// In the first case the line holds "score" and "1 +"; only "1 +" fails as an expression by itself,
// so eq is named although score is longer.
TEST_F(IfParserTest, aConditionThatDoesNotCompileNamesTheAttributeWhoseTextBrokeIt) {
  struct Case {
    const char* xml;
    const char* attribute;
  };
  // Not the longest value the failing line holds, but the one that is no
  // expression on its own.
  const Case cases[] = {
      {R"(<If var="score" eq="1 +"/>)", "eq"},
      {R"(<If var="level" gt="10" ne="2 *"/>)", "ne"},
      {R"(<If var="a b" eq="5"/>)", "var"},
  };
  for (const Case& c : cases) {
    const ScriptResult result = commandOf(std::string("<Loop>") + c.xml + "</Loop>");
    ASSERT_EQ(result.errors.size(), 1u) << c.xml;
    EXPECT_EQ(result.errors[0].attribute, c.attribute) << c.xml << ": " << result.errors[0].message;
  }
}

// Only the innermost of three nested Ifs is broken. The two around it keep their conditions, and
// the Set that follows still runs.
TEST_F(IfParserTest, aNestedBrokenConditionIsReplacedAloneAndReportedOnItsOwnElement) {
  const ScriptResult result = commandOf(
      R"(<If var="a" eq="1"><If id="inner" var="b" eq="2"><If var="c d" ne="3"/></If><Set var="y" value="2"/></If>)");
  EXPECT_EQ(luacCheck(result.script), "");
  EXPECT_THAT(result.script.str(), ::testing::HasSubstr("if (b == 2) then\n\n\nif false then\nend\nend\n"));
  EXPECT_THAT(result.script.str(), ::testing::HasSubstr("y = 2"));
  ASSERT_EQ(result.errors.size(), 1u);
  // The middle If is the one with an id, so a node without one shows that the error was not pinned
  // on the parent.
  EXPECT_FALSE(result.errors[0].node.attribute("id"));
}

TEST_F(IfParserTest, aBlockWhoseLuaFailsIsCommentedOutWholeWithItsOwnLines) {
  // An else branch outside any condition breaks its loop: every line of the
  // loop, its own included, becomes a comment.
  const ScriptResult result = commandOf(R"(<Loop><Else><Set var="x" value="1"/></Else></Loop>)");
  EXPECT_EQ(luacCheck(result.script), "");
  // rfind with position 0 can match only at the start, so this asks whether each line begins with
  // the comment sign.
  for (const ScriptLine& line : result.lines) EXPECT_EQ(line.text.rfind("--", 0), 0u) << line.text;
  EXPECT_THAT(result.script.str(), ::testing::HasSubstr("-- loop7 = {"));
}
