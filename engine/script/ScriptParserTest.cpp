/*
 * These tests drive the generator from an XML document to a Lua program, and check how it orders,
 * wraps, validates and reports each element. Small test generators are registered under element
 * names, so a test controls exactly which Lua an element produces, including Lua that doesn't
 * compile. Most programs are then syntax-checked, and many are run to read back a global. One
 * parser may exist at a time, so tests that build another first release the fixture's generator
 * and parser. The plain form is reached through whole documents, the coroutine form by feeding
 * elements one by one into a shared result.
 */
#include "engine/script/GeneratorTestFixture.h"
#include "engine/script/ProtectedBlockTestText.h"

#include "engine/document/CodeSchema.h"
#include "engine/script/PendingCommandParser.h"

#include <filesystem>
#include <stdexcept>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Registers one kind of generator under several names, so any difference in where their code ends
// up comes from the element's name and not from its generator.
class ScriptParserTest : public GeneratorTest {
 protected:
  ScriptParserTest() {
    for (const char* name : {"Lua", "Plain", "First", "Last", "Both", "Two", "Worded"}) {
      parser->setGenerator(name, std::make_shared<LuaTextGenerator>());
    }
  }

  // The part of a plain-form program inside main.init.
  static std::string body(const std::string& program) {
    // Finds the first opening and the last closing text, so an "end" within the generated code
    // doesn't cut the body short. If either is missing, the returned marker makes the comparison
    // fail visibly.
    const std::string open = "main.init = function()\n";
    const std::size_t start = program.find(open);
    const std::size_t end = program.rfind("end\nmain.init()\n");
    if (start == std::string::npos || end == std::string::npos) return "<no main.init>";
    return program.substr(start + open.size(), end - start - open.size());
  }

  // Loads the document, generates its program and also checks that Lua accepts the result, so each
  // test using this helper covers syntax without asking for it.
  std::string programOf(const std::string& xml) {
    load(xml);
    const ScriptResult result = parser->getScript(&document);
    EXPECT_EQ(luacCheck(result.script), "") << result.script;
    return result.script;
  }
};

// Wraps its children in a do-block, as container generators do.
ScriptResult blockOfChildren(FunctionGenerator& self, pugi::xml_node& element) {
  ScriptResult result;
  result.script = "do\n";
  result += self.parseXmlChilds(element, 1);
  // The leading line break keeps "end" off the children's last line, which may be a comment and
  // would swallow it.
  result.script += "\nend\n";
  return result;
}

}  // namespace

TEST_F(ScriptParserTest, oneGeneratorPerProcess) {
  EXPECT_EQ(ScriptParser::getInstance(), parser.get());
  // The message is checked by hand here because EXPECT_THROW checks only the type.
  try {
    TestScriptParser second(&ogre.root());
    FAIL() << "a second generator was built";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Only one instance of ScriptParser allowed");
  }
  // The refused second constructor must not clear or replace the registration of the first.
  EXPECT_EQ(ScriptParser::getInstance(), parser.get());
  probe.reset();
  parser.reset();
  EXPECT_THROW(
      {
        try {
          ScriptParser::getInstance();
        } catch (const std::runtime_error& error) {
          EXPECT_STREQ(error.what(), "ScriptParser not initialized");
          // Thrown again so that the surrounding EXPECT_THROW sees it; the inner catch only
          // compares the message.
          throw;
        }
      },
      std::runtime_error);
}

TEST_F(ScriptParserTest, aGeneratorThatCannotReadItsSchemaIsNotHandedOut) {
  probe.reset();
  parser.reset();
  // The fixture's parser has already read this file, so only a parser built from now on fails.
  std::filesystem::remove(media / "codeSchema.xml");
  EXPECT_ANY_THROW(TestScriptParser broken(&ogre.root()));
  // A constructor that throws must leave nothing registered, or callers would receive a pointer to
  // an object that was never completed.
  EXPECT_THROW(ScriptParser::getInstance(), std::runtime_error);
}

