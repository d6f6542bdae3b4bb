/*
 * Compares the Lua text generated for Loop and For elements with whole expected strings or
 * fragments, and puts the nested cases through a syntax check as well. Nothing is played, so a
 * passing case speaks for the text and not for what a running loop does. The expected names start
 * at loop7, so each case relies on the number counter standing there when its generation begins.
 */
#include "engine/commands/FlowGeneratorTestFixture.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using LoopParserTest = FlowGeneratorTest;

}  // namespace

// The children go into the else branch, so the pass that finds n at 3 removes the loop without
// running them once more. Registration and removal must use the same string, "loop7".
TEST_F(LoopParserTest, aLoopWithAStopConditionRegistersItselfAndStopsItsOwnName) {
  EXPECT_EQ(scriptOf(R"(<Loop maxFps="30" until="n" ge="3"/>)").script.str(),
            "loop7 = {\n"
            "maxFps = 30,\n"
            "init = function(self)\n"
            "addScriptLoop(self.event, \"loop7\", self.maxFps, (model and model.xmlId or 0))\n"
            "end,\n"
            "event = function(self)\n"
            "    safeCall(function()\n"
            "if (n >= 3) then\n"
            "removeScriptLoop(\"loop7\")\n"
            "else\n"
            "\n"
            "end\n"
            "    end)\n"
            "end\n"
            "}\n"
            "safeCall(loop7.init, loop7)\n");
}

TEST_F(LoopParserTest, theRateDefaultsToSixtyAndToEveryFrameWhenTheLoopMovesTheCamera) {
  struct Case {
    const char* xml;
    const char* rate;
  };
  // The default of 60 needs an absent maxFps and no camera command at any depth. A written maxFps
  // wins even beside SetCamera, and an empty or non-numeric one reads as 0, which means every
  // frame.
  const Case cases[] = {
      {"<Loop/>", "maxFps = 60,"},
      {R"(<Loop><If var="a" eq="1"><SetCamera/></If></Loop>)", "maxFps = 0,"},
      {R"(<Loop><Set var="camera.x" value="1"/></Loop>)", "maxFps = 0,"},
      {R"(<Loop maxFps="30"><SetCamera/></Loop>)", "maxFps = 30,"},
      {R"(<Loop maxFps=""/>)", "maxFps = 0,"},
      {R"(<Loop maxFps="fast"/>)", "maxFps = 0,"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lines(scriptOf(c.xml).script.str()).at(1), c.rate) << c.xml;
  }
}

// The stop branch needs both halves. With only one of them the body stands directly in the
// protected call.
TEST_F(LoopParserTest, untilWithoutAComparisonOrAComparisonWithoutUntilStopsNothing) {
  for (const char* xml : {R"(<Loop until="n"/>)", R"(<Loop eq="3"/>)"}) {
    const std::string lua = scriptOf(xml).script.str();
    EXPECT_THAT(lua, ::testing::HasSubstr("    safeCall(function()\n\n    end)\n")) << xml;
    EXPECT_THAT(lua, ::testing::Not(::testing::HasSubstr("removeScriptLoop"))) << xml;
  }
}

TEST_F(LoopParserTest, nestedLoopsGetHigherNumbersThanTheLoopAroundThem) {
  const ScriptResult result = scriptOf(R"(<Loop><Loop/><Loop/></Loop>)");
  const std::string lua = result.script.str();
  // Searching backwards from position 0 can match only at the very start, so the outer loop's
  // table must open the text.
  EXPECT_EQ(lua.rfind("loop7 = {", 0), 0u);
  EXPECT_THAT(lua, ::testing::HasSubstr("loop8 = {"));
  EXPECT_THAT(lua, ::testing::HasSubstr("loop9 = {"));
  EXPECT_EQ(luacCheck(lua), "");
}

TEST_F(LoopParserTest, aCountedLoopRunsOnlyInAPlayedGame) {
  EXPECT_EQ(scriptOf(R"(<For var="i" from="1" to="3" step="2"/>)").script.str(),
            "if isRunning() then\nfor i = 1, 3, 2 do\n\nend\nend\n");
  EXPECT_EQ(scriptOf(R"(<For var="i" from="1" to="3"/>)").script.str(),
            "if isRunning() then\nfor i = 1, 3 do\n\nend\nend\n");
  // The schema's defaults fill what is not written.
  EXPECT_EQ(scriptOf(R"(<For/>)").script.str(), "if isRunning() then\nfor i = 1, 10 do\n\nend\nend\n");
}

TEST_F(LoopParserTest, nestedCountedLoopsSeeBothVariablesByName) {
  const ScriptResult result =
      commandOf(R"(<For var="i" from="1" to="2"><For var="j" from="i" to="3"><Increment var="sum" value="i*j"/></For></For>)");
  // The inner bound i is written without quotes and so reads the outer loop's variable. Run, the
  // pairs would add 1+2+3 for i = 1 and 4+6 for i = 2, 16 in all.
  EXPECT_THAT(result.script.str(),
              ::testing::HasSubstr("for j = i, 3 do\n\n\n\n_zrv_runBlock(nil, function()\nsum = (sum or 0) + i*j\nend)\nend\nend\n"));
  EXPECT_EQ(luacCheck(result.script), "");
}
