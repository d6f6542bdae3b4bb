#include "engine/shaders/ShaderStatementWalker.h"

#include "engine/shaders/ShaderDefinitionHandler.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <string>
#include <vector>

using namespace Zorvane3D;

namespace {

// Writes every call as one readable line and checks the pairing rules the
// receivers rely on.
class RecordingHandler : public ShaderDefinitionHandler {
public:
  std::vector<std::string> calls;
  int openBlocks = 0;
  int deepestBlock = 0;
  bool inFunction = false;
  std::vector<std::string> faults;

  void addParam(const std::string& name, const std::string& type, const std::string& value) override {
    calls.push_back("param(" + name + ", " + type + ", " + value + ")");
  }
  void addChannel(const std::string& name, const std::string& source, const std::string& picture,
                  const std::string& shader) override {
    calls.push_back("channel(" + name + ", " + source + ", " + picture + ", " + shader + ")");
  }
  void beginVertex() override { beginStage("vertex"); }
  void beginPixel() override { beginStage("pixel"); }
  void beginFunction(const std::string& signature) override {
    if (inFunction || openBlocks != 0) faults.push_back("function begun inside a function or block");
    inFunction = true;
    calls.push_back("function " + signature);
  }
  void endFunction() override {
    if (!inFunction || openBlocks != 0) faults.push_back("unpaired endFunction");
    inFunction = false;
    calls.push_back("endFunction");
  }
  void addStatement(const std::string& text) override { calls.push_back(text); }
  void beginBlock(const std::string& header) override {
    deepestBlock = std::max(deepestBlock, ++openBlocks);
    calls.push_back("begin " + header);
  }
  void endBlock() override {
    if (--openBlocks < 0) faults.push_back("endBlock without a block");
    calls.push_back("end");
  }

private:
  void beginStage(const char* stage) {
    if (inFunction || openBlocks != 0) faults.push_back("stage begun inside a function or block");
    calls.push_back(stage);
  }
};

RecordingHandler walkNode(const pugi::xml_node& shader) {
  RecordingHandler handler;
  ShaderStatementWalker::walkDefinition(shader, handler);
  EXPECT_EQ(handler.openBlocks, 0);
  EXPECT_FALSE(handler.inFunction);
  EXPECT_TRUE(handler.faults.empty()) << handler.faults.front();
  return handler;
}

// The calls for a `Shader` element with the given children.
std::vector<std::string> walk(const std::string& children) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(("<Shader name='s' target='Screen'>" + children + "</Shader>").c_str()))
      << children;
  return walkNode(document.first_child()).calls;
}

struct WalkCase {
  const char* children;
  std::vector<std::string> expected;
};

void expectWalks(const std::vector<WalkCase>& cases) {
  for (const WalkCase& c : cases) {
    EXPECT_EQ(walk(c.children), c.expected) << c.children;
  }
}

using Calls = std::vector<std::string>;

}  // namespace

TEST(ShaderStatementWalker, definitionLevelElementsAreReportedInDocumentOrderWithTheirDefaults) {
  expectWalks({
      {"", {}},
      {"<Unknown><Var var='x'/></Unknown>", {}},
      {"<ShaderParam name='speed' type='float' value='2.0'/><ShaderChannel name='tex0' picture='stone.jpg'/>",
       {"param(speed, float, 2.0)", "channel(tex0, Picture, stone.jpg, )"}},
      {"<ShaderParam name='gain'/><ShaderParam name='e' type='' value=''/>",
       {"param(gain, float, )", "param(e, , )"}},
      {"<ShaderChannel name='prev' source='Shader' shader='blur'/><ShaderChannel source=''/>",
       {"channel(prev, Shader, , blur)", "channel(, , , )"}},
      {"<PixelShader><Var var='c' value='tint'/></PixelShader><ShaderParam name='tint' type='color' value='1,0,0,1'/>",
       {"pixel", "vec4 c = tint;", "param(tint, color, 1,0,0,1)"}},
  });
}

TEST(ShaderStatementWalker, parameterTypesReplaceBuiltinsAndTheLaterParameterWins) {
  expectWalks({
      {"<ShaderParam name='uv' type='vec3'/><PixelShader><Var var='a' value='uv'/></PixelShader>",
       {"param(uv, vec3, )", "pixel", "vec3 a = uv;"}},
      {"<ShaderParam name='p' type='vec2'/><ShaderParam name='p' type='mat3'/><VertexShader><Var var='a' "
       "value='p'/></VertexShader>",
       {"param(p, vec2, )", "param(p, mat3, )", "vertex", "mat3 a = p;"}},
  });
}