TEST_F(ScriptParserTest, theDefaultConstructorNeedsTheEngine) {
  probe.reset();
  parser.reset();
  {
    // The inner scope destroys this parser before the engine is released below.
    ScriptParser fromEngine;
    EXPECT_EQ(ScriptParser::getInstance(), &fromEngine);
    EXPECT_NE(fromEngine.getCodeSchema(), nullptr) << "read through the engine's root";
  }
  engine.reset();
  EXPECT_THROW(ScriptParser withoutEngine, std::runtime_error);
}

TEST_F(ScriptParserTest, theEngineCreatesTheGeneratorInItsCoreSetUp) {
  // The fixture's parser has to go first, or the engine's own would be refused as a second
  // instance.
  probe.reset();
  parser.reset();
  engine->setupHeadless();
  const std::shared_ptr<ScriptParser> generator = engine->getScriptParser();
  ASSERT_NE(generator, nullptr);
  EXPECT_EQ(ScriptParser::getInstance(), generator.get());
  // The compile check follows the engine's Lua state through a reset.
  engine->resetLuaState();
  // Checked after the reset on purpose: the broken text must be refused and the good text accepted
  // by the new Lua state, which a parser still holding the old one couldn't do reliably.
  ScriptResult broken;
  broken.script = "x = = 1";
  EXPECT_FALSE(generator->validateAndRecover(broken, "Set", 0));
  broken.script = "x = 1";
  EXPECT_TRUE(generator->validateAndRecover(broken, "Set", 0));
}

TEST_F(ScriptParserTest, theKeywordTableHasEveryDocumentCommand) {
  TestScriptParser& table = *parser;
  table.initLuaCommand();
  // The names registered by the fixture aren't counted: initLuaCommand replaces the table, which
  // is also why "Lua" is absent below. A test that needs its own generators next to the full table
  // must register them after this call.
  EXPECT_EQ(table.generatorCount(), 89u);
  for (const char* name : {"Cube", "Charictar", "removeAllRays", "Comment", "Label3D", "SetPlayerScore", "If"}) {
    EXPECT_TRUE(table.hasGenerator(name)) << name;
  }
  // Lookup is exact, including case: "cube" and "RemoveAllRays" are not commands, although "Cube"
  // and "removeAllRays" are.
  for (const char* name : {"Character", "RemoveAllRays", "cube", "Lua"}) EXPECT_FALSE(table.hasGenerator(name)) << name;
}

TEST_F(ScriptParserTest, commandsWithoutTheirGeneratorYetGenerateNothingAndSaySo) {
  parser->initLuaCommand();
  parser->setGenerator("Pending", std::make_shared<PendingCommandParser>());
  const std::string xml = "<Quillmoor3D><Pending var=\"x\" eq=\"1\"/></Quillmoor3D>";
  load(xml);
  const ScriptResult result = parser->getScript(&document);
  // The element adds line breaks but no code, and not even an empty protected block.
  EXPECT_EQ(body(result.script), "\n\n\n");
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].message, "The generator of 'Pending' is not built yet");
  // The opening root tag takes 13 characters, 0 to 12, so the element's "<" is at 13 and its name
  // at 14. The offset points at the name.
  EXPECT_EQ(result.errors[0].sourceOffset, 14);
  EXPECT_TRUE(ogre.log().contains("\xE2\x9A\xA0\xEF\xB8\x8F Compile Error (Pending): The generator of 'Pending' is not built yet"));
  EXPECT_EQ(luacCheck(result.script), "");
}

