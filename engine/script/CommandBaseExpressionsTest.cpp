/*
 * Checks how attribute text turns into Lua: names are picked out, tested as candidates and
 * resolved against the element's context, then operators and stray symbols are rewritten. The
 * fixture loads one small scene and registers its names; the tests call single steps through probe
 * as well as resolvePropertyReferences, which handles whole texts. Results are compared exactly,
 * so a change of spacing or quoting fails too.
 */
#include "engine/script/GeneratorTestFixture.h"

#include "engine/document/CodeSchema.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class ExpressionTest : public GeneratorTest {
 protected:
  ExpressionTest() {
    // The two Labels stand for two scopes. outside follows the Var x in its Group, so x is a plain
    // local there; inside is nested in a Cube, so names such as speed can become model members.
    load(R"(<Quillmoor3D>
      <Cube name="Door"/>
      <Light name="Lamp"/>
      <Group>
        <Var var="x"/>
        <Label id="outside"/>
      </Group>
      <Cube name="Box">
        <Label id="inside" text="health"/>
      </Cube>
    </Quillmoor3D>)");
    parser->collectAllGlobalNames(document);
    parser->addMainVarible("score");
    parser->addMainVarible("name");
    outside = byId("outside");
    inside = byId("inside");
  }

  // quoteUnknown decides what becomes of a name that nothing matches: Hello gains quotes with true
  // and stays bare with false.
  std::string resolved(pugi::xml_node element, const std::string& identifier, bool quoteUnknown) {
    return probe->resolveIdentifier(identifier, probe->analyzeContext(element), quoteUnknown);
  }

  pugi::xml_node outside;
  pugi::xml_node inside;
};

}  // namespace

TEST_F(ExpressionTest, identifiersAreDottedNamesStartingAtAWordBoundary) {
  // A digit cannot start a name or a dotted part: 1e3 and 2x give nothing, and a.5 gives only a,
  // at offset 31. The s inside quotes is still reported, so skipping string literals is left to
  // the caller.
  const auto matches = probe->extractIdentifiers("Player.position.x + 1e3 + 2x + a.5 + \"s\"");
  ASSERT_EQ(matches.size(), 3u);
  EXPECT_EQ(matches[0].text, "Player.position.x");
  EXPECT_EQ(matches[0].position, 0u);
  EXPECT_EQ(matches[0].length, 17u);
  EXPECT_EQ(matches[1].text, "a");
  EXPECT_EQ(matches[1].position, 31u);
  EXPECT_EQ(matches[2].text, "s");
}

TEST_F(ExpressionTest, modelMembersGlobalCommandsAndNumbersAreNoCandidates) {
  EXPECT_FALSE(probe->isValidPropertyCandidate("model.x"));
  EXPECT_FALSE(probe->isValidPropertyCandidate("engine"));
  EXPECT_FALSE(probe->isValidPropertyCandidate("12.5"));
  EXPECT_TRUE(probe->isValidPropertyCandidate("engine.deltaTime"));
  EXPECT_TRUE(probe->isValidPropertyCandidate("Door"));
}

TEST_F(ExpressionTest, percentMeansPerSecondOnlyAfterAValue) {
  // The sign must touch a value and be followed by the end, an operator or a closing bracket. In
  // "a % b" a space precedes it and in "50% off" a word follows, so both stay as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"90%", "90*engine.deltaTime"},
      {"speed% * 2", "speed*engine.deltaTime * 2"},
      {"(x%)", "(x*engine.deltaTime)"},
      {"a % b", "a % b"},
      {"50% off", "50% off"},
      {"% done", "% done"},
      {"\"5%\" + x%", "\"5%\" + x*engine.deltaTime"}};
  for (const auto& [text, lua] : cases) EXPECT_EQ(probe->handleDeltaTime(text), lua) << text;
}

TEST_F(ExpressionTest, namesResolveInTheirFixedOrder) {
  struct Case {
    const char* identifier;
    bool quoteUnknown;
    const char* lua;
  };
  // A visible local wins, so main.x shrinks to x, while main.y goes to the global table and
  // main.a.b keeps "a.b" as one key. An unregistered owner such as Other counts as a global only
  // when unknown names are not quoted. Lower-case hexadecimal words like cafe stay bare; upper
  // case or the nine characters of cafebabe1 do not qualify.
  const Case cases[] = {
      {"main.x", false, "x"},
      {"main.y", false, R"(main.globalVars["y"])"},
      {"main.a.b", false, R"(main.globalVars["a.b"])"},
      {"Door.x", true, R"(main.globalVars["Door"].x)"},
      {"Lamp.x", true, R"(main.globalVars["Lamp"].x)"},
      {"camera.x", true, "camera.x"},
      {"x.y", true, "x.y"},
      {"Other.x", false, R"(main.globalVars["Other"].x)"},
      {"Other.x", true, R"("Other.x")"},
      {"x", true, "x"},
      {"score", true, R"(main.globalVars["score"])"},
      {"speed", true, R"("speed")"},
      {"engine", true, "engine"},
      {"cafe", true, "cafe"},
      {"ff00ff", true, "ff00ff"},
      {"FF00FF", true, R"("FF00FF")"},
      {"cafebabe1", true, R"("cafebabe1")"},
      {"Hello", true, R"("Hello")"},
      {"Hello", false, "Hello"},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(resolved(outside, row.identifier, row.quoteUnknown), row.lua) << row.identifier;
  }
}

