/*
 * Checks the Lua generated for a Shader element in two ways: as text, by cutting the builder calls
 * out of the generated init, and by running the whole program against mocks that record each call.
 * The text shows exact quoting and line order; the run shows what the shader object receives once
 * Lua has undone the quoting. Each test loads its own document first, since generation and the
 * program both work from the loaded one.
 */
#include "engine/script/ShaderParser.h"

#include "engine/script/ElementGeneratorTestFixture.h"

#include <gmock/gmock.h>

#include <sstream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// In Lua 0 counts as true, so the expression gives 0 while the game runs and 1 otherwise. The
// helpers below use this line as the start mark of the definition.
constexpr const char* kGizmo = "model.gizmoEnabled = isRunning() and 0 or 1\n";

class ShaderParserTest : public ElementGeneratorTest {
 protected:
  // The shader's text from the line after the gizmo line to the closing of
  // its `init`.
  std::string definition(const std::string& xml, const std::string& id = "1") {
    load(xml);
    return definitionOf(id);
  }
  // Generates from the document as it stands, so a test can load it, change its nodes and then
  // call this.
  std::string definitionOf(const std::string& id) {
    const std::string text = generate(id).script;
    const std::size_t start = text.find(kGizmo);
    // The last closing is taken, so an earlier "end" in the generated text cannot cut the
    // definition short.
    const std::size_t end = text.rfind("end\n}\n");
    // With a mark missing, the whole script is returned in the message, so the failed comparison
    // shows what was generated.
    if (start == std::string::npos || end == std::string::npos || end < start) return "no shader frame in " + text;
    return text.substr(start + std::string(kGizmo).size(), end - start - std::string(kGizmo).size());
  }
};

TEST_F(ShaderParserTest, theWorkedExampleReplaysTheDefinitionThenInitialises) {
  load(R"(<Quillmoor3D><Shader id="1" name="Glow">
            <ShaderParam name="speed" type="float" value="2.0"/>
            <ShaderChannel name="tex0" picture="stone.jpg"/>
            <PixelShader><ShaderCode id="code"/></PixelShader>
          </Shader></Quillmoor3D>)");
  // Set on the node, because an XML parser turns a line feed written inside an attribute into a
  // space. The walker makes one statement of each line and drops the indent of the second.
  byId("code").append_attribute("code") = "float t = 2.0;\n  t = t * 0.5;";
  // The empty line after init comes from the parameter's commands, which are appended even when
  // there are none; each ShaderParam in a document adds one.
  EXPECT_EQ(definitionOf("1"),
            "model:addParam(\"speed\", \"float\", \"2.0\")\n"
            "model:addChannel(\"tex0\", \"Picture\", \"stone.jpg\", \"\")\n"
            "model:beginPixel()\n"
            "model:addStatement(\"float t = 2.0;\")\n"
            "model:addStatement(\"t = t * 0.5;\")\n"
            "model:init()\n"
            "\n");
}

TEST_F(ShaderParserTest, aShaderWithoutChildrenOnlyInitialises) {
  EXPECT_EQ(definition(R"(<Quillmoor3D><Shader id="1"/></Quillmoor3D>)"), "model:init()\n");
}

// The shader sits in a group, a place where attaching could be expected, yet the overridden emit
// step writes nothing.
TEST_F(ShaderParserTest, aShaderIsNeverAttachedToTheScene) {
  load(R"(<Quillmoor3D><Group id="9"><Shader id="1" name="Glow"><PixelShader/></Shader></Group></Quillmoor3D>)");
  EXPECT_THAT(generate("1").script, Not(HasSubstr("addToScene")));
}