TEST_F(ScriptParserTest, unsupportedElementsAreSkippedWithAWarning) {
  const std::string program =
      programOf("<Quillmoor3D><Plain lua=\"a = 1\"/><Nope/><!-- note --><Plain lua=\"b = 2\"/></Quillmoor3D>");
  EXPECT_EQ(body(program), "\n\n\n" + inBlock("nil", "a = 1\n") + "\n\n\n" + inBlock("nil", "b = 2\n"));
  EXPECT_TRUE(ogre.log().contains("Warning: Unsupported command 'Nope' - skipping"));
  // An XML comment is also a child node but has an empty name. It must be passed over without a
  // warning.
  EXPECT_FALSE(ogre.log().contains("Unsupported command ''"));
}

// The passes override document order: the First element stands last in the document, yet its code
// runs before the others.
TEST_F(ScriptParserTest, firstElementsComeFirstAndLastElementsLast) {
  const std::string program = programOf(R"(<Quillmoor3D>
    <Plain lua="order = 'A'"/>
    <Last lua="order = order .. 'B'"/>
    <First lua="order = 'C'"/>
  </Quillmoor3D>)");
  const std::string main = body(program);
  const std::size_t c = main.find("'C'");
  const std::size_t a = main.find("'A'");
  const std::size_t b = main.find("'B'");
  EXPECT_LT(c, a);
  EXPECT_LT(a, b);
  std::string order;
  EXPECT_EQ(runLua(program, "order", &order), "");
  // The run sets 'C', replaces it with 'A' and appends 'B'. In document order the last assignment
  // would win and leave "C".
  EXPECT_EQ(order, "AB");
}

TEST_F(ScriptParserTest, passFlagsCountOnlyWhenTheyAreOne) {
  const std::string program = programOf(R"(<Quillmoor3D>
    <Two lua="log = (log or '') .. 'two '"/>
    <Both lua="log = (log or '') .. 'both '"/>
    <Worded lua="log = (log or '') .. 'worded '"/>
  </Quillmoor3D>)");
  std::string log;
  EXPECT_EQ(runLua(program, "log", &log), "");
  // The element with both flags runs in the first and the last pass but not in the middle one, so
  // it appears twice. The other two have no flag that counts and keep their document order between
  // them.
  EXPECT_EQ(log, "both two worded both ");
}

TEST_F(ScriptParserTest, linesOfAnElementCarryItsNameAndOffset) {
  // The character reference becomes a real line break in the attribute's value, so one attribute
  // gives two Lua lines.
  pugi::xml_node root = load("<Quillmoor3D><Plain id=\"4\" lua=\"a = 1&#10;b = 2\"/></Quillmoor3D>");
  pugi::xml_node element = root.first_child();
  const ScriptResult result = parser->parseXmlCommand(element);
  // The element's code, inside the protected call that names its block.
  ASSERT_EQ(result.lines.size(), 4u);
  EXPECT_EQ(result.lines[0].text, "_zrv_runBlock(4, function()");
  EXPECT_EQ(result.lines[1].text, "a = 1");
  EXPECT_EQ(result.lines[2].text, "b = 2");
  EXPECT_EQ(result.lines[3].text, "end)");
  // The two wrapper lines carry the same name and offset as the element's own code, so an error on
  // any of the four leads back to the element.
  for (const ScriptLine& line : result.lines) {
    EXPECT_EQ(line.commandName, "Plain");
    EXPECT_EQ(line.sourceOffset, 14);
    EXPECT_FALSE(line.flagged);
  }
  // The script starts with a line break that has no entry in lines, so line n of the script is
  // entry n - 2 of the list.
  EXPECT_EQ(result.script, "\n" + inBlock("4", "a = 1\nb = 2\n"));
}