TEST_F(ExpressionTest, insideAnObjectItsAttributesAreModelMembersUnlessAVariableHasTheName) {
  EXPECT_EQ(resolved(inside, "speed", true), "model.speed");
  EXPECT_EQ(resolved(inside, "unknown", false), "unknown");
  // Registering the name has to follow the first check, because from here on the global hides the
  // model member.
  parser->addMainVarible("speed");
  EXPECT_EQ(resolved(inside, "speed", true), R"(main.globalVars["speed"])");
}

TEST_F(ExpressionTest, literalTextAttributesKeepNamesAsText) {
  // The schema names are fixed to the name attribute of Cube, whichever element supplies the
  // scope. For it a registered variable is still resolved, but the name of an object, such as
  // Door, stays text.
  auto nameValue = [&](pugi::xml_node element, const std::string& text) {
    return probe->resolvePropertyReferences(text, element, "Cube", "name", pugi::xml_node());
  };
  EXPECT_EQ(nameValue(outside, "Blue Sky"), "Blue Sky");
  EXPECT_EQ(nameValue(outside, "score"), R"(main.globalVars["score"])");
  EXPECT_EQ(nameValue(outside, "Door"), "Door");
  // A read-only attribute of the enclosing object is read from it.
  EXPECT_EQ(nameValue(inside, "health"), "model.health");
}