TEST_F(ShaderParserTest, textsAreQuotedOnOneLine) {
  pugi::xml_node root = load(R"(<Quillmoor3D><Shader id="1"><ShaderParam/><PixelShader><ShaderCode/></PixelShader>
                                </Shader></Quillmoor3D>)");
  pugi::xml_node shader = root.child("Shader");
  // Holds every case of the quoting: the quote and backslash gain a backslash, the line feed
  // becomes \n, the carriage return vanishes and the tab stays raw.
  shader.child("ShaderParam").append_attribute("name") = "a\"b\\c\nd\re\tf";
  shader.child("PixelShader").child("ShaderCode").append_attribute("code") = "x = \"q\\\"\tr\r;";
  EXPECT_EQ(definitionOf("1"),
            "model:addParam(\"a\\\"b\\\\c\\nde\tf\", \"float\", \"\")\n"
            "model:beginPixel()\n"
            "model:addStatement(\"x = \\\"q\\\\\\\"\tr;\")\n"
            "model:init()\n"
            "\n");
  // When the program runs, the name holds a real line feed again, so its recorded call is split
  // into two entries.
  const std::vector<std::string> calls = runWithMocks(program());
  EXPECT_THAT(calls, ::testing::IsSupersetOf({"Shader:addParam(\"a\"b\\c", "de\tf\", \"float\", \"\")",
                                               "Shader:addStatement(\"x = \"q\\\"\tr;\")"}));
}

// A missing type becomes "float" and a missing channel source "Picture"; other missing texts
// arrive empty. Two parameters leave two empty lines after init, the channel none.
TEST_F(ShaderParserTest, absentAttributesArriveAsTheWalkersDefaults) {
  EXPECT_EQ(definition(R"(<Quillmoor3D><Shader id="1">
                            <ShaderParam name="tint" type="color"/><ShaderChannel name="tex0"/><ShaderParam/>
                          </Shader></Quillmoor3D>)"),
            "model:addParam(\"tint\", \"color\", \"\")\n"
            "model:addChannel(\"tex0\", \"Picture\", \"\", \"\")\n"
            "model:addParam(\"\", \"float\", \"\")\n"
            "model:init()\n"
            "\n"
            "\n");
}

// The late parameter stays behind both stages, and the unknown child leaves no line. Functions are
// closed by a call, whereas a stage has only its begin call.
TEST_F(ShaderParserTest, linesFollowTheDocumentNotTheKindOfChild) {
  EXPECT_EQ(definition(R"(<Quillmoor3D><Shader id="1">
                            <VertexShader><ShaderCode code="a;"/></VertexShader>
                            <PixelShader><ShaderCode code="b;"/></PixelShader>
                            <ShaderParam name="late" value="1.0"/>
                            <Unknown/>
                            <Function name="half"><ShaderReturn value="0.5"/></Function>
                          </Shader></Quillmoor3D>)"),
            "model:beginVertex()\n"
            "model:addStatement(\"a;\")\n"
            "model:beginPixel()\n"
            "model:addStatement(\"b;\")\n"
            "model:addParam(\"late\", \"float\", \"1.0\")\n"
            "model:beginFunction(\"float half()\")\n"
            "model:addStatement(\"return 0.5;\")\n"
            "model:endFunction()\n"
            "model:init()\n"
            "\n");
}

// As every asset attribute reaches the engine: by the name the asset
// loader stores the picture under, in the editor and in a published game.
TEST_F(ShaderParserTest, aChannelsPictureIsNamedAsTheAssetLoaderStoresIt) {
  struct Case {
    const char* written;
    const char* stored;
  };
  // The rows cover the "local:" prefix turned into "local_", a path beginning with a number put in
  // lower case, and names that pass unchanged, the empty one included.
  for (const Case& item : {Case{"local:Checker.png", "local_Checker.png"},
                           Case{"1234567/Trees/Oak.PNG", "1234567/trees/oak.png"}, Case{"stone.jpg", "stone.jpg"},
                           Case{"../up.png", "../up.png"}, Case{"", ""}}) {
    SCOPED_TRACE(item.written);
    pugi::xml_document document;
    pugi::xml_node channel = document.append_child("Quillmoor3D").append_child("Shader");
    // At this point the variable still holds the Shader node; the id must be set before it moves
    // on to the channel, as definition() looks for id 1.
    channel.append_attribute("id") = "1";
    channel = channel.append_child("ShaderChannel");
    channel.append_attribute("name") = "tex0";
    channel.append_attribute("picture") = item.written;
    std::ostringstream text;
    document.save(text, "", pugi::format_raw);
    EXPECT_EQ(definition(text.str()),
              std::string("model:addChannel(\"tex0\", \"Picture\", \"") + item.stored + "\", \"\")\nmodel:init()\n");
  }
}

