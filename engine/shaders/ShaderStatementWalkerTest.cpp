/*
 * Feeds small `Shader` documents, parsed from text or built node by node, to ShaderStatementWalker
 * and checks the calls it makes on a recording handler. The handler turns each call into one line
 * of text, so a test can compare a whole walk, order included, with a list of strings. Both ways
 * of building a document end in walkNode, which also checks that blocks and functions were closed
 * properly. The later tests build very deep trees in loops and look at counts and block depth
 * instead of full lists. An expected string is the exact text handed to the handler, so a change
 * in spacing or number format breaks these tests.
 */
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
  // Holds calls of all kinds in one list, so the order between, say, a parameter and a stage is
  // checked too.
  std::vector<std::string> calls;
  // Blocks begun and not yet ended. It must be back at 0 whenever a function or stage begins, a
  // function ends, or the walk finishes.
  int openBlocks = 0;
  // The highest value openBlocks has reached; it does not fall when blocks close, so the nesting
  // tests can read it after the walk.
  int deepestBlock = 0;
  bool inFunction = false;
  // Broken pairing rules are collected here and not asserted on the spot; walkNode reports them
  // once the walk is over.
  std::vector<std::string> faults;

  // Empty arguments leave their separators in place, so a missing value shows up as "param(gain,
  // float, )".
  void addParam(const std::string& name, const std::string& type, const std::string& value) override {
    calls.push_back("param(" + name + ", " + type + ", " + value + ")");
  }
  void addChannel(const std::string& name, const std::string& source, const std::string& picture,
                  const std::string& shader) override {
    calls.push_back("channel(" + name + ", " + source + ", " + picture + ", " + shader + ")");
  }
  void beginVertex() override { beginStage("vertex"); }
  void beginPixel() override { beginStage("pixel"); }
  // The state is updated even after a fault, so the recording goes on and the first fault stays at
  // the front of the list.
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
  // Statements are stored without a prefix, which lets the tests quote the shader text as it is.
  void addStatement(const std::string& text) override { calls.push_back(text); }
  // The counter goes up before the comparison, so a single block that is not nested gives a depth
  // of 1.
  void beginBlock(const std::string& header) override {
    deepestBlock = std::max(deepestBlock, ++openBlocks);
    calls.push_back("begin " + header);
  }
  // A surplus end takes the counter to -1 and leaves a fault behind, so a later beginBlock that
  // brings it back to 0 cannot hide the mistake.
  void endBlock() override {
    if (--openBlocks < 0) faults.push_back("endBlock without a block");
    calls.push_back("end");
  }
  void reportError(const std::string& message) override { calls.push_back("error " + message); }

private:
  // Stages have no closing call: one lasts until the next stage, function or end of the walk. The
  // only thing to check is that nothing is still open when it begins.
  void beginStage(const char* stage) {
    if (inFunction || openBlocks != 0) faults.push_back("stage begun inside a function or block");
    calls.push_back(stage);
  }
};

// Walks one `Shader` node with a fresh handler and returns the handler, so callers can read the
// depth as well as the calls. The message with `faults.front()` is evaluated only when the
// expectation fails, that is, when the list has an entry; on an empty list it is not touched.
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
  // Owns the nodes that the walk reads, so it has to live until walkNode returns. The returned
  // strings are copies and outlive it.
  pugi::xml_document document;
  // The added element makes `children` a document with a single root, which first_child() then
  // returns. A parse error is reported with the offending text but does not stop the test.
  EXPECT_TRUE(document.load_string(("<Shader name='s' target='Screen'>" + children + "</Shader>").c_str()))
      << children;
  return walkNode(document.first_child()).calls;
}

// One row of a table test: the markup inside the `Shader` element and the complete list of calls
// it must produce.
struct WalkCase {
  const char* children;
  std::vector<std::string> expected;
};

// Each row gets its own document and handler, so rows cannot affect one another. A mismatch prints
// the markup to show which row failed, and the remaining rows still run.
void expectWalks(const std::vector<WalkCase>& cases) {
  for (const WalkCase& c : cases) {
    EXPECT_EQ(walk(c.children), c.expected) << c.children;
  }
}

