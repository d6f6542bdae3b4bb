/*
 * Checks the Lua text that Animate and LoadAnimation elements turn into, as whole scripts or as
 * the fragment a test is about. A lone element goes through scriptOf, while besidePlayer builds a
 * small document so that a named object stands beside the tween. Tweens without a name are
 * numbered from the parser's counter, so a test that expects a certain number sets the counter
 * first. Script and errors are read from the same ScriptResult.
 */
#include "engine/commands/FlowGeneratorTestFixture.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::HasSubstr;

namespace {

class AnimationCommandsTest : public FlowGeneratorTest {
 protected:
  // The generator's running counter at `value`.
  void counterAt(int value) {
    // Draws value - 1 numbers and drops them: counterAt(4) discards three, so the next unnamed
    // tween is Animate4. It can't move the counter back, so it has to come before the test's own
    // generation.
    for (int drawn = 1; drawn < value; ++drawn) parser->generator("Animate").getCounter();
  }
  // The Animate of id "a" in a game whose cube is named Player.
  ScriptResult besidePlayer(const std::string& animate) {
    load("<Quillmoor3D><Cube id=\"p\" name=\"Player\"/>" + animate + "</Quillmoor3D>");
    // A named object, so that it lives until generate has returned; a temporary would be destroyed
    // at the end of its own statement.
    const ScriptParser::GenerationScope scope(*parser);
    return generate("a");
  }
};

// The nine lines that let the engine animate the variable `n`.
const std::string kProxyOfN =
    "  local _animWrapper_n = {}\n"
    "  setmetatable(_animWrapper_n, {\n"
    "    __index = function(_zrvT, _zrvK)\n"
    "      if _zrvK == 'value' then return n end\n"
    "    end,\n"
    "    __newindex = function(_zrvT, _zrvK, _zrvV)\n"
    "      if _zrvK == 'value' then n = _zrvV end\n"
    "    end\n"
    "  })\n";

}  // namespace

TEST_F(AnimationCommandsTest, aMemberTweenIsATableThatStartsAtOnceWithAnEmptyCompletion) {
  const ScriptResult result =
      besidePlayer(R"(<Animate id="a" property="Player.x" endValue="100" seconds="2" name="slide"/>)");
  // Attributes left out appear as defaults: "linear" for transition, 1 for repeatCount and 0 for
  // goBack. The self argument is the tween's own table, which holds onComplete.
  EXPECT_EQ(result.script.str(),
            "slide = {}\n"
            "slide.init = function(self)\n"
            "  if engine.PlayAnimation then\n"
            "    engine.PlayAnimation(main.globalVars[\"Player\"], 'x', 100, \"linear\", 2, 1, self, 0)\n"
            "  end\n"
            "end\n"
            "slide.onComplete = function(self)\n"
            "end\n"
            "safeCall(slide.init, slide)\n"
            "\n");
  EXPECT_TRUE(result.errors.empty());
}

TEST_F(AnimationCommandsTest, aVariableTweenGoesThroughAProxyWhoseParametersHideNoVariable) {
  counterAt(4);
  // The engine is given a table and a key, but n is a plain variable, so a proxy forwards reads
  // and writes of 'value' to it. The proxy stays empty, because a key stored in it would bypass
  // __index and __newindex. With a parameter called n, the function would reach that instead of
  // the game's variable.
  EXPECT_EQ(scriptOf(R"(<Animate property="n" endValue="10"/>)").script.str(),
            "Animate4 = {}\n"
            "Animate4.init = function(self)\n" +
                kProxyOfN +
                "  if engine.PlayAnimation then\n"
                "    engine.PlayAnimation(_animWrapper_n, 'value', 10, \"linear\", 1, 1, self, 0)\n"
                "  end\n"
                "end\n"
                "Animate4.onComplete = function(self)\n"
                "end\n"
                "safeCall(Animate4.init, Animate4)\n"
                "\n");
}

TEST_F(AnimationCommandsTest, aMissingPropertyOrEndValueGivesOneErrorAndNoText) {
  // The property is checked first: the bare element lacks both attributes and still reports just
  // the property. An endValue that is present but empty counts as missing.
  const struct {
    const char* xml;
    const char* error;
  } cases[] = {
      {R"(<Animate/>)", "Animate: property attribute is required"},
      {R"(<Animate endValue="3" seconds="2"/>)", "Animate: property attribute is required"},
      {R"(<Animate property="Player.x"/>)", "Animate: endValue attribute is required"},
      {R"(<Animate property="n" endValue=""/>)", "Animate: endValue attribute is required"},
  };
  for (const auto& row : cases) {
    const ScriptResult result = scriptOf(row.xml);
    EXPECT_EQ(result.script.str(), "") << row.xml;
    ASSERT_EQ(result.errors.size(), 1u) << row.xml;
    EXPECT_EQ(result.errors[0].message, row.error);
  }
}

TEST_F(AnimationCommandsTest, anIncrementCountsFromTheValueTheTweenStartsAt) {
  // The sum is left to Lua, so n is read when init runs: from n = 5 this tween ends at 15.
  EXPECT_THAT(scriptOf(R"(<Animate property="n" endValue="10" increment="true"/>)").script.str(),
              HasSubstr("engine.PlayAnimation(_animWrapper_n, 'value', n + 10, "));
  EXPECT_THAT(besidePlayer(R"(<Animate id="a" property="Player.x" endValue="5" increment="1"/>)").script.str(),
              HasSubstr("engine.PlayAnimation(main.globalVars[\"Player\"], 'x', main.globalVars[\"Player\"].x + 5, "));
}

