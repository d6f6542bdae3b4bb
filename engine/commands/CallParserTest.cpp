/*
 * Checks the Lua of Call and Function, the two ends of one registry: Function appends its table to
 * the list under its name, and Call walks that list. Lone elements go through scriptOf. Where
 * names have to resolve, a document is loaded, its global names are collected, and a
 * GenerationScope is held while the generators are called directly.
 */
#include "engine/commands/FlowGeneratorTestFixture.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class CallParserTest : public FlowGeneratorTest {
 protected:
  // The argument lines of a call's Lua.
  static std::vector<std::string> parameterLines(const std::string& lua) {
    std::vector<std::string> found;
    for (const std::string& line : lines(lua)) {
      // Searching backwards from position 0 can match at the start alone, so this is a starts-with
      // test.
      if (line.rfind("  params[", 0) == 0) found.push_back(line);
    }
    return found;
  }
};

}  // namespace

TEST_F(CallParserTest, aCallBuildsItsArgumentsAndRunsEveryFunctionOfTheName) {
  const ScriptResult result = scriptOf(R"(<Call funcName="jump" arg1="5" arg2="hello"/>)");
  EXPECT_EQ(result.script.str(),
            "do\n"
            "  local params = {}\n"
            "  params[\"arg1\"] = 5\n"
            "  params[\"arg2\"] = \"hello\"\n"
            "  local fns = main.globalVars.functions and main.globalVars.functions[\"jump\"]\n"
            "  if fns then\n"
            "    for i = 1, #fns do\n"
            "      local func = fns[i]\n"
            "      if func then safeCall(func.event, func, params) end\n"
            "    end\n"
            "  else\n"
            "    local say = type(engine) == \"table\" and rawget(engine, \"logCritical\") or print\n"
            "    say(\"\u26A0\uFE0F Function 'jump' not found\")\n"
            "  end\n"
            "end\n");
  EXPECT_TRUE(result.errors.empty());
}

TEST_F(CallParserTest, argumentsPassAsVariablesNumbersExpressionsOrText) {
  load(R"(<Quillmoor3D><Cube name="Box"/><Var var="count" value="3"/>
    <For var="i" from="1" to="2"><Call id="c" funcName="f" arg1="count" arg2="i" arg3="Box" arg4="word"/></For>
    <Call id="d" funcName="f" arg1="-2.5" arg2="2+count" arg3="abc-def" arg4="1%" arg5="skipped"/>
  </Quillmoor3D>)");
  // Has to run before the generators are called, so that a name such as Box can be resolved.
  parser->collectAllGlobalNames(document);
  const ScriptParser::GenerationScope scope(*parser);
  // This Call sits inside the For because i is in scope there; count is visible to both calls.
  pugi::xml_node first = byId("c");
  pugi::xml_node second = byId("d");
  EXPECT_EQ(parameterLines(parser->generator("Call").getScript("Call", first).script.str()),
            (std::vector<std::string>{"  params[\"arg1\"] = count", "  params[\"arg2\"] = i",
                                      "  params[\"arg3\"] = main.globalVars[\"Box\"]",
                                      "  params[\"arg4\"] = \"word\""}));
  // 2+count passes as an expression, but abc-def is quoted as text despite its minus sign. 1% is
  // rewritten to 1*engine.deltaTime, and arg5 is absent because the schema doesn't list it for
  // Call.
  EXPECT_EQ(parameterLines(parser->generator("Call").getScript("Call", second).script.str()),
            (std::vector<std::string>{"  params[\"arg1\"] = -2.5", "  params[\"arg2\"] = 2+count",
                                      "  params[\"arg3\"] = \"abc-def\"", "  params[\"arg4\"] = 1*engine.deltaTime"}));
}

TEST_F(CallParserTest, aCallNeedsAFunctionNameAttributeButTakesAnEmptyOne) {
  const ScriptResult missing = scriptOf(R"(<Call arg1="1"/>)");
  EXPECT_TRUE(missing.script.empty());
  ASSERT_EQ(missing.errors.size(), 1u);
  EXPECT_EQ(missing.errors[0].message, "Function name is required for Call command");

  // Generation succeeds here; if nothing is registered under the empty name, the message comes
  // when the Lua runs.
  const ScriptResult empty = scriptOf(R"(<Call funcName=""/>)");
  EXPECT_TRUE(empty.errors.empty());
  EXPECT_THAT(empty.script.str(), ::testing::HasSubstr("Function '' not found"));
}

TEST_F(CallParserTest, aFunctionRegistersItsBodyUnderItsNameAsWritten) {
  load(R"(<Quillmoor3D><Cube name="Player"/><Function id="f" name="Player"/><Function id="g" name="my &quot;jump&quot;"/></Quillmoor3D>)");
  parser->collectAllGlobalNames(document);
  const ScriptParser::GenerationScope scope(*parser);
  pugi::xml_node player = byId("f");
  const std::string lua = parser->generator("Function").getScript("Function", player).script.str();
  // The Cube called Player doesn't turn the function's name into a reference: it stays a string.
  // init adds to the list instead of replacing it, so several functions can share a name. event is
  // what Call runs, with its params arriving as args.
  EXPECT_EQ(lua,
            "func_Player_7 = {\n"
            "  name = \"Player\",\n"
            "  init = function(self)\n"
            "    local fns = main.globalVars.functions[\"Player\"]\n"
            "    if not fns then fns = {}; main.globalVars.functions[\"Player\"] = fns end\n"
            "    fns[#fns + 1] = self\n"
            "  end,\n"
            "  event = function(self, args)\n"
            "    self.args = args or {}\n"
            "    safeCall(function()\n"
            "\n"
            "    end)\n"
            "  end\n"
            "}\n"
            "safeCall(func_Player_7.init, func_Player_7)\n");
  pugi::xml_node quoted = byId("g");
  const std::string other = parser->generator("Function").getScript("Function", quoted).script.str();
  // The space and both quotes become underscores in the table's name, giving my__jump_ before the
  // _8, while the name field keeps the written text, escaped.
  EXPECT_EQ(other.rfind("func_my__jump__8 = {\n  name = \"my \\\"jump\\\"\",\n", 0), 0u) << other;
  EXPECT_EQ(luacCheck(other), "");
}

TEST_F(CallParserTest, aFunctionWithoutANameIsAnErrorAndDrawsNoNumber) {
  const ScriptResult result = scriptOf(R"(<Function><Call/></Function>)");
  EXPECT_TRUE(result.script.empty());
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].message, "Function name is required");
  // The Loop still gets 7, the number the first Function in the test above drew, so the failed
  // element used none up.
  EXPECT_EQ(lines(scriptOf("<Loop/>").script.str()).at(0), "loop7 = {");
}