using Calls = std::vector<std::string>;

}  // namespace

// Defaults apply to absent attributes only: without `type` a parameter is a float, but `type=''`
// stays empty, and `source` falls back to "Picture" in the same way. In the last row the pixel
// stage comes before the parameter it uses, yet `c` is a vec4, so parameter types must be
// collected before any stage is walked.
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

// The built-in `uv` is a vec2, but a parameter of that name makes it a vec3. When `p` is declared
// twice both calls are still reported, and only the type lookup settles on the later mat3.
TEST(ShaderStatementWalker, parameterTypesReplaceBuiltinsAndTheLaterParameterWins) {
  expectWalks({
      {"<ShaderParam name='uv' type='vec3'/><PixelShader><Var var='a' value='uv'/></PixelShader>",
       {"param(uv, vec3, )", "pixel", "vec3 a = uv;"}},
      {"<ShaderParam name='p' type='vec2'/><ShaderParam name='p' type='mat3'/><VertexShader><Var var='a' "
       "value='p'/></VertexShader>",
       {"param(p, vec2, )", "param(p, mat3, )", "vertex", "mat3 a = p;"}},
  });
}

// A name declared in one stage is unknown in the next, where its type falls back to float: `a` is
// a vec2 in the first pixel stage, but `b = a` and `c = a` are floats afterwards. Inside a stage,
// types learned in an `If` or `For` body remain known after the block closes, although the GLSL
// variable itself is out of scope there.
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
       {"pixel", "begin if (x != 0.0)", "vec2 a = uv;", "end",
        "begin for (int zrv_loop0 = 0; zrv_loop0 < 1; ++zrv_loop0)", "float i = 0.0 + float(zrv_loop0) * 1.0;",
        "vec3 b = normal;", "end", "vec2 c = a;", "vec3 d = b;", "vertex", "float e = a;"}},
      // A function's declarations stay inside it.
      {"<Function name='f'><ShaderCode code='x;'/><Var var='a' value='uv'/></Function>"
       "<PixelShader><Var var='b' value='a'/></PixelShader>",
       {"function void f()", "x;", "vec2 a = uv;", "endFunction", "pixel", "float b = a;"}},
  });
}

// The leading term decides the type, so `uv * 2.0` gives a vec2. A missing or blank value becomes
// 0.0, while a `Var` without a name produces no call at all.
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

// A statement lacking either attribute is dropped without a comment statement or an error. Values
// are trimmed and plain integers become float literals, as in a declaration.
TEST(ShaderStatementWalker, setAndIncrementNeedBothVariableAndValue) {
  expectWalks({
      {"<PixelShader><Set var='x'/><Increment var='x'/><Set value='1'/><Increment var='' value='1'/></PixelShader>",
       {"pixel"}},
      {"<PixelShader><Set var='x' value='1'/><Increment var='x' value='1'/><Set var='c' value=' uv.x '/>"
       "</PixelShader>",
       {"pixel", "x = 1.0;", "x += 1.0;", "c = uv.x;"}},
  });
}

