/*
 * Checks the Lua text of the Wait, Timeout and OnReady elements, both as exact strings and by
 * compiling it with luacCheck. scriptOf gives the generator's bare text, while commandOf gives the
 * command with the protected call around it. Tests that expect a certain id first move the
 * parser's running counter, which Wait and unnamed Timeout elements share.
 */
#include "engine/commands/FlowGeneratorTestFixture.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class TimerCommandsTest : public FlowGeneratorTest {
 protected:
  // The generator's running counter at `value`.
  void counterAt(int value) {
    // Draws one id fewer than the value, so that the next element gets the value itself:
    // counterAt(5) uses up 1 to 4.
    for (int drawn = 1; drawn < value; ++drawn) parser->generator("Wait").getCounter();
  }
};

}  // namespace

TEST_F(TimerCommandsTest, aWaitGatesItsChildrenByItsOwnIdAndSeconds) {
  counterAt(5);
  EXPECT_EQ(scriptOf(R"(<Wait seconds="2"/>)").script.str(),
            "if isRunning() and engine.everySeconds(2.0, 5) then\nend\n");
  // Just a whole number gets ".0" added. "0.25" already has a point, the variable delay is left
  // alone, and an empty attribute comes out as 1 and is then treated like any whole number.
  const struct {
    const char* seconds;
    const char* rendered;
  } cases[] = {{"0.25", "0.250000"}, {"delay", "delay"}, {"-3", "-3.0"}, {"", "1.0"}};
  for (const auto& row : cases) {
    // The comparison stops before the id, which rises from row to row.
    EXPECT_THAT(scriptOf("<Wait seconds=\"" + std::string(row.seconds) + "\"/>").script.str(),
                ::testing::StartsWith("if isRunning() and engine.everySeconds(" + std::string(row.rendered) + ", "))
        << row.seconds;
  }
}

// The outer Wait draws its id before its children are generated, so it holds 1 and the inner one
// 2. Both use everySeconds, where a shared id would no longer tell the two apart.
TEST_F(TimerCommandsTest, nestedWaitsGetHigherIdsThanTheWaitAroundThem) {
  const ScriptResult result = commandOf(R"(<Wait seconds="1"><Wait seconds="2"><Increment var="n"/></Wait></Wait>)");
  EXPECT_THAT(result.script.str(), ::testing::HasSubstr("if isRunning() and engine.everySeconds(1.0, 1) then\n"));
  EXPECT_THAT(result.script.str(), ::testing::HasSubstr("if isRunning() and engine.everySeconds(2.0, 2) then\n"));
  // Each Wait in the protected call of its block.
  EXPECT_THAT(result.script.str(), ::testing::EndsWith("end\nend)\nend\nend)\n"));
  EXPECT_EQ(luacCheck(result.script.str()), "");
}

// The closing safeCall starts the time-out as soon as the code is reached; the children's code
// would stand in event, which is empty here.
TEST_F(TimerCommandsTest, aTimeoutIsAGlobalTableThatStartsItselfAtOnce) {
  EXPECT_EQ(scriptOf(R"(<Timeout seconds="0.5" name="boom"/>)").script.str(),
            "boom = {}\n"
            "boom.init = function(self)\n"
            "  engine.setTimeOut(self, 0.500000)\n"
            "end\n"
            "boom.event = function(self)\n"
            "end\n"
            "safeCall(boom.init, boom)\n");
  // Starts the numbering over, so the two draws of counterAt(3) leave 3 for the unnamed Timeout,
  // whose table is then Timeout3.
  parser->resetCounter();
  counterAt(3);
  EXPECT_THAT(scriptOf(R"(<Timeout seconds="2"/>)").script.str(),
              ::testing::StartsWith("Timeout3 = {}\nTimeout3.init = function(self)\n  engine.setTimeOut(self, 2)\n"));
}

// The element assigns a global table, so using a name such as engine or print unchanged would
// overwrite the game's own. Those names and the keyword end get an underscore at the end, a blank
// inside a name becomes one, and boom stays as it is.
TEST_F(TimerCommandsTest, aTimeoutNamedLikeAGlobalOfTheGameGetsATableOfItsOwn) {
  const struct {
    const char* name;
    const char* table;
  } cases[] = {{"engine", "engine_"}, {"safeCall", "safeCall_"}, {"main", "main_"},   {"print", "print_"},
               {"random", "random_"}, {"end", "end_"},           {"my timer", "my_timer"}, {"boom", "boom"}};
  for (const auto& row : cases) {
    EXPECT_THAT(scriptOf("<Timeout name=\"" + std::string(row.name) + "\"/>").script.str(),
                ::testing::StartsWith(std::string(row.table) + " = {}\n"))
        << row.name;
  }
}

TEST_F(TimerCommandsTest, aReadyActionWrapsItsChildrenInTheFunctionTheEngineKeeps) {
  // Without children an empty line is left between the function's opening and its end.
  EXPECT_EQ(scriptOf(R"(<OnReady/>)").script.str(), "engine.registerOnReady(function()\n\nend)\n");
  const ScriptResult result = commandOf(R"(<OnReady><Increment var="n"/><Wait/></OnReady>)");
  EXPECT_THAT(result.script.str(),
              ::testing::StartsWith("\n_zrv_runBlock(nil, function()\nengine.registerOnReady(function()\n"));
  // The beginning alone would not show a missing end, so the nested text is compiled as well.
  EXPECT_EQ(luacCheck(result.script.str()), "");
}

TEST_F(TimerCommandsTest, aBlockWhoseChildrenDoNotCompileIsCommentedOutWhole) {
  // A child's own check comments its lines out; the block around them still
  // compiles.
  for (const char* xml : {R"(<Wait><SetRandom seed="two words"/></Wait>)",
                          R"(<Timeout name="t"><SetRandom seed="two words"/></Timeout>)",
                          R"(<OnReady><SetRandom seed="two words"/></OnReady>)"}) {
    const ScriptResult result = commandOf(xml);
    EXPECT_THAT(result.script.str(), ::testing::HasSubstr("-- [ERROR at SetRandom:")) << xml;
    // An empty answer from luacCheck means that the text compiles.
    EXPECT_EQ(luacCheck(result.script.str()), "") << xml;
  }
}

// The 190 outer variables nearly fill the limit of 192 for one function. The 20 inner ones fit in
// Timeout and OnReady, whose bodies are functions of their own, but not in Wait, whose if block
// shares the outer function: 190 + 20 - 192 = 18 are left out.
TEST_F(TimerCommandsTest, timeOutsAndReadyActionsAreFunctionsWithRoomForTheirOwnVariables) {
  std::string outer;
  for (int index = 0; index < 190; ++index) outer += "<Var var=\"v" + std::to_string(index) + "\"/>";
  std::string inner;
  for (int index = 0; index < 20; ++index) inner += "<Var var=\"w" + std::to_string(index) + "\"/>";
  const ScriptResult result = compiled("<Quillmoor3D>" + outer + "<Timeout name=\"t\">" + inner + "</Timeout><OnReady>" +
                                       inner + "</OnReady><Wait>" + inner + "</Wait></Quillmoor3D>");
  // Only the Wait's block shares the function around it.
  ASSERT_EQ(result.errors.size(), 18u);
  // w0 and w1 take the last two places, so w2 is the first one refused.
  EXPECT_THAT(result.errors[0].message, ::testing::StartsWith("Var 'w2' is left out"));
  EXPECT_EQ(luacCheck(result.coroutineScript), "");
}