TEST_F(ScriptParserTest, anElementThatDoesNotCompileIsCommentedOutAndItsSiblingStillRuns) {
  const std::string xml = R"(<Quillmoor3D><Lua lua="broken = = 1&#10;more = 2"/><Lua lua="ok = 1"/></Quillmoor3D>)";
  const std::string program = programOf(xml);
  // The element's text is checked as it stands in the result, after the
  // line break that joins it: the message counts that empty first line.
  const std::string header = "-- [ERROR at Lua:14] [string \"...\"]:3: unexpected symbol near '='\n";
  EXPECT_NE(program.find(header + "-- _zrv_runBlock(nil, function()\n-- broken = = 1\n-- more = 2\n-- end)\n"),
            std::string::npos)
      << program;
  std::string ok;
  std::string more;
  EXPECT_EQ(runLua(program, "ok", &ok), "");
  EXPECT_EQ(ok, "1");
  // The second statement is valid by itself but belongs to the same element as the broken one. The
  // whole element is commented out, so it never runs.
  EXPECT_EQ(runLua(program, "more", &more), "");
  EXPECT_EQ(more, "nil");
}

TEST_F(ScriptParserTest, aCommentedOutElementIsAnErrorNamingTheAttributeItsFailingLineHolds) {
  load(R"(<Quillmoor3D><Lua id="1" lua="b = = 2"/><Lua id="2" lua="ok = 1"/></Quillmoor3D>)");
  std::vector<std::string> told;
  // The listener gets the node that was generated and the errors found in it. The name is stored
  // first, so a call with no errors still leaves a trace.
  parser->setErrorsListener([&](pugi::xml_node scope, const std::vector<ScriptError>& errors) {
    told.push_back(scope.name());
    for (const ScriptError& error : errors) {
      told.push_back(std::string(error.node.attribute("id").value()) + " " + error.attribute + ": " + error.message);
    }
  });
  const ScriptResult result = parser->getScript(&document);
  // The message arrives without the chunk name and line number that Lua puts in front, and with
  // the attribute that holds the failing line.
  EXPECT_EQ(told, (std::vector<std::string>{"Quillmoor3D", "1 lua: unexpected symbol near '='"}));
  EXPECT_TRUE(ogre.log().contains("\xE2\x9A\xA0\xEF\xB8\x8F Compile Error (Lua #1): unexpected symbol near '='"));
  told.clear();
  pugi::xml_node second = document.document_element().last_child();
  parser->parseSingleNode(second);
  // Generating a single element calls the listener with that element as the scope. The broken
  // sibling isn't reported again, and a clean result is still announced, with an empty list.
  EXPECT_EQ(told, (std::vector<std::string>{"Lua"})) << "one element, alone and clean";
}

// When the Lua fails its check, a generator that offers repair is asked before anything is
// commented out.
TEST_F(ScriptParserTest, aGeneratorMayRepairItsFailedLua) {
  auto repairing = std::make_shared<FunctionGenerator>(
      [](FunctionGenerator&, pugi::xml_node&) {
        ScriptResult result;
        result.script = "x = = 1\ny = 2";
        return result;
      },
      true);
  parser->setGenerator("Repairing", repairing);
  const std::string program = programOf("<Quillmoor3D><Repairing/></Quillmoor3D>");
  // Asked once for one failure, and given Lua's message to work from.
  EXPECT_EQ(repairing->repairCalls, 1);
  EXPECT_NE(repairing->lastMessage.find("unexpected symbol"), std::string::npos);
  EXPECT_EQ(program.find("-- [ERROR at"), std::string::npos);
  // The repaired text replaces all of the generator's output, including its valid second line.
  EXPECT_EQ(body(program), "\n\n-- repaired\n");
}