TEST(ShaderStatementWalker, eachStageDeclaresIntoItsOwnCopyOfTheTypes) {
  expectWalks({
      {"<PixelShader><Var var='a' value='uv'/></PixelShader>"
       "<VertexShader><Var var='b' value='a'/></VertexShader>"
       "<PixelShader><Var var='c' value='a'/></PixelShader>",
       {"pixel", "vec2 a = uv;", "vertex", "float b = a;", "pixel", "float c = a;"}},
      // Branch and loop bodies share the table of their stage.
      {"<PixelShader><If var='x'><Var var='a' value='uv'/></If><For><Var var='b' value='normal'/></For>"
       "<Var var='c' value='a'/><Var var='d' value='b'/></PixelShader>"
       "<VertexShader><Var var='e' value='a'/></VertexShader>",
       {"pixel", "begin if (x != 0.0)", "vec2 a = uv;", "end", "begin for (float i = 0.0; i <= 0.0; i += 1.0)",
        "vec3 b = normal;", "end", "vec2 c = a;", "vec3 d = b;", "vertex", "float e = a;"}},
      // A function's declarations stay inside it.
      {"<Function name='f'><ShaderCode code='x;'/><Var var='a' value='uv'/></Function>"
       "<PixelShader><Var var='b' value='a'/></PixelShader>",
       {"function void f()", "x;", "vec2 a = uv;", "endFunction", "pixel", "float b = a;"}},
  });
}

TEST(ShaderStatementWalker, variablesAreDeclaredWithTheTypeOfTheirValue) {
  expectWalks({
      {"<PixelShader><Var var='x'/></PixelShader>", {"pixel", "float x = 0.0;"}},
      {"<PixelShader><Var var='x' value=' '/></PixelShader>", {"pixel", "float x = 0.0;"}},
      {"<PixelShader><Var var='x' value='5'/></PixelShader>", {"pixel", "float x = 5.0;"}},
      {"<PixelShader><Var var='x' value='vec3(1.0)'/></PixelShader>", {"pixel", "vec3 x = vec3(1.0);"}},
      {"<PixelShader><Var var='x' value='uv * 2.0'/></PixelShader>", {"pixel", "vec2 x = uv * 2.0;"}},
      {"<PixelShader><Var value='5'/><Var var='' value='5'/></PixelShader>", {"pixel"}},
      // A redeclaration overwrites the known type.
      {"<PixelShader><Var var='x' value='uv'/><Var var='x' value='1'/><Var var='y' value='x'/></PixelShader>",
       {"pixel", "vec2 x = uv;", "float x = 1.0;", "float y = x;"}},
  });
}

TEST(ShaderStatementWalker, setAndIncrementNeedBothVariableAndValue) {
  expectWalks({
      {"<PixelShader><Set var='x'/><Increment var='x'/><Set value='1'/><Increment var='' value='1'/></PixelShader>",
       {"pixel"}},
      {"<PixelShader><Set var='x' value='1'/><Increment var='x' value='1'/><Set var='c' value=' uv.x '/>"
       "</PixelShader>",
       {"pixel", "x = 1.0;", "x += 1.0;", "c = uv.x;"}},
  });
}

