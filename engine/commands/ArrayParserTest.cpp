/*
 * Checks the Lua written for Array and SetArray, as exact text for single elements and by position
 * within a compiled game. The generated code creates what is missing before using it, and the
 * tests fix how absence is tested: rawget for a global, a plain nil test for a row or a variable
 * in scope. Positions go into the index unchanged, counting from 0.
 */
#include "engine/commands/FlowGeneratorTestFixture.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using ArrayParserTest = FlowGeneratorTest;

}  // namespace

TEST_F(ArrayParserTest, anArrayIsCreatedOnlyWhereTheGameHoldsNoGlobalOfItsName) {
  EXPECT_EQ(scriptOf(R"(<Array name="a"/>)").script.str(),
            "if rawget(main.globalVars, \"a\") == nil then main.globalVars[\"a\"] = {} end\n"
            "setmetatable(main.globalVars[\"a\"], _arrayMT)\n"
            "\n");
  EXPECT_EQ(scriptOf(R"(<Array/>)").script.str(), "");
  // The name stays inside its string.
  EXPECT_EQ(scriptOf(R"(<Array name="say &quot;hi&quot;\"/>)").script.str(),
            "if rawget(main.globalVars, \"say \\\"hi\\\"\\\\\") == nil then main.globalVars[\"say \\\"hi\\\"\\\\\"] = {} end\n"
            "setmetatable(main.globalVars[\"say \\\"hi\\\"\\\\\"], _arrayMT)\n"
            "\n");
}

TEST_F(ArrayParserTest, anArraysChildrenFollowItAndItsNameIsTheGlobalForTheRestOfTheGame) {
  const ScriptResult result =
      compiled(R"(<Quillmoor3D><Array name="list"><SetArray name="list" posX="1" value="5"/></Array>)"
               R"(<Set var="first" value="list"/></Quillmoor3D>)");
  const std::string& lua = result.coroutineScript;
  const std::size_t array = lua.find("setmetatable(main.globalVars[\"list\"], _arrayMT)\n");
  ASSERT_NE(array, std::string::npos);
  EXPECT_LT(array, lua.find("main.globalVars[\"list\"][1] = 5\n"));
  // The value is the name of a global array, so it becomes a reference to the table and not the
  // string "list".
  EXPECT_THAT(result.coroutineScript, ::testing::HasSubstr("first = main.globalVars[\"list\"]"));
  EXPECT_EQ(luacCheck(result.coroutineScript), "");
}

TEST_F(ArrayParserTest, setArrayStoresAtOneOrTwoPositionsCreatingWhatIsMissing) {
  EXPECT_EQ(scriptOf(R"(<SetArray name="a" posX="0" value="10"/>)").script.str(),
            "if rawget(main.globalVars, \"a\") == nil then main.globalVars[\"a\"] = {}; "
            "setmetatable(main.globalVars[\"a\"], _arrayMT) end\n"
            "main.globalVars[\"a\"][0] = 10\n");
  // The order of the two guards matters: the second indexes the outer table, which has to exist by
  // then. The row at 0 gets _arrayMT as well, and the value lands at [0][2].
  EXPECT_EQ(scriptOf(R"(<SetArray name="grid" posX="0" posY="2" value="10"/>)").script.str(),
            "if rawget(main.globalVars, \"grid\") == nil then main.globalVars[\"grid\"] = {}; "
            "setmetatable(main.globalVars[\"grid\"], _arrayMT) end\n"
            "if main.globalVars[\"grid\"][0] == nil then main.globalVars[\"grid\"][0] = {}; "
            "setmetatable(main.globalVars[\"grid\"][0], _arrayMT) end\n"
            "main.globalVars[\"grid\"][0][2] = 10\n");
}

TEST_F(ArrayParserTest, aVariableOfTheArraysNameInScopeIsTheArraySetArrayFills) {
  const ScriptResult result = compiled(
      R"(<Quillmoor3D><Loop><Var var="row"/><SetArray name="row" posX="0" value="1"/></Loop></Quillmoor3D>)");
  // Var declares row in the same Loop, so the bare name is used. Nothing goes through
  // main.globalVars, and a plain comparison with nil is enough.
  EXPECT_THAT(result.coroutineScript,
              ::testing::HasSubstr("if row == nil then row = {}; setmetatable(row, _arrayMT) end\nrow[0] = 1\n"));
}

TEST_F(ArrayParserTest, setArrayWithoutANameAPositionOrAValueGivesNothing) {
  for (const char* xml : {R"(<SetArray posX="0" value="1"/>)", R"(<SetArray name="a" posX="0"/>)"}) {
    const ScriptResult result = scriptOf(xml);
    EXPECT_EQ(result.script.str(), "") << xml;
    EXPECT_TRUE(result.errors.empty()) << xml;
  }
}