TEST_F(ExpressionTest, wholeTextsAreRewrittenAndRepaired) {
  // A dot call becomes a colon call only for a known string method on a variable: x.upper()
  // changes, while math.upper(x) and x.foo() do not. A bare # between commas is quoted, as Lua
  // could not parse it there.
  const std::pair<const char*, const char*> cases[] = {
      {"\\n + name", R"("\n" .. main.globalVars["name"])"},
      {"Hello + name", R"("Hello" .. main.globalVars["name"])"},
      {"f(x, #, x)", R"(f(x,"#", x))"},
      {"x.upper() + \"!\"", R"(x:upper() .. "!")"},
      {"math.upper(x)", "math.upper(x)"},
      {"x.foo()", "x.foo()"},
      {"\"x is \" + x", R"("x is " .. x)"},
  };
  for (const auto& [text, lua] : cases) {
    EXPECT_EQ(probe->resolvePropertyReferences(text, outside, "Label", "text", pugi::xml_node()), lua) << text;
  }
}

TEST_F(ExpressionTest, theShortFormsOnlyResolveNames) {
  EXPECT_EQ(probe->resolvePropertyReferences("score + 1", outside), R"(main.globalVars["score"] + 1)");
  EXPECT_EQ(probe->resolvePropertyReferences("\"score\" + speed", inside), R"("score" + model.speed)");
  // Handing over the schema node of a literal attribute switches resolution off altogether,
  // whereas the long form still resolves score for the same attribute.
  pugi::xml_node literal = parser->schema->getAttribute("Cube", "name");
  EXPECT_EQ(probe->resolvePropertyReferences("score", outside, literal), "score");
  EXPECT_EQ(probe->resolvePropertyReferences("score", outside, pugi::xml_node()), R"(main.globalVars["score"])");
}

TEST_F(ExpressionTest, plusJoinsTextOnlyInAGroupThatHoldsText) {
  // Text inside round brackets also makes the enclosing sum a join, as in ("x" + y) + z. It does
  // not spread inwards, so (n + 1) keeps its plus, nor out of square brackets, so t["a" + x] + 1
  // joins only within the index. An escaped quote does not end a string, and an unclosed string is
  // left alone.
  const std::pair<const char*, const char*> cases[] = {
      {R"(t["k"] + 1)", R"(t["k"] + 1)"},
      {R"("a" + b[i+1])", R"("a" .. b[i+1])"},
      {R"("n: " + (n + 1))", R"("n: " .. (n + 1))"},
      {R"(("x" + y) + z)", R"(("x" .. y) .. z)"},
      {R"(f("a" + b) + 1)", R"(f("a" .. b) .. 1)"},
      {R"(t["a" + x] + 1)", R"(t["a" .. x] + 1)"},
      {R"("a" + (b + "c"))", R"("a" .. (b .. "c"))"},
      {"1 + 2", "1 + 2"},
      {R"('x' + "y\"+" + z)", R"('x' .. "y\"+" .. z)"},
      {R"("open + )", R"("open + )"},
  };
  for (const auto& [text, lua] : cases) EXPECT_EQ(probe->convertPlusToConcat(text), lua) << text;
}

TEST_F(ExpressionTest, repairsOfNakedSymbolsAndStrayEscapes) {
  EXPECT_EQ(probe->wrapNakedSymbolsInCallArgs("f(a, #, b)"), R"(f(a,"#", b))");
  EXPECT_EQ(probe->wrapNakedSymbolsInCallArgs("f(a, -, b)"), "f(a, -, b)");
  // The backslash ahead of the opening quote moves behind it, which makes the n after it a newline
  // escape.
  EXPECT_EQ(probe->foldStrayEscapesIntoStrings(R"(\"n" .. x)"), R"("\n" .. x)");
}

TEST_F(ExpressionTest, propertyTargetsSplitAtTheLastDot) {
  // Everything before the last dot is the owner: a.b.c gives the global "a.b" and the property c.
  // Without a dot the owner is model or the global table, and an empty path goes to the table even
  // inside an object. Quotes in a key are escaped.
  const std::tuple<pugi::xml_node*, const char*, const char*, const char*> cases[] = {
      {&outside, "Door.color", R"(main.globalVars["Door"])", "color"},
      {&outside, "camera.x", "camera", "x"},
      {&outside, "a.b.c", R"(main.globalVars["a.b"])", "c"},
      {&outside, "x.y", "x", "y"},
      {&outside, "score", "main.globalVars", "score"},
      {&inside, "speed", "model", "speed"},
      {&inside, "", "main.globalVars", ""},
      {&outside, "say \"hi\".x", R"(main.globalVars["say \"hi\""])", "x"},
  };
  for (const auto& [element, path, owner, property] : cases) {
    const auto target = probe->resolvePropertyTarget(path, *element);
    EXPECT_EQ(target.owner, owner) << path;
    EXPECT_EQ(target.property, property) << path;
  }
}

TEST_F(ExpressionTest, modelTypesAreEngineCommandsOfTheModelCategories) {
  EXPECT_TRUE(probe->isModelType("Cube"));
  EXPECT_TRUE(probe->isModelType("Label"));
  EXPECT_FALSE(probe->isModelType("Light"));
  EXPECT_FALSE(probe->isModelType("Group"));
  EXPECT_FALSE(probe->isModelType("Nothing"));
  EXPECT_TRUE(probe->isGlobalTarget("camera.x"));
  EXPECT_FALSE(probe->isGlobalTarget("Door.x"));
  EXPECT_FALSE(probe->isGlobalTarget(""));
  // This pair is what resolvePropertyTarget returns for an empty path.
  EXPECT_TRUE(probe->isLocalVariable("main.globalVars", ""));
  EXPECT_FALSE(probe->isLocalVariable("main.globalVars", "a.b"));
  EXPECT_FALSE(probe->isLocalVariable("model", "a"));
}

TEST_F(ExpressionTest, expressionPrecheck) {
  // The check covers bracket balance and operators at the edges, not the whole grammar, so "a + *
  // b" passes. A leading minus is allowed but a leading plus is not, and brackets inside strings
  // do not count.
  const std::pair<const char*, bool> cases[] = {
      {"(a+b)", true}, {"(+a)", false}, {"(-a)", true},   {"a+", false},      {"a + * b", true},
      {"a)", false},   {"\"(\"", true}, {"   ", true},    {"a[1", false},     {"f(a) - ", false},
      {"'a\\'b'", true}, {"\"open", true}, {"(", false},  {"a]", false}};
  for (const auto& [text, valid] : cases) EXPECT_EQ(probe->isExpressionValid(text), valid) << text;
}

TEST_F(ExpressionTest, wholeWordReplacementAndVarSuffixes) {
  EXPECT_EQ(probe->replaceInString("a + ab + a", "a", "b"), "b + ab + b");
  pugi::xml_node set = load(R"(<Set var="Hero.PlayAnimation"/>)");
  EXPECT_TRUE(probe->varEndsWith(set, "PlayAnimation"));
  set.attribute("var") = "PlayAnimation";
  EXPECT_TRUE(probe->varEndsWith(set, "PlayAnimation"));
  // The suffix must be the whole value or follow a dot that has a name before it.
  set.attribute("var") = ".PlayAnimation";
  EXPECT_FALSE(probe->varEndsWith(set, "PlayAnimation"));
  set.attribute("var") = "MyPlayAnimation";
  EXPECT_FALSE(probe->varEndsWith(set, "PlayAnimation"));
}