TEST(ShaderStatementWalker, loopHeadersPointTheStepTowardTheEndAndRunAtMost4096Times) {
  const struct {
    const char* attributes;
    const char* header;
  } cases[] = {
      {"", "for (float i = 0.0; i <= 0.0; i += 1.0)"},
      {"to='10'", "for (float i = 0.0; i <= 10.0; i += 1.0)"},
      {"from='10' to='0'", "for (float i = 10.0; i >= 0.0; i += -1.0)"},
      {"to='100000'", "for (float i = 0.0; i <= 4095.0; i += 1.0)"},
      {"to='4095'", "for (float i = 0.0; i <= 4095.0; i += 1.0)"},
      {"to='4096'", "for (float i = 0.0; i <= 4095.0; i += 1.0)"},
      {"from='0' to='-100000'", "for (float i = 0.0; i >= -4095.0; i += -1.0)"},
      {"to='10000' step='0.5'", "for (float i = 0.0; i <= 2047.5; i += 0.5)"},
      {"from='0' to='1' step='0'", "for (float i = 0.0; i <= 1.0; i += 1.0)"},
      {"from='1' to='0' step='0'", "for (float i = 1.0; i >= 0.0; i += -1.0)"},
      {"from='0' to='10' step='-2'", "for (float i = 0.0; i <= 10.0; i += 2.0)"},
      {"from='10' to='0' step='2'", "for (float i = 10.0; i >= 0.0; i += -2.0)"},
      {"from='5' to='5' step='-1'", "for (float i = 5.0; i <= 5.0; i += 1.0)"},
      {"var='k' from='1e3' to='+2' step='-0.25'", "for (float k = 1000.0; k >= 2.0; k += -0.25)"},
      {"to='1000000' step='1000'", "for (float i = 0.0; i <= 1e+06; i += 1000.0)"},
      {"from='-3e38' to='3e38'", "for (float i = -3e+38; i <= -3e+38; i += 1.0)"},
      // Names, expressions and unreadable numbers stay as written, with "<=".
      {"to='count'", "for (float i = 0.0; i <= count; i += 1.0)"},
      {"from='10' to='n' step='-1'", "for (float i = 10.0; i <= n; i += -1.0)"},
      {"to='1e39'", "for (float i = 0.0; i <= 1e39; i += 1.0)"},
      {"to='inf'", "for (float i = 0.0; i <= inf; i += 1.0)"},
      {"from='' to='3'", "for (float i = ; i <= 3.0; i += 1.0)"},
      {"var=''", "for (float  = 0.0;  <= 0.0;  += 1.0)"},
  };
  for (const auto& c : cases) {
    const std::string loop = std::string("<PixelShader><For ") + c.attributes + "/></PixelShader>";
    EXPECT_EQ(walk(loop), (Calls{"pixel", std::string("begin ") + c.header, "end"})) << c.attributes;
  }
}

TEST(ShaderStatementWalker, theLoopVariableIsAFloatInsideTheBody) {
  expectWalks({
      {"<ShaderParam name='k' type='vec2'/><PixelShader><For var='k' to='3'><Var var='a' value='k'/>"
       "<Increment var='total' value='k'/></For></PixelShader>",
       {"param(k, vec2, )", "pixel", "begin for (float k = 0.0; k <= 3.0; k += 1.0)", "float a = k;",
        "total += k;", "end"}},
  });
}

TEST(ShaderStatementWalker, conditionsBecomeIfHeaders) {
  expectWalks({
      {"<PixelShader><If/></PixelShader>", {"pixel", "begin if (false)", "end"}},
      {"<PixelShader><If var='x'/></PixelShader>", {"pixel", "begin if (x != 0.0)", "end"}},
      {"<PixelShader><If var='x' gt='1' ls='0'><Set var='x' value='0'/></If></PixelShader>",
       {"pixel", "begin if (x < 0.0 || x > 1.0)", "x = 0.0;", "end"}},
  });
}

TEST(ShaderStatementWalker, elseBranchesCloseThePreviousBranchWhetherSiblingsOrNested) {
  const Calls chain = {"pixel",           "begin if (x > 1.0)", "a;", "end", "begin else if (x < 0.0)", "b;", "end",
                       "begin else",      "c;",                 "end"};
  expectWalks({
      {"<PixelShader><If var='x' gt='1'><ShaderCode code='a;'/><ElseIf var='x' ls='0'><ShaderCode code='b;'/>"
       "</ElseIf><Else><ShaderCode code='c;'/></Else></If></PixelShader>",
       chain},
      {"<PixelShader><If var='x' gt='1'><ShaderCode code='a;'/><ElseIf var='x' ls='0'><ShaderCode code='b;'/>"
       "<Else><ShaderCode code='c;'/></Else></ElseIf></If></PixelShader>",
       chain},
      // What follows a branch child lands in the branch opened last.
      {"<PixelShader><If var='x'><Else/><ShaderCode code='late;'/></If><ShaderCode code='after;'/></PixelShader>",
       {"pixel", "begin if (x != 0.0)", "end", "begin else", "late;", "end", "after;"}},
      {"<PixelShader><If var='x'><If var='y'><Else><ShaderCode code='inner;'/></Else></If></If></PixelShader>",
       {"pixel", "begin if (x != 0.0)", "begin if (y != 0.0)", "end", "begin else", "inner;", "end", "end"}},
  });
}