TEST_F(AnimationCommandsTest, aMemberKeyIsEscapedInItsQuotes) {
  const ScriptResult result =
      besidePlayer(R"(<Animate id="a" property="Player.it's\" endValue="5" increment="1"/>)");
  // The key lands in two Lua strings, one in single and one in double quotes, and the same
  // escaping serves both. As it isn't an identifier, the start value is read through a bracketed
  // index.
  EXPECT_THAT(result.script.str(),
              HasSubstr("engine.PlayAnimation(main.globalVars[\"Player\"], 'it\\'s\\\\', "
                        "main.globalVars[\"Player\"][\"it\\'s\\\\\"] + 5, "));
}

TEST_F(AnimationCommandsTest, theLastDotSeparatesTheOwnerFromTheMember) {
  EXPECT_THAT(scriptOf(R"(<Animate property="Door.hinge.angle" endValue="90"/>)").script.str(),
              HasSubstr("engine.PlayAnimation(main.globalVars[\"Door.hinge\"], 'angle', 90, "));
}

TEST_F(AnimationCommandsTest, theValuesTakeTheirPlacesInTheEngineCall) {
  // Fractions are written with six decimals, while the whole numbers in the tests above stay as
  // typed. goBack="true" becomes 1.
  EXPECT_THAT(scriptOf(R"(<Animate property="n" endValue="-2.5" seconds="0.5" transition="easeOutBounce"
                                   repeatCount="3" goBack="true"/>)")
                  .script.str(),
              HasSubstr("engine.PlayAnimation(_animWrapper_n, 'value', -2.500000, \"easeOutBounce\", 0.500000, 3, self, 1)"));
}

TEST_F(AnimationCommandsTest, childrenRunOnlyInTheCompletion) {
  const ScriptResult result =
      commandOf(R"(<Animate property="n" endValue="1" name="t"><Increment var="hits"/><Wait/></Animate>)");
  const std::string text = result.script.str();
  const std::size_t completion = text.find("t.onComplete = function(self)\n");
  const std::size_t child = text.find("hits");
  ASSERT_NE(completion, std::string::npos);
  EXPECT_GT(child, completion);
  // A child that was not generated fails here, since npos is not less than the end marker's
  // offset.
  EXPECT_LT(child, text.find("end\nsafeCall(t.init, t)\n"));
  EXPECT_EQ(luacCheck(text), "");
}

TEST_F(AnimationCommandsTest, tablesAreNamedApartAndNeverLikeAGlobalOfTheGame) {
  const std::string first = scriptOf(R"(<Animate property="n" endValue="1"/>)").script.str();
  const std::string second = scriptOf(R"(<Animate property="n" endValue="1"/>)").script.str();
  EXPECT_NE(first.substr(0, first.find(' ')), second.substr(0, second.find(' ')));
  // The generated code itself calls engine, so a table of that name would overwrite what it needs;
  // an underscore is added.
  EXPECT_THAT(scriptOf(R"(<Animate property="n" endValue="1" name="engine"/>)").script.str(),
              ::testing::StartsWith("engine_ = {}\nengine_.init = function(self)\n"));
}

TEST_F(AnimationCommandsTest, aClipIsLoadedIntoTheModelAroundTheCommand) {
  EXPECT_EQ(scriptOf(R"(<LoadAnimation fileName="Walk.md5anim" name="walk"/>)").script.str(),
            "safeCall(function() model:loadAnimation(\"walk.md5anim\", \"walk\") end)\n");
  // The plain name above was lowered in case, while one with the local: prefix keeps its case and
  // has the colon turned into an underscore. A path with .. is emptied, but the call is still
  // written.
  const struct {
    const char* attributes;
    const char* call;
  } cases[] = {
      {R"(fileName="local:Run.FBX" name="run")", "(\"local_Run.FBX\", \"run\")"},
      {R"(fileName="../../secret.md5anim" name="walk")", "(\"\", \"walk\")"},
      {R"(fileName="anims/../walk.md5anim" name="walk")", "(\"\", \"walk\")"},
      {R"(fileName="walk.md5anim" name="say &quot;hi&quot;\")", "(\"walk.md5anim\", \"say \\\"hi\\\"\\\\\")"},
  };
  for (const auto& row : cases) {
    const ScriptResult result = scriptOf("<LoadAnimation " + std::string(row.attributes) + "/>");
    EXPECT_EQ(result.script.str(), "safeCall(function() model:loadAnimation" + std::string(row.call) + " end)\n");
    EXPECT_EQ(luacCheck(result.script.str()), "") << row.attributes;
  }
  // Unlike a path with .. in it, a missing or empty attribute yields no call, and unlike Animate
  // it reports no error.
  for (const char* xml : {R"(<LoadAnimation name="walk"/>)", R"(<LoadAnimation fileName="walk.md5anim"/>)",
                          R"(<LoadAnimation fileName="" name=""/>)"}) {
    const ScriptResult result = scriptOf(xml);
    EXPECT_EQ(result.script.str(), "") << xml;
    EXPECT_TRUE(result.errors.empty()) << xml;
  }
}