// ElseIf and Else are nested inside If in the document but come out side by side: each block is
// closed before the next header opens. The whole number 1 is written as 1.0 in the condition.
TEST_F(ShaderParserTest, branchesBecomeBlockPairsInOrder) {
  EXPECT_EQ(definition(R"(<Quillmoor3D><Shader id="1"><PixelShader>
                            <If var="x" gt="1"><ShaderCode code="a;"/>
                              <ElseIf var="x" ls="0"><ShaderCode code="b;"/></ElseIf>
                              <Else><ShaderCode code="c;"/></Else>
                            </If>
                          </PixelShader></Shader></Quillmoor3D>)"),
            "model:beginPixel()\n"
            "model:beginBlock(\"if (x > 1.0)\")\n"
            "model:addStatement(\"a;\")\n"
            "model:endBlock()\n"
            "model:beginBlock(\"else if (x < 0.0)\")\n"
            "model:addStatement(\"b;\")\n"
            "model:endBlock()\n"
            "model:beginBlock(\"else\")\n"
            "model:addStatement(\"c;\")\n"
            "model:endBlock()\n"
            "model:init()\n");
}

// The bound 1e39 fits a double but lies beyond the largest 32-bit float, about 3.4e38. The error
// is reported twice: in the result, with the shader's name in front, and as a line of the script,
// without it.
TEST_F(ShaderParserTest, aLoopBoundThatIsNoFiniteNumberIsAnErrorNowAndWhenTheGameRuns) {
  load(R"(<Quillmoor3D><Shader id="1" name="Glow"><PixelShader>
            <For to="1e39"><ShaderCode code="a;"/></For>
          </PixelShader></Shader></Quillmoor3D>)");
  const ScriptResult result = generate("1");
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].message, "Shader 'Glow': For loop 'i': \"to\" is 1e39, not a finite number");
  // The loop is still written, with a count of 0, so its body never runs and the blocks stay
  // paired.
  EXPECT_EQ(definitionOf("1"),
            "model:beginPixel()\n"
            "model:reportError(\"For loop 'i': \\\"to\\\" is 1e39, not a finite number\")\n"
            "model:beginBlock(\"for (int zrv_loop0 = 0; zrv_loop0 < 0; ++zrv_loop0)\")\n"
            "model:addStatement(\"float i = 0.0 + float(zrv_loop0) * 1.0;\")\n"
            "model:addStatement(\"a;\")\n"
            "model:endBlock()\n"
            "model:init()\n");
  EXPECT_THAT(runWithMocks(program()),
              ::testing::Contains("Shader:reportError(\"For loop 'i': \"to\" is 1e39, not a finite number\")"));
}

TEST_F(ShaderParserTest, commandsInParametersRunOnceTheShaderIsBuilt) {
  // The raw string needs the xml delimiter, because the Lua text in it contains a parenthesis
  // followed by a quote, which would end a plain one.
  load(R"xml(<Quillmoor3D><Shader id="1" name="Glow" target="scene" depthWrite="1">
            <ShaderParam name="speed" value="2.0"><Probe lua="print('nested sees ' .. model.kind)"/><Pending/></ShaderParam>
            <PixelShader><ShaderCode code="b;"/><Probe lua="print('never')"/></PixelShader>
          </Shader></Quillmoor3D>)xml");
  const ScriptResult result = generate("1");
  // Only Pending fails, and its error does not keep the rest of the shader from being generated.
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].message, "The generator of 'Pending' is not built yet");

  const std::vector<std::string> calls = runWithMocks(program());
  // The list must match whole and in order. The parameter's Probe prints after init and sees the
  // shader as model; the Probe in the pixel stage is not run but becomes a comment statement, so
  // 'never' is absent. depthWrite is set last, after the nested commands.
  EXPECT_THAT(calls, ElementsAreArray({
                         "Shader.new()",
                         "Shader.level = \"\"",
                         "Shader.xmlId = 1",
                         "Shader.name = \"Glow\"",
                         "Shader.target = \"scene\"",
                         "Shader.gizmoEnabled = 1",
                         "Shader:addParam(\"speed\", \"float\", \"2.0\")",
                         "Shader:beginPixel()",
                         "Shader:addStatement(\"b;\")",
                         "Shader:addStatement(\"// unsupported block: Probe\")",
                         "Shader:init()",
                         "print nested sees Shader",
                         "Shader.depthWrite = 1",
                     }));
}

}  // namespace