TEST(ShaderStatementWalker, unknownAndMisplacedStatementsBecomeComments) {
  expectWalks({
      {"<PixelShader><Else><Var var='x'/></Else><ElseIf var='y'/><Sparkle/><Comment text='note'><Var var='z'/>"
       "</Comment>text<Function name='f'/></PixelShader>",
       {"pixel", "// unsupported block: Else", "// unsupported block: ElseIf", "// unsupported block: Sparkle",
        "// unsupported block: Function"}},
  });
}

TEST(ShaderStatementWalker, returnsCarryTheirValueAsAFloatLiteral) {
  expectWalks({
      {"<PixelShader><ShaderReturn value='1'/><ShaderReturn/><ShaderReturn value='uv.x'/></PixelShader>",
       {"pixel", "return 1.0;", "return;", "return uv.x;"}},
  });
}

TEST(ShaderStatementWalker, codeLinesAreTrimmedAndBlankLinesDropped) {
  pugi::xml_document document;
  pugi::xml_node shader = document.append_child("Shader");
  pugi::xml_node code = shader.append_child("PixelShader").append_child("ShaderCode");
  code.append_attribute("code") = "  float t = 2.0;\r\n\n \t \r\n  t = t * 0.5;  \r\n";
  EXPECT_EQ(walkNode(shader).calls, (Calls{"pixel", "float t = 2.0;", "t = t * 0.5;"}));

  // Written in a document the line feeds arrive as character references.
  EXPECT_EQ(walk("<VertexShader><ShaderCode code='a;&#10;&#10;  b; &#13;&#10;'/><ShaderCode/></VertexShader>"),
            (Calls{"vertex", "a;", "b;"}));
}

TEST(ShaderStatementWalker, functionsGetSignaturesFromTheirParametersAndFirstReturn) {
  expectWalks({
      {"<Function name='tint'><Var var='p' value='vec2(0.0)'/><Var var='t'/>"
       "<ShaderReturn value='vec3(p, t)'/></Function>",
       {"function vec3 tint(vec2 p, float t)", "return vec3(p, t);", "endFunction"}},
      {"<Function name='f'/>", {"function void f()", "endFunction"}},
      {"<Function><ShaderReturn value='1'/></Function><Function name=''/>", {}},
      // Parameters type the ones after them; a nameless Var still belongs to the run.
      {"<Function name='g'><Var var='p' value='uv'/><Var value='1'/><Var var='q' value='p'/></Function>",
       {"function void g(vec2 p, vec2 q)", "endFunction"}},
      // A Var after the first non-Var child is a local variable, and locals
      // of the body's top level type the return value.
      {"<Function name='h'><Var var='a' value='1'/><ShaderCode code='a *= 2.0;'/><Var var='c' value='vec4(a)'/>"
       "<If var='a'><ShaderReturn value='c'/></If></Function>",
       {"function vec4 h(float a)", "a *= 2.0;", "vec4 c = vec4(a);", "begin if (a != 0.0)", "return c;", "end",
        "endFunction"}},
      // Text ends the parameters too.
      {"<Function name='k'><Var var='a'/>note<Var var='b'/></Function>",
       {"function void k(float a)", "float b = 0.0;", "endFunction"}},
      {"<Function name='m'><ShaderReturn/></Function>", {"function void m()", "return;", "endFunction"}},
      // Functions see every parameter of the shader, also later ones.
      {"<Function name='n'><ShaderReturn value='tint'/></Function><ShaderParam name='tint' type='color'/>",
       {"function vec4 n()", "return tint;", "endFunction", "param(tint, color, )"}},
  });
}

namespace {

// A stage whose statements nest `depth` levels deep: each level is made by
// `wrap`, which returns the node to put the next level into.
template <typename Wrap>
pugi::xml_node nestedStage(pugi::xml_document& document, int depth, Wrap wrap) {
  pugi::xml_node shader = document.append_child("Shader");
  pugi::xml_node node = shader.append_child("PixelShader");
  for (int i = 0; i < depth; ++i) node = wrap(node);
  node.append_child("ShaderReturn").append_attribute("value") = "uv";
  return shader;
}

pugi::xml_node nestIf(pugi::xml_node parent) {
  pugi::xml_node child = parent.append_child("If");
  child.append_attribute("var") = "x";
  return child;
}

pugi::xml_node nestFor(pugi::xml_node parent) { return parent.append_child("For"); }

long count(const Calls& calls, const std::string& call) { return std::count(calls.begin(), calls.end(), call); }

}  // namespace