// Children are checked before their parent's text is put together. If only the finished block were
// checked, one bad child would take the whole block with it, and inner would stay nil.
TEST_F(ScriptParserTest, aChildThatFailsIsCommentedOutInsideItsParent) {
  parser->setGenerator("Block", std::make_shared<FunctionGenerator>(blockOfChildren));
  const std::string program =
      programOf(R"(<Quillmoor3D><Block><Lua lua="bad("/><Lua lua="inner = 3"/></Block></Quillmoor3D>)");
  EXPECT_NE(program.find("-- [ERROR at Lua:"), std::string::npos);
  std::string inner;
  EXPECT_EQ(runLua(program, "inner", &inner), "");
  EXPECT_EQ(inner, "3");
}

TEST_F(ScriptParserTest, aGeneratorThatThrowsBecomesAnErrorOfItsElement) {
  // The return type is written out because a lambda that only throws would otherwise be deduced to
  // return void.
  parser->setGenerator("Throwing", std::make_shared<FunctionGenerator>([](FunctionGenerator&, pugi::xml_node&) -> ScriptResult {
    throw std::runtime_error("boom");
  }));
  const std::string program = programOf(R"(<Quillmoor3D><Throwing/><Lua lua="after = 1"/></Quillmoor3D>)");
  ASSERT_EQ(document.document_element().first_child().offset_debug(), 14);
  EXPECT_TRUE(ogre.log().contains("\xE2\x9A\xA0\xEF\xB8\x8F Compile Error (Throwing): boom"));
  std::string after;
  // The exception is caught at its element, so the sibling behind it is still generated and runs.
  EXPECT_EQ(runLua(program, "after", &after), "");
  EXPECT_EQ(after, "1");
}

TEST_F(ScriptParserTest, aCleanGenerationLogsNoError) {
  // Drops whatever the set-up logged, so the loop below judges this generation alone.
  ogre.log().clear();
  programOf(R"(<Quillmoor3D><Lua lua="a = 1"/></Quillmoor3D>)");
  for (const std::string& line : ogre.log().lines()) EXPECT_EQ(line.find("Error"), std::string::npos) << line;
}

TEST_F(ScriptParserTest, singleElementsAreGeneratedWithTheNamesTheirDocumentHoldsNow) {
  // Passes its text attribute through getValue, which decides whether "Door.open" is a reference
  // to a named object or plain text.
  parser->setGenerator("Say", std::make_shared<FunctionGenerator>([](FunctionGenerator& self, pugi::xml_node& element) {
    ScriptResult result;
    result.script = "said = " + self.getValue(element, "Label", "text", CommandBase::Value, "");
    return result;
  }));
  load(R"(<Quillmoor3D><Cube name="Door"/><Say text="Door.open"/><Lua lua="x = = 1"/></Quillmoor3D>)");
  // Generating the whole document first registers the name Door, so the later single-element calls
  // start from an existing set of names.
  parser->getScript(&document);
  ogre.log().clear();
  pugi::xml_node say = document.document_element().child("Say");
  EXPECT_EQ(parser->parseSingleNode(say).script, "\n\n" + inBlock("nil", "said = main.globalVars[\"Door\"].open\n"));
  // An object added since the whole generation is a name too, as the game
  // will generate it: not the text "Gate.open".
  document.document_element().append_child("Cube").append_attribute("name") = "Gate";
  say.attribute("text") = "Gate.open";
  EXPECT_EQ(parser->parseSingleNode(say).script, "\n\n" + inBlock("nil", "said = main.globalVars[\"Gate\"].open\n"));
  EXPECT_EQ(parser->getMainVariableType("Door"), "Cube") << "the names found before stay";
  pugi::xml_node broken = document.document_element().child("Lua");
  const ScriptResult failed = parser->parseSingleNode(broken);
  // A single element gets the same treatment as in a whole generation: the failed code is
  // commented out under an error header, and the call still returns a result.
  EXPECT_EQ(failed.script.str().rfind("\n-- [ERROR at Lua:", 0), 0u);
}

TEST_F(ScriptParserTest, theCoroutineFormGetsOneBlockAndOneYieldPerElement) {
  pugi::xml_node root = load(R"(<Quillmoor3D><Lua lua="a = 1"/><Lua lua="b = = 2"/><Lua lua=""/><Nope/></Quillmoor3D>)");
  ScriptResult result;
  // All elements write into the same result, so the body, the yield count and the errors build up
  // in document order.
  for (pugi::xml_node element : root.children()) parser->parseNodeToResult(element, result, false);
  EXPECT_EQ(result.coroutineBody,
            inBlock("nil", "a = 1\n") + "\ncoroutine.yield()\n"
            "-- [VALIDATION ERROR in Lua]: [string \"_zrv_runBlock(nil, function()...\"]:2: unexpected symbol near '='\n"
            "-- _zrv_runBlock(nil, function()\n-- b = = 2\n-- end)\ncoroutine.yield()\n");
  // The good element and the commented-out one each get a yield. The empty one and the unknown one
  // add neither text nor a yield, so four elements give two.
  EXPECT_EQ(result.yieldCount, 2);
  // Said once, with the generation's other errors, when it ends.
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].message, "unexpected symbol near '='");
  EXPECT_FALSE(ogre.log().contains("unexpected symbol"));
  EXPECT_FALSE(ogre.log().contains("Unsupported command 'Nope'"));
}

