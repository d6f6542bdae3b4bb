// The Lua text of the shader parameter command.
#include "engine/commands/FlowGeneratorTestFixture.h"
#include "engine/commands/SetShaderParamParser.h"
#include "engine/script/ScriptParser.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The test schema: shader and param are strings, value a number, none with
// a default; "SetTint" lists the same with the defaults "Glow", "tint" and
// "0,0,1,1".
class SetShaderParamParserTest : public ElementGeneratorTest {
 protected:
  // The text of the document's element with id "s".
  std::string scriptOf(const std::string& body) {
    // The body may hold several elements, such as a `Var` ahead of the command, so the one to
    // generate is picked by its id.
    load("<Quillmoor3D>" + body + "</Quillmoor3D>");
    pugi::xml_node element = byId("s");
    // Lives until the return, so the generator runs inside the scope.
    const ScriptParser::GenerationScope scope(*parser);
    // Asks the generator directly, so the text is seen before any repair or commenting out; the
    // compile check that follows is a separate one.
    const std::string lua = parser->generator(element.name()).getScript(element.name(), element).script.str();
    EXPECT_EQ(luacCheck(lua), "") << body;
    return lua;
  }
  // `value` is Lua source: a text has to bring its own quotes, a number or an expression comes
  // bare.
  static std::string call(const std::string& shader, const std::string& value) {
    return "safeCall(function() engine.shaderManager:setParam(" + shader + ", \"intensity\", tostring(" + value +
           ")) end)\n";
  }
};

using ShippedSetShaderParamParserTest = FlowGeneratorTest;

}  // namespace

// The schema types `value` as a number, so 0.75 is written with six decimals; `tostring` makes it
// "0.75" again when the line runs.
TEST_F(SetShaderParamParserTest, oneProtectedCallWithTheValueAsText) {
  EXPECT_EQ(scriptOf(R"(<SetShaderParam id="s" shader="Glow" param="intensity" value="0.75"/>)"),
            "safeCall(function() engine.shaderManager:setParam(\"Glow\", \"intensity\", tostring(0.750000)) end)\n");
}

// A missing string attribute renders as `""`, two quote characters and so not empty, and the call
// stays. A missing number without a default renders as nothing, and the line goes. "0" is a value
// like any other.
TEST_F(SetShaderParamParserTest, onlyAValueThatRendersAsNothingLeavesTheLineOut) {
  EXPECT_EQ(scriptOf(R"(<SetShaderParam id="s" shader="Glow" param="intensity"/>)"), "");
  EXPECT_EQ(scriptOf(R"(<SetShaderParam id="s" shader="Glow" param="intensity" value=""/>)"), "");
  EXPECT_EQ(scriptOf(R"(<SetShaderParam id="s" param="intensity" value="0.75"/>)"), call("\"\"", "0.750000"));
  EXPECT_EQ(scriptOf(R"(<SetShaderParam id="s" shader="Glow" param="intensity" value="0"/>)"),
            call("\"Glow\"", "0"));
}

TEST_F(SetShaderParamParserTest, vectorsAndColoursGoAsTextNumbersVariablesAndExpressionsAsLua) {
  // A comma, a leading `0x` in either case or a leading `#` makes the value a text, kept exactly
  // as written with its blanks and even a trailing comma. The last four rows go through the
  // schema's number type, where a whole number such as -2 gets no decimals.
  const struct {
    const char* value;
    const char* lua;
  } cases[] = {
      {"0.5,0.25,1,1", "\"0.5,0.25,1,1\""},
      {"1, 2", "\"1, 2\""},
      {" -1 , .5 ,2e-1", "\" -1 , .5 ,2e-1\""},
      {"1,2,", "\"1,2,\""},
      {"0xff8000", "\"0xff8000\""},
      {"0XFF8000", "\"0XFF8000\""},
      {"#ff8000", "\"#ff8000\""},
      {"0.75", "0.750000"},
      {"-2", "-2"},
      {"speed", "speed"},
      {"speed * 2", "speed * 2"},
  };
  for (const auto& row : cases) {
    // `speed` is declared first, so the rows that name it refer to a variable of the game.
    const std::string body =
        R"(<Var var="speed" value="2"/><SetShaderParam id="s" shader="Glow" param="intensity" value=")" +
        std::string(row.value) + R"("/>)";
    EXPECT_EQ(scriptOf(body), call("\"Glow\"", row.lua)) << row.value;
  }
}

// The generator looks up defaults under the element name it is given, so registering it as
// "SetTint" is enough to use that entry. The default "0,0,1,1" has commas and is quoted like a
// written value, an empty attribute counts as a missing one, and a written "2" wins and stays a
// number.
TEST_F(SetShaderParamParserTest, aDefaultValueFollowsTheSameRule) {
  parser->setGenerator("SetTint", std::make_shared<SetShaderParamParser>());
  const std::string expected =
      "safeCall(function() engine.shaderManager:setParam(\"Glow\", \"tint\", tostring(\"0,0,1,1\")) end)\n";
  EXPECT_EQ(scriptOf(R"(<SetTint id="s"/>)"), expected);
  EXPECT_EQ(scriptOf(R"(<SetTint id="s" shader="" value=""/>)"), expected);
  EXPECT_EQ(scriptOf(R"(<SetTint id="s" value="2"/>)"),
            "safeCall(function() engine.shaderManager:setParam(\"Glow\", \"tint\", tostring(2)) end)\n");
}

// Guards the shipped schema rather than the generator: `shader` and `param` must be strings to
// arrive quoted, and `value` must have no default, or the last case would give a call.
TEST_F(ShippedSetShaderParamParserTest, theShippedSchemaTypesTheThreeAttributesAsTheCallNeedsThem) {
  EXPECT_EQ(scriptOf(R"(<SetShaderParam shader="Glow" param="tint" value="0.5,0.25,1,1"/>)").script.str(),
            "safeCall(function() engine.shaderManager:setParam(\"Glow\", \"tint\", tostring(\"0.5,0.25,1,1\")) end)\n");
  EXPECT_EQ(scriptOf(R"(<SetShaderParam param="intensity" value="2"/>)").script.str(),
            "safeCall(function() engine.shaderManager:setParam(\"\", \"intensity\", tostring(2)) end)\n");
  EXPECT_EQ(scriptOf(R"(<SetShaderParam shader="Glow" param="intensity"/>)").script.str(), "");
}