TEST(ShaderStatementWalker, blocksNestUpToTheCap) {
  const int cap = ShaderStatementWalker::maxNestingDepth;
  pugi::xml_document document;
  const RecordingHandler handler = walkNode(nestedStage(document, cap, nestIf));
  EXPECT_EQ(handler.deepestBlock, cap);
  EXPECT_EQ(count(handler.calls, "return uv;"), 1);
  EXPECT_EQ(count(handler.calls, "// block nested too deeply: If"), 0);
}

TEST(ShaderStatementWalker, aBlockBeyondTheCapBecomesACommentAndTheWalkGoesOn) {
  const int cap = ShaderStatementWalker::maxNestingDepth;
  pugi::xml_document document;
  pugi::xml_node shader = nestedStage(document, cap + 1, nestIf);
  shader.child("PixelShader").append_child("ShaderCode").append_attribute("code") = "after;";
  const RecordingHandler handler = walkNode(shader);
  EXPECT_EQ(handler.deepestBlock, cap);
  EXPECT_EQ(count(handler.calls, "// block nested too deeply: If"), 1);
  EXPECT_EQ(count(handler.calls, "return uv;"), 0);
  EXPECT_EQ(handler.calls.back(), "after;");
}

TEST(ShaderStatementWalker, tenThousandNestedIfsDoNotExhaustTheStack) {
  pugi::xml_document document;
  const RecordingHandler handler = walkNode(nestedStage(document, 10000, nestIf));
  EXPECT_EQ(handler.deepestBlock, ShaderStatementWalker::maxNestingDepth);
  EXPECT_EQ(count(handler.calls, "// block nested too deeply: If"), 1);
}

TEST(ShaderStatementWalker, tenThousandNestedLoopsDoNotExhaustTheStack) {
  pugi::xml_document document;
  const RecordingHandler handler = walkNode(nestedStage(document, 10000, nestFor));
  EXPECT_EQ(handler.deepestBlock, ShaderStatementWalker::maxNestingDepth);
  EXPECT_EQ(count(handler.calls, "// block nested too deeply: For"), 1);
}

// Each ElseIf inside the previous one gives a flat chain of blocks, but the
// walk still descends once per level.
TEST(ShaderStatementWalker, tenThousandNestedElseBranchesDoNotExhaustTheStack) {
  pugi::xml_document document;
  pugi::xml_node shader = nestedStage(document, 1, nestIf);
  pugi::xml_node branch = shader.child("PixelShader").child("If");
  for (int i = 0; i < 10000; ++i) {
    branch = branch.append_child(i % 2 ? "Else" : "ElseIf");
    branch.append_attribute("var") = "y";
  }
  const RecordingHandler handler = walkNode(shader);
  EXPECT_EQ(handler.deepestBlock, 1);
  EXPECT_EQ(count(handler.calls, "begin else if (y != 0.0)") + count(handler.calls, "begin else"),
            ShaderStatementWalker::maxNestingDepth - 1);
  EXPECT_EQ(count(handler.calls, "// block nested too deeply: ElseIf") +
                count(handler.calls, "// block nested too deeply: Else"),
            1);
}

TEST(ShaderStatementWalker, aFunctionWhoseReturnLiesTenThousandLevelsDeepIsTypedAndWalked) {
  pugi::xml_document document;
  pugi::xml_node shader = document.append_child("Shader");
  pugi::xml_node function = shader.append_child("Function");
  function.append_attribute("name") = "deep";
  pugi::xml_node node = function;
  for (int i = 0; i < 10000; ++i) node = nestIf(node);
  node.append_child("ShaderReturn").append_attribute("value") = "normal";
  const RecordingHandler handler = walkNode(shader);
  EXPECT_EQ(handler.calls.front(), "function vec3 deep()");
  EXPECT_EQ(handler.calls.back(), "endFunction");
  EXPECT_EQ(handler.deepestBlock, ShaderStatementWalker::maxNestingDepth);
}