// With three numeric bounds the number of runs is the whole steps between them plus one, capped at
// 4096: 0 to 10 gives 11, and 0 to 4094.5 gives 4094 + 1 = 4095. The sign of the step follows the
// bounds, not the attribute, so 0 to 10 with step -2 counts by 2.0 and runs 6 times. A step of 0
// is replaced by 1.0 or -1.0, whichever leads toward the end. The count needs some tolerance: in
// double arithmetic 0.3 / 0.1 falls just below 3, and cutting it off would lose the fourth run.
TEST(ShaderStatementWalker, numericLoopsCountTheirStepsTowardTheEndWithAnIntegerAndRunAtMost4096Times) {
  const struct {
    const char* attributes;
    int count;
    const char* variable;
  } cases[] = {
      {"", 1, "float i = 0.0 + float(zrv_loop0) * 1.0;"},
      {"to='10'", 11, "float i = 0.0 + float(zrv_loop0) * 1.0;"},
      {"from='10' to='0'", 11, "float i = 10.0 + float(zrv_loop0) * -1.0;"},
      {"to='100000'", 4096, "float i = 0.0 + float(zrv_loop0) * 1.0;"},
      {"to='4094.5'", 4095, "float i = 0.0 + float(zrv_loop0) * 1.0;"},
      {"to='4095'", 4096, "float i = 0.0 + float(zrv_loop0) * 1.0;"},
      {"to='4096'", 4096, "float i = 0.0 + float(zrv_loop0) * 1.0;"},
      {"from='0' to='-100000'", 4096, "float i = 0.0 + float(zrv_loop0) * -1.0;"},
      {"to='10000' step='0.5'", 4096, "float i = 0.0 + float(zrv_loop0) * 0.5;"},
      {"from='0' to='1' step='0'", 2, "float i = 0.0 + float(zrv_loop0) * 1.0;"},
      {"from='1' to='0' step='0'", 2, "float i = 1.0 + float(zrv_loop0) * -1.0;"},
      {"from='0' to='10' step='-2'", 6, "float i = 0.0 + float(zrv_loop0) * 2.0;"},
      {"from='10' to='0' step='2'", 6, "float i = 10.0 + float(zrv_loop0) * -2.0;"},
      {"from='5' to='5' step='-1'", 1, "float i = 5.0 + float(zrv_loop0) * 1.0;"},
      {"var='k' from='1e3' to='+2' step='-0.25'", 3993, "float k = 1000.0 + float(zrv_loop0) * -0.25;"},
      {"to='1000000' step='1000'", 1001, "float i = 0.0 + float(zrv_loop0) * 1000.0;"},
      {"from='-3e38' to='3e38'", 4096, "float i = -3e+38 + float(zrv_loop0) * 1.0;"},
      // Past 2^24 a float counter stops growing; the integer one does not,
      // and the start is written in full.
      {"from='16777216' to='16777300' step='1'", 85, "float i = 16777216.0 + float(zrv_loop0) * 1.0;"},
      // Bounds meant as whole steps apart count their last step.
      {"from='0' to='1' step='0.1'", 11, "float i = 0.0 + float(zrv_loop0) * 0.1;"},
      {"from='0' to='0.3' step='0.1'", 4, "float i = 0.0 + float(zrv_loop0) * 0.1;"},
      {"var=''", 1, "float  = 0.0 + float(zrv_loop0) * 1.0;"},
  };
  // The loop element has no children, so the block holds nothing but the line that computes the
  // float variable from the integer counter.
  for (const auto& c : cases) {
    const std::string loop = std::string("<PixelShader><For ") + c.attributes + "/></PixelShader>";
    const std::string count = std::to_string(c.count);
    EXPECT_EQ(walk(loop), (Calls{"pixel", "begin for (int zrv_loop0 = 0; zrv_loop0 < " + count + "; ++zrv_loop0)",
                                c.variable, "end"}))
        << c.attributes;
  }
}

// A single bound that is not a number is enough to choose this form. The run count cannot be
// computed in advance then, so the header takes the limit of 4096 and a test at the top of the
// body breaks out earlier. Bounds are put in parentheses so that an expression such as `a + 1`
// stays one operand; numeric ones still become float literals, 8 turning into 8.0.
TEST(ShaderStatementWalker, loopsWhoseBoundsAreExpressionsStopAtTheEndOrAfter4096Times) {
  const struct {
    const char* attributes;
    const char* variable;
    const char* end;
  } cases[] = {
      {"to='count'", "float i = (0.0) + float(zrv_loop0) * (1.0);", "if (!(i <= (count))) break;"},
      {"from='10' to='n' step='-1'", "float i = (10.0) + float(zrv_loop0) * (-1.0);", "if (!(i <= (n))) break;"},
      {"from='a + 1' to='8' step='s'", "float i = (a + 1) + float(zrv_loop0) * (s);", "if (!(i <= (8.0))) break;"},
      // Names that read as numbers are names.
      {"to='inf'", "float i = (0.0) + float(zrv_loop0) * (1.0);", "if (!(i <= (inf))) break;"},
      {"from='' to='3'", "float i = () + float(zrv_loop0) * (1.0);", "if (!(i <= (3.0))) break;"},
  };
  for (const auto& c : cases) {
    const std::string loop = std::string("<PixelShader><For ") + c.attributes + "/></PixelShader>";
    // The break test comes right after the variable it reads and before any statement of the body.
    const Calls expected = {"pixel", "begin for (int zrv_loop0 = 0; zrv_loop0 < 4096; ++zrv_loop0)", c.variable, c.end,
                            "end"};
    EXPECT_EQ(walk(loop), expected) << c.attributes;
  }
}

