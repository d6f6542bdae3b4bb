/*
 * Checks how Var elements become Lua locals: the text of a single one, the limit of 192 in one
 * function, and the error for names the game uses itself. The limit tests generate long runs of
 * variables and compile the result, since Lua refuses a function with too many locals.
 */
#include "engine/commands/FlowGeneratorTestFixture.h"
#include "engine/script/ProtectedBlockTestText.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using VarParserTest = FlowGeneratorTest;

// Names run from v0 to v(count - 1), each with its own number as its value, so an error message
// tells exactly which one was refused.
std::string manyVariables(int count) {
  std::string xml;
  for (int i = 0; i < count; ++i) xml += "<Var var=\"v" + std::to_string(i) + "\" value=\"" + std::to_string(i) + "\"/>";
  return xml;
}

}  // namespace

TEST_F(VarParserTest, aVariableIsALocalThatACallsArgumentOfItsNameCanStartWith) {
  EXPECT_EQ(scriptOf(R"(<Var var="n" value="5"/>)").script.str(),
            // The local in the parent's block, where its siblings see it;
            // the value given in the element's protected call.
            "local n\n" + inBlock("nil",
                                  "if self and self.args and self.args[\"n\"] ~= nil then\n"
                                  "  n = self.args[\"n\"]\n"
                                  "else\n"
                                  "  n = 5\n"
                                  "end\n"));
  // Without a value there is nothing that could fail at run time, so the declaration stands
  // without a protected call.
  EXPECT_EQ(scriptOf(R"(<Var var="n"/>)").script.str(), "local n\n");
  // A value without a variable name has nowhere to go and gives no text.
  EXPECT_EQ(scriptOf(R"(<Var value="5"/>)").script.str(), "");
}

TEST_F(VarParserTest, aBlockOfMoreVariablesThanLuaTakesReportsThoseOverTheLimit) {
  // The second form puts the variables inside a Level and an If; the same 192 fit there, so the
  // elements around them take no places.
  for (const char* wrapper : {"%s", "<Level name=\"a\"><If var=\"x\" eq=\"1\">%s</If></Level>"}) {
    std::string body = wrapper;
    body.replace(body.find("%s"), 2, manyVariables(250));
    const ScriptResult result = compiled("<Quillmoor3D>" + body + "</Quillmoor3D>");
    EXPECT_EQ(luacCheck(result.coroutineScript), "") << wrapper;
    // Of v0 to v249 the first 192 are kept, which leaves v192 to v249, 58 variables with one error
    // each.
    ASSERT_EQ(result.errors.size(), 250u - 192u) << wrapper;
    EXPECT_EQ(result.errors[0].message,
              "Var 'v192' is left out: where it stands the game already holds 192 variables, the most that one "
              "block of a game can have");
    EXPECT_THAT(result.coroutineScript, ::testing::HasSubstr("local v191\n"));
    EXPECT_THAT(result.coroutineScript, ::testing::Not(::testing::HasSubstr("local v192\n")));
  }
  // The same count spread over the functions of loops is no problem.
  const ScriptResult spread =
      compiled("<Quillmoor3D><Loop>" + manyVariables(150) + "</Loop><Loop>" + manyVariables(150) + "</Loop></Quillmoor3D>");
  // There are 300 variables in total, but each Loop body is a function holding 150, well below the
  // limit.
  EXPECT_TRUE(spread.errors.empty());
}

// The error is a warning in effect: the local is still declared under the name asked for, and the
// text is the same as for any other name.
TEST_F(VarParserTest, aVariableNamedLikeAGlobalOfTheGameIsDeclaredWithAnError) {
  for (const char* name : {"engine", "model", "self", "safeCall", "main", "random", "string", "ZrvCube"}) {
    const ScriptResult result = scriptOf("<Var var=\"" + std::string(name) + "\"/>");
    EXPECT_EQ(result.script.str(), "local " + std::string(name) + "\n");
    ASSERT_EQ(result.errors.size(), 1u) << name;
    EXPECT_EQ(result.errors[0].message, "Variable '" + std::string(name) + "' hides the game's own '" + name +
                                            "' from the rest of its block; give it another name");
  }
  // The variable of a For is checked in the same way, and its loop is kept too.
  const ScriptResult loop = scriptOf(R"(<For var="model" from="1" to="2"/>)");
  EXPECT_THAT(loop.script.str(), ::testing::HasSubstr("for model = 1, 2 do"));
  ASSERT_EQ(loop.errors.size(), 1u);
  EXPECT_THAT(loop.errors[0].message, ::testing::HasSubstr("'model' hides"));
}

// After 190 variables two places are left. A numeric for in Lua holds hidden control locals
// besides its own variable, so the loop does not fit.
TEST_F(VarParserTest, aCountedLoopWithoutRoomForItsVariablesIsLeftOut) {
  const ScriptResult result =
      compiled("<Quillmoor3D>" + manyVariables(190) + R"(<For var="i" from="1" to="2"><Var var="inner"/></For></Quillmoor3D>)");
  // One error covers the whole loop: its children go with it, so inner is not reported separately.
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].message.rfind("For 'i' is left out", 0), 0u);
  EXPECT_EQ(luacCheck(result.coroutineScript), "");
}