TEST_F(ScriptParserTest, theCoroutineFormCollectsErrorsAndThrowingElements) {
  parser->initLuaCommand();
  parser->setGenerator("Pending", std::make_shared<PendingCommandParser>());
  parser->setGenerator("Throwing", std::make_shared<FunctionGenerator>([](FunctionGenerator&, pugi::xml_node&) -> ScriptResult {
    throw std::runtime_error("boom");
  }));
  pugi::xml_node root = load(R"(<Quillmoor3D><Pending/><Throwing/></Quillmoor3D>)");
  ScriptResult result;
  for (pugi::xml_node element : root.children()) parser->parseNodeToResult(element, result, false);
  ASSERT_EQ(result.errors.size(), 2u);
  EXPECT_EQ(result.errors[0].message, "The generator of 'Pending' is not built yet");
  EXPECT_EQ(result.errors[1].message, "boom");
  // Both elements end as errors without any code, so there is nothing to yield after.
  EXPECT_EQ(result.yieldCount, 0);
}

TEST_F(ScriptParserTest, objectNamesBecomeMainVariables) {
  load(R"(<Quillmoor3D>
    <Cube name="player"/>
    <Group><Label name="score"/></Group>
    <Light name="lamp"/>
    <Set name="notAnObject"/>
    <Cube name=""/>
    <Model name="player"/>
  </Quillmoor3D>)");
  // Collects in document order. Names inside a Group count, an empty name is skipped, and a
  // repeated one is registered once.
  parser->collectAllGlobalNames(document);
  EXPECT_EQ(parser->registeredNames(), (std::vector<std::string>{"player", "score"}));
  // The type comes from the last element with the name: player is first a Cube and then a Model.
  EXPECT_EQ(parser->getMainVariableType("player"), "Model");
  EXPECT_EQ(parser->getMainVariableType("lamp"), "Light");
  // A Light has its type recorded but does not become a main variable, so the two questions need
  // separate answers.
  EXPECT_FALSE(parser->isMainVarible("lamp"));
  // Only the part before the dot is looked up, so a property of a registered object counts as
  // well.
  EXPECT_TRUE(parser->isMainVarible("player.x"));
  EXPECT_FALSE(parser->isMainVarible("notAnObject"));
  parser->addMainVarible("player");
  // Not added, since score is already registered. In contrast, items.count has no registered owner
  // and is stored whole, once, although it is added twice.
  parser->addMainVarible("score.max");
  parser->addMainVarible("items.count");
  parser->addMainVarible("items.count");
  EXPECT_EQ(parser->registeredNames(), (std::vector<std::string>{"player", "score", "items.count"}));
  parser->resetMainVaribles();
  EXPECT_TRUE(parser->registeredNames().empty());
  // The reset also forgets the types, not just the list of names.
  EXPECT_EQ(parser->getMainVariableType("player"), "");
}