// A float reaches about 3.4e38, so 1e39 has no finite value. The loop is still written, with a
// limit of 0 and the default start and step, so its body is walked and every begin keeps its end.
// The error comes before the block and quotes the bound as a literal, which is why the long
// integer ends in ".0". If several bounds are refused, only the first is named: with -1e39 and
// 1e39 that is "from".
TEST(ShaderStatementWalker, aLoopBoundThatIsNoFiniteNumberIsReportedAndTheLoopRunsNoTime) {
  const struct {
    const char* attributes;
    const char* error;
  } cases[] = {
      {"to='1e39'", "For loop 'i': \"to\" is 1e39, not a finite number"},
      {"var='k' from='-1e39' to='1e39'", "For loop 'k': \"from\" is -1e39, not a finite number"},
      {"step='.5e40'", "For loop 'i': \"step\" is .5e40, not a finite number"},
      {"to='999999999999999999999999999999999999999'",
       "For loop 'i': \"to\" is 999999999999999999999999999999999999999.0, not a finite number"},
  };
  for (const auto& c : cases) {
    const std::string loop =
        std::string("<PixelShader><For ") + c.attributes + "><Var var='a' value='1'/></For></PixelShader>";
    // The loop variable is named both in the error and in the declaration, so the expected name is
    // taken from the row: `k` where the attributes set it, otherwise the default `i`.
    const std::string variable = std::string(c.attributes).find("var='k'") == std::string::npos ? "i" : "k";
    EXPECT_EQ(walk(loop), (Calls{"pixel", std::string("error ") + c.error,
                                 "begin for (int zrv_loop0 = 0; zrv_loop0 < 0; ++zrv_loop0)",
                                 "float " + variable + " = 0.0 + float(zrv_loop0) * 1.0;", "float a = 1.0;", "end"}))
        << c.attributes;
  }
}

// The number in the counter's name is the nesting depth, and an `If` counts as a level. The loop
// over `j` sits inside a `For` and an `If` and gets zrv_loop2, while the loop over `k`, directly
// inside the outer one, gets zrv_loop1. Nested counters therefore differ, so an inner loop cannot
// hide the counter that an outer one still needs.
TEST(ShaderStatementWalker, eachNestedLoopCountsWithItsOwnCounter) {
  expectWalks({
      {"<PixelShader><For to='1'><If var='x'><For var='j' to='2'/></If><For var='k'/></For></PixelShader>",
       {"pixel", "begin for (int zrv_loop0 = 0; zrv_loop0 < 2; ++zrv_loop0)", "float i = 0.0 + float(zrv_loop0) * 1.0;",
        "begin if (x != 0.0)", "begin for (int zrv_loop2 = 0; zrv_loop2 < 3; ++zrv_loop2)",
        "float j = 0.0 + float(zrv_loop2) * 1.0;", "end", "end",
        "begin for (int zrv_loop1 = 0; zrv_loop1 < 1; ++zrv_loop1)", "float k = 0.0 + float(zrv_loop1) * 1.0;", "end",
        "end"}},
  });
}

// The parameter `k` is a vec2, but the loop declares its own float `k`. The type table has to be
// updated before the body is walked, or `a` would be declared as a vec2 and initialised with a
// float.
TEST(ShaderStatementWalker, theLoopVariableIsAFloatInsideTheBody) {
  expectWalks({
      {"<ShaderParam name='k' type='vec2'/><PixelShader><For var='k' to='3'><Var var='a' value='k'/>"
       "<Increment var='total' value='k'/></For></PixelShader>",
       {"param(k, vec2, )", "pixel", "begin for (int zrv_loop0 = 0; zrv_loop0 < 4; ++zrv_loop0)",
        "float k = 0.0 + float(zrv_loop0) * 1.0;", "float a = k;", "total += k;", "end"}},
  });
}

// Without `var` there is nothing to compare and the condition is the constant false. A variable
// alone is tested against 0.0. With both limits the "less than" part comes first even though `gt`
// is written first, so the order of attributes does not affect the text.
TEST(ShaderStatementWalker, conditionsBecomeIfHeaders) {
  expectWalks({
      {"<PixelShader><If/></PixelShader>", {"pixel", "begin if (false)", "end"}},
      {"<PixelShader><If var='x'/></PixelShader>", {"pixel", "begin if (x != 0.0)", "end"}},
      {"<PixelShader><If var='x' gt='1' ls='0'><Set var='x' value='0'/></If></PixelShader>",
       {"pixel", "begin if (x < 0.0 || x > 1.0)", "x = 0.0;", "end"}},
  });
}

// A branch element inside an `If` ends the open block before beginning its own, so nesting in the
// document turns into a flat if / else if / else chain. The enclosing `If` must then issue just
// one final end for the whole chain. In the last row the `Else` belongs to the inner `If`, and the
// outer block stays open around it.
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

// An `Else` or `ElseIf` directly in a stage has no `If` to continue, so it is replaced as a whole:
// the `Var` inside it is not declared. `Comment` elements, with their children, and plain text
// leave no trace at all.
TEST(ShaderStatementWalker, unknownAndMisplacedStatementsBecomeComments) {
  expectWalks({
      {"<PixelShader><Else><Var var='x'/></Else><ElseIf var='y'/><Sparkle/><Comment text='note'><Var var='z'/>"
       "</Comment>text<Function name='f'/></PixelShader>",
       {"pixel", "// unsupported block: Else", "// unsupported block: ElseIf", "// unsupported block: Sparkle",
        "// unsupported block: Function"}},
  });
}

// The value alone decides the form: with one the statement returns an expression, without one it
// is a bare `return;`.
TEST(ShaderStatementWalker, returnsCarryTheirValueAsAFloatLiteral) {
  expectWalks({
      {"<PixelShader><ShaderReturn value='1'/><ShaderReturn/><ShaderReturn value='uv.x'/></PixelShader>",
       {"pixel", "return 1.0;", "return;", "return uv.x;"}},
  });
}

// Only blank lines vanish; the others keep their order and become one statement each, without the
// carriage return that precedes the line feed.
TEST(ShaderStatementWalker, codeLinesAreTrimmedAndBlankLinesDropped) {
  pugi::xml_document document;
  pugi::xml_node shader = document.append_child("Shader");
  pugi::xml_node code = shader.append_child("PixelShader").append_child("ShaderCode");
  // Set through the API because the parser turns raw line breaks inside an attribute into spaces,
  // which would leave a single line to split.
  code.append_attribute("code") = "  float t = 2.0;\r\n\n \t \r\n  t = t * 0.5;  \r\n";
  EXPECT_EQ(walkNode(shader).calls, (Calls{"pixel", "float t = 2.0;", "t = t * 0.5;"}));

  // Written in a document the line feeds arrive as character references.
  EXPECT_EQ(walk("<VertexShader><ShaderCode code='a;&#10;&#10;  b; &#13;&#10;'/><ShaderCode/></VertexShader>"),
            (Calls{"vertex", "a;", "b;"}));
}

// The leading `Var` children form the parameter list, and the first other node, even plain text,
// ends it. The signature is reported before the body but needs the return type, so the types of
// top-level locals must be known by then: in `h` the value `c` is a vec4 only because of a
// declaration further down. A return without a value leaves the function void, and a function
// without a name produces no calls.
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
  // The returned node is only a handle into `document`, which the caller owns and must keep alive
  // during the walk.
  pugi::xml_node shader = document.append_child("Shader");
  pugi::xml_node node = shader.append_child("PixelShader");
  // Each pass replaces `node` with the newest level, so the loop builds any depth without
  // recursion of its own.
  for (int i = 0; i < depth; ++i) node = wrap(node);
  // Marks the innermost level: "return uv;" among the calls proves that the walk got to the
  // bottom.
  node.append_child("ShaderReturn").append_attribute("value") = "uv";
  return shader;
}