TEST_F(ScriptParserTest, elementsKnowTheirLevel) {
  pugi::xml_node root = load(R"(<Quillmoor3D>
    <Level name="Start"><Group><Cube id="in"/></Group></Level>
    <Level name="Bob's"><Cube id="quoted"/></Level>
    <Cube id="out"/>
  </Quillmoor3D>)");
  pugi::xml_node in = byId("in");
  pugi::xml_node quoted = byId("quoted");
  pugi::xml_node out = byId("out");
  pugi::xml_node none;
  EXPECT_EQ(parser->getNodeLevel(in), "Start");
  // The apostrophe comes back with a backslash in front, so the name can be placed inside a
  // single-quoted Lua string.
  EXPECT_EQ(parser->getNodeLevel(quoted), "Bob\\'s");
  EXPECT_EQ(parser->getNodeLevel(out), "");
  // A null node is accepted and gives the same empty answer as an element outside any level.
  EXPECT_EQ(parser->getNodeLevel(none), "");
  EXPECT_EQ(parser->GetCommandName(root), "Quillmoor3D");
}

TEST_F(ScriptParserTest, namesFromTheCounterDifferBetweenGenerations) {
  parser->setGenerator("Named", std::make_shared<FunctionGenerator>([](FunctionGenerator& self, pugi::xml_node& element) {
    ScriptResult result;
    // The element has no name, so getClassName makes one from a counter. The counter carries on
    // between generations, so the same document gives different text each time.
    result.script = self.getClassName(element, "") + " = {}";
    return result;
  }));
  load("<Quillmoor3D><Named/></Quillmoor3D>");
  const std::string first = body(parser->getScript(&document).script);
  const std::string second = body(parser->getScript(&document).script);
  EXPECT_NE(first, second);
  EXPECT_EQ(luacCheck(parser->getScript(&document).script), "");
}

TEST_F(ScriptParserTest, validateAndRecoverOnlyChecks) {
  ScriptResult result;
  result.script = "x = = 1";
  EXPECT_FALSE(parser->validateAndRecover(result, "Set", 3));
  // The text is left as it was, despite the method's name. Commenting out a failed element happens
  // elsewhere, when the element is generated.
  EXPECT_EQ(result.script, "x = = 1");
  result.script = "x = 1";
  EXPECT_TRUE(parser->validateAndRecover(result, "Set", 3));
}

TEST_F(ScriptParserTest, everyTestDocumentBecomesAProgramLuaAccepts) {
  parser->initLuaCommand();
  // Registered again because initLuaCommand has just dropped the fixture's own names.
  for (const char* name : {"Lua", "Plain", "First", "Last"}) parser->setGenerator(name, std::make_shared<LuaTextGenerator>());
  parser->setGenerator("Block", std::make_shared<FunctionGenerator>(blockOfChildren));
  // The broken fragments would spoil more than themselves if they were joined unchecked: "end end"
  // closes the surrounding function early, and an open long comment swallows the rest of the
  // program. Once commented out, each sits behind "-- " on its own line, where "--[[" no longer
  // opens anything.
  const char* documents[] = {
      "<Quillmoor3D/>",
      R"(<Quillmoor3D guidId="{1b4e28ba-2fa1-11d2}"><Cube name="A"/><If var="x"/><Lua lua="p = mouse.isLeftMouseDown"/></Quillmoor3D>)",
      R"(<Quillmoor3D><Block><Lua lua="end end"/><Block><Last lua="x = 1"/></Block></Block><First lua="(("/></Quillmoor3D>)",
      R"(<Quillmoor3D><Lua lua="--[[ open comment"/><Plain lua="s = 'it''s'"/><Lua lua="t = 1 --[==["/></Quillmoor3D>)",
  };
  // Proves that the check does report broken Lua; otherwise the empty results below would mean
  // nothing.
  ASSERT_NE(luacCheck("x = = 1"), "");
  for (const char* xml : documents) {
    load(xml);
    EXPECT_EQ(luacCheck(parser->getScript(&document).script), "") << xml;
  }
  // Without a document there is still a complete program that Lua accepts.
  EXPECT_EQ(luacCheck(parser->getScript(nullptr).script), "");
}