pugi::xml_node nestIf(pugi::xml_node parent) {
  pugi::xml_node child = parent.append_child("If");
  child.append_attribute("var") = "x";
  return child;
}

// A loop without attributes has valid defaults, so it opens a block like any other and reports no
// error.
pugi::xml_node nestFor(pugi::xml_node parent) { return parent.append_child("For"); }

// Counts calls whose whole text equals `call`; a call that merely contains it does not count.
long count(const Calls& calls, const std::string& call) { return std::count(calls.begin(), calls.end(), call); }

}  // namespace

// The stage itself is not a level, so exactly 128 `If` blocks fit, and the statement inside the
// last one is still reported.
TEST(ShaderStatementWalker, blocksNestUpToTheCap) {
  const int cap = ShaderStatementWalker::maxNestingDepth;
  pugi::xml_document document;
  const RecordingHandler handler = walkNode(nestedStage(document, cap, nestIf));
  EXPECT_EQ(handler.deepestBlock, cap);
  EXPECT_EQ(count(handler.calls, "return uv;"), 1);
  EXPECT_EQ(count(handler.calls, "// block nested too deeply: If"), 0);
}

// The 129th `If` is replaced together with its contents, so the return inside it is missing. The
// blocks around it are still closed, and the statement that follows them in the stage is walked as
// usual.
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

// One comment statement is expected, not one for each surplus level, because the walk does not
// enter a block it has replaced.
TEST(ShaderStatementWalker, tenThousandNestedIfsDoNotExhaustTheStack) {
  pugi::xml_document document;
  const RecordingHandler handler = walkNode(nestedStage(document, 10000, nestIf));
  EXPECT_EQ(handler.deepestBlock, ShaderStatementWalker::maxNestingDepth);
  EXPECT_EQ(count(handler.calls, "// block nested too deeply: If"), 1);
}

// Loops have their own path through the walker, with header, variable and counter name, so the cap
// is checked for them separately.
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
    // The kinds alternate, starting with `ElseIf` at 0, so the limit is tried with both mixed in
    // one chain.
    branch = branch.append_child(i % 2 ? "Else" : "ElseIf");
    // Set on both kinds for simplicity; an `Else` ignores it and still opens as "begin else".
    branch.append_attribute("var") = "y";
  }
  const RecordingHandler handler = walkNode(shader);
  EXPECT_EQ(handler.deepestBlock, 1);
  // The outer `If` uses the first level, which leaves 128 - 1 = 127 branches. Both headers are
  // added up, so the result does not depend on which kind lands on the last level.
  EXPECT_EQ(count(handler.calls, "begin else if (y != 0.0)") + count(handler.calls, "begin else"),
            ShaderStatementWalker::maxNestingDepth - 1);
  EXPECT_EQ(count(handler.calls, "// block nested too deeply: ElseIf") +
                count(handler.calls, "// block nested too deeply: Else"),
            1);
}

// The return type is searched for at any depth, not just down to the cap. The signature gets its
// vec3 from `normal` ten thousand levels down, although the walk replaces the blocks beyond the
// cap and never reports that return. The search therefore has to manage such a depth without
// exhausting the stack, just as the walk does.
TEST(ShaderStatementWalker, aFunctionWhoseReturnLiesTenThousandLevelsDeepIsTypedAndWalked) {
  pugi::xml_document document;
  pugi::xml_node shader = document.append_child("Shader");
  pugi::xml_node function = shader.append_child("Function");
  function.append_attribute("name") = "deep";
  // Copies the handle, so moving `node` downwards leaves `function` pointing at the outer element.
  pugi::xml_node node = function;
  for (int i = 0; i < 10000; ++i) node = nestIf(node);
  node.append_child("ShaderReturn").append_attribute("value") = "normal";
  const RecordingHandler handler = walkNode(shader);
  EXPECT_EQ(handler.calls.front(), "function vec3 deep()");
  EXPECT_EQ(handler.calls.back(), "endFunction");
  EXPECT_EQ(handler.deepestBlock, ShaderStatementWalker::maxNestingDepth);
}
