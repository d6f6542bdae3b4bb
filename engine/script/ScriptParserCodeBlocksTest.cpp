#include "engine/script/RunnerTestFixture.h"
#include "engine/script/ProtectedBlockTestText.h"
#include "testing/CriticalLines.h"

#include <OgreResourceGroupManager.h>

#include <functional>
#include <optional>
#include <regex>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class ScriptParserCodeBlocksTest : public RunnerTest {
 protected:
  // Drives the frame-budgeted form to its end and hands back what onComplete received. The
  // callback writes to a local by reference, which holds because it runs inside a
  // processParsingFrame call of the loop below.
  ScriptResult incremental() {
    std::optional<ScriptResult> finished;
    parser->startIncrementalParsing(&document, [&](ScriptResult result) { finished.emplace(std::move(result)); },
                                    nullptr);
    // A budget of 0 ms still generates at least one element per slice, so the loop advances and
    // ends, with the slices as small as they can be.
    while (parser->processParsingFrame(0)) {
    }
    EXPECT_TRUE(finished);
    return finished ? *finished : ScriptResult();
  }
};

// Names drawn from the generator's running counter differ between two
// generations; everything else must not.
std::string normalised(const std::string& text) {
  // Turns obj_12 into obj_# and Class_7 into Class_#; other digits stay, so a changed id or value
  // still shows as a difference.
  static const std::regex counted("(obj_|Class_)[0-9]+");
  return std::regex_replace(text, counted, "$1#");
}

// A scene-object-like generator: names its object after the counter and
// keeps it in `objects`.
ScriptResult countedObject(FunctionGenerator& self, pugi::xml_node& element) {
  ScriptResult result;
  const std::string name = "obj_" + std::to_string(self.getCounter());
  result.script = "local " + name + " = {}\nobjects[" + std::string(element.attribute("id").value()) + "] = " + name;
  return result;
}

}  // namespace

// Every form of the generation says a compile error once, at the level
// get_logs sends agents to for script errors, naming the block.
TEST_F(ScriptParserCodeBlocksTest, aCompileErrorIsOneCriticalLineNamingItsBlockInEveryForm) {
  // Thousands of valid elements stand on both sides of the broken one, so the failure is met in
  // the middle of a long run of checks.
  std::string many;
  for (int i = 0; i < 3000; ++i) many += "<Plain lua=\"value" + std::to_string(i) + " = 1\"/>";
  load("<Quillmoor3D>" + many + R"(<Plain id="4" name="broken" lua="x = = 1"/>)" + many + "</Quillmoor3D>");
  const std::string said = "\xE2\x9A\xA0\xEF\xB8\x8F Compile Error (Plain 'broken' #4): unexpected symbol near '='";
  // The checked-aside form generates this document twice, because one element fails, and must
  // still log a single line.
  const std::vector<std::pair<const char*, std::function<void()>>> forms = {
      {"plain", [&] { parser->getScript(&document); }},
      {"coroutine", [&] { parser->getScriptWithCodeBlocks(&document); }},
      {"checked aside", [&] { parser->getScriptWithCodeBlocksCheckedAside(&document); }},
      {"frame by frame", [&] { incremental(); }},
      {"one element", [&] {
         // parseSingleNode takes its node by non-const reference, so the result of byId needs a
         // named variable.
         pugi::xml_node element = byId("4");
         parser->parseSingleNode(element);
       }},
  };
  for (const auto& [name, generate] : forms) {
    SCOPED_TRACE(name);
    CriticalLines critical;
    generate();
    // Comparing the whole list pins the number of lines as well as the text: a second report of
    // the same error fails here.
    EXPECT_EQ(critical.lines, std::vector<std::string>{said});
  }
}

TEST_F(ScriptParserCodeBlocksTest, anEmptyDocumentGivesThePreludeWithoutMainInit) {
  load("<Quillmoor3D/>");
  const ScriptResult result = parser->getScriptWithCodeBlocks(&document);
  EXPECT_EQ(result.script, "");
  EXPECT_EQ(result.yieldCount, 0);
  // With no element to run there is no main.init, yet the prelude still sets up the tables that
  // the program relies on.
  EXPECT_EQ(result.coroutineScript.find("main.init"), std::string::npos);
  EXPECT_NE(result.coroutineScript.find("main.globalVars.functions = {}\n"), std::string::npos);
}

TEST_F(ScriptParserCodeBlocksTest, eachTopLevelElementIsOneBlockAndOneYield) {
  load(documentOf({"a = 1", "b = 2"}));
  const ScriptResult result = parser->getScriptWithCodeBlocks(&document);
  EXPECT_EQ(result.coroutineBody, yieldedBlock("a = 1") + yieldedBlock("b = 2"));
  EXPECT_EQ(result.yieldCount, 2);
  EXPECT_EQ(result.script, "");
  const std::string setup = parser->getCoroutineSetupScript();
  // The program has to end with the coroutine set-up, so its tail, as long as that script, is
  // compared.
  EXPECT_EQ(result.coroutineScript.substr(result.coroutineScript.size() - setup.size()), setup);
  EXPECT_EQ(luacCheck(result.coroutineScript), "");
}

TEST_F(ScriptParserCodeBlocksTest, equalsTheIncrementalOutputAfterCounterNormalisation) {
  parser->setGenerator("Cube", std::make_shared<FunctionGenerator>(countedObject));
  parser->setGenerator("Last", std::make_shared<FunctionGenerator>(countedObject));
  // This generator returns a script together with an error, so the comparison also covers an error
  // that comes from a generator and not from the compile check.
  parser->setGenerator("First", std::make_shared<FunctionGenerator>([](FunctionGenerator& self, pugi::xml_node& e) {
    ScriptResult result;
    result.script = "Class_" + std::to_string(self.getCounter()) + " = {}";
    result.errors.emplace_back(e, "first has a warning");
    return result;
  }));
  load(R"xml(<Quillmoor3D guidId="{abc-1}">
    <Cube id="1" name="box"/>
    <Plain id="2" lua="if mouse.isLeftMouseDown then x = 1 end"/>
    <Last id="3"/>
    <Plain id="4" lua="x = = 1"/>
    <First id="5"/>
    <Unknown id="6"/>
  </Quillmoor3D>)xml");

  const ScriptResult once = parser->getScriptWithCodeBlocks(&document);
  const ScriptResult framed = incremental();

  // Guards the test itself: were the two texts already equal, the counter would not have moved and
  // the normalising below would prove nothing.
  EXPECT_NE(once.coroutineScript, framed.coroutineScript);  // the counter moved on
  EXPECT_EQ(normalised(once.coroutineScript), normalised(framed.coroutineScript));
  EXPECT_EQ(normalised(once.coroutineBody), normalised(framed.coroutineBody));
  EXPECT_EQ(once.yieldCount, framed.yieldCount);
  // Six elements give five yields: Unknown has no generator and adds none, while the element that
  // does not compile still counts.
  EXPECT_EQ(once.yieldCount, 5);
  EXPECT_EQ(once.script, framed.script);
  ASSERT_EQ(once.errors.size(), framed.errors.size());
  for (std::size_t i = 0; i < once.errors.size(); ++i) {
    EXPECT_EQ(once.errors[i].message, framed.errors[i].message);
    // Both generations read the same loaded document, so the offsets can be compared directly.
    EXPECT_EQ(once.errors[i].sourceOffset, framed.errors[i].sourceOffset);
  }
  EXPECT_EQ(luacCheck(once.coroutineScript), "");
}

TEST_F(ScriptParserCodeBlocksTest, anElementBecomesABlockWithItsLevelGuidAndId) {
  parser->setGenerator("Group", std::make_shared<FunctionGenerator>([](FunctionGenerator&, pugi::xml_node&) {
    ScriptResult result;
    result.script = "group()";
    // The fields are code, level, guid and id. The block stands for one made by a nested element
    // and must come out unchanged behind the group's own.
    result.codeBlocks.push_back({"inner()", "", "", 7});
    return result;
  }));
  load(R"xml(<Quillmoor3D>
    <Plain id="1" guidId="g-1" guid="old" lua="a()"/>
    <Plain guidId="" guid="old-2" lua="b()"/>
    <Level name="Start"><Plain id="3" lua="c()"/></Level>
    <Plain id="4" lua="x = = 1"/>
    <Plain id="5" lua=""/>
    <Group id="6"/>
    <Unknown id="8"/>
  </Quillmoor3D>)xml");
  struct Case {
    const char* path;
    std::vector<CodeBlock> blocks;
  };
  // The index in Plain[n] counts only direct children of the root, so the Plain inside Level is
  // skipped and Plain[3] is the one with id 4. Its broken Lua is expected verbatim, with no error,
  // and an empty script or an unknown name gives no block at all.
  const std::vector<Case> cases = {
      {"/Quillmoor3D/Plain[1]", {{"a()", "", "g-1", 1}}},
      {"/Quillmoor3D/Plain[2]", {{"b()", "", "old-2", -1}}},
      {"/Quillmoor3D/Level/Plain", {{"c()", "Start", "", 3}}},
      {"/Quillmoor3D/Plain[3]", {{"x = = 1", "", "", 4}}},
      {"/Quillmoor3D/Plain[4]", {}},
      {"/Quillmoor3D/Group", {{"group()", "", "", 6}, {"inner()", "", "", 7}}},
      {"/Quillmoor3D/Unknown", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    pugi::xml_node node = document.select_node(c.path).node();
    ASSERT_TRUE(node);
    const ScriptResult result = parser->parseXmlCommandAsCodeBlock(node);
    ASSERT_EQ(result.codeBlocks.size(), c.blocks.size());
    for (std::size_t i = 0; i < c.blocks.size(); ++i) {
      EXPECT_EQ(result.codeBlocks[i].code, c.blocks[i].code);
      EXPECT_EQ(result.codeBlocks[i].level, c.blocks[i].level);
      EXPECT_EQ(result.codeBlocks[i].guid, c.blocks[i].guid);
      EXPECT_EQ(result.codeBlocks[i].xmlId, c.blocks[i].xmlId);
    }
    EXPECT_TRUE(result.errors.empty());
  }
}

TEST_F(ScriptParserCodeBlocksTest, blocksFollowThePassesAndAFailingElementIsAnError) {
  parser->setGenerator("First", std::make_shared<FunctionGenerator>([](FunctionGenerator&, pugi::xml_node&) -> ScriptResult {
    throw std::runtime_error("first failed");
  }));
  // Pass 0 takes First, which throws, and then Both; pass 1 takes Plain; pass 2 takes Last and
  // Both in document order. Hence both() appears twice, and the failure of First does not stop the
  // sibling after it.
  load(R"xml(<Quillmoor3D><Last lua="last()"/><Plain lua="plain()"/><First/><Both lua="both()"/></Quillmoor3D>)xml");
  ScriptResult result;
  parser->addLuaMainWithCodeBlocks(result, &document);
  std::vector<std::string> codes;
  for (const CodeBlock& block : result.codeBlocks) codes.push_back(block.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"both()", "plain()", "last()", "both()"}));
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].message, "first failed");
}

namespace {

// The generator with its real keyword table on the schema the programs ship.
class ShippedCodeBlocksTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so OGRE's singletons exist here. The media
  // directory is added before the group is initialised, because OGRE looks for scripts at that
  // moment, and the engine exists before the parser.
  ShippedCodeBlocksTest() {
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(ZRV_TEST_MEDIA_DIR, "FileSystem", Ogre::RGN_DEFAULT);
    groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
    engine = std::make_unique<Zorvane3DEngine>("ZrvRunnerTests");
    engine->resetLuaState();
    parser = std::make_unique<ScriptParser>(&ogre.root());
  }
  ~ShippedCodeBlocksTest() override {
    // The parser goes first, while the engine and OGRE still exist.
    parser.reset();
    engine.reset();
  }

  // The declaration order matters: the directory and both environment variables are in place
  // before OGRE and the engine start, and they are destroyed after them.
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  HeadlessOgre ogre;
  std::unique_ptr<Zorvane3DEngine> engine;
  std::unique_ptr<ScriptParser> parser;
};

// Every number glued to a name: the generators' running counters.
std::string withoutCounters(const std::string& text) {
  // Wider than normalised above, since the real generators number many kinds of names: box12
  // becomes box#, while a number standing alone, as in x = 5, is kept.
  static const std::regex counted("([A-Za-z_])[0-9]+");
  return std::regex_replace(text, counted, "$1#");
}

}  // namespace

TEST_F(ShippedCodeBlocksTest, theCompilersProgramEqualsThePlayedOneWithTheEnginesGenerators) {
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(R"xml(<Quillmoor3D guidId="p-1">
    <Level id="1" name="Start">
      <Group id="2" name="group" x="10">
        <Cube id="3" name="box" x="5" y="2"/>
      </Group>
    </Level>
    <Comment id="4" text="note"/>
    <Cube id="5" name="floor"/>
  </Quillmoor3D>)xml"));

  const ScriptResult once = parser->getScriptWithCodeBlocks(&document);
  std::optional<ScriptResult> framed;
  // The parser keeps only a pointer to the document, so the loop below must finish while this
  // local is alive.
  parser->startIncrementalParsing(&document, [&](ScriptResult result) { framed.emplace(std::move(result)); }, nullptr);
  while (parser->processParsingFrame(0)) {
  }
  ASSERT_TRUE(framed);
  EXPECT_EQ(withoutCounters(once.coroutineScript), withoutCounters(framed->coroutineScript));
  EXPECT_EQ(once.yieldCount, 2);  // the level and the floor; a comment generates nothing
  EXPECT_EQ(once.yieldCount, framed->yieldCount);
  ASSERT_EQ(once.errors.size(), framed->errors.size());
  for (std::size_t i = 0; i < once.errors.size(); ++i) EXPECT_EQ(once.errors[i].message, framed->errors[i].message);
}

TEST_F(ScriptParserCodeBlocksTest, checkingAsideGivesTheInlineResultWithOrWithoutAFailingElement) {
  parser->setGenerator("Cube", std::make_shared<FunctionGenerator>(countedObject));
  // Enough elements to fill several batches of the worker thread.
  std::string many;
  for (int i = 0; i < 3000; ++i) many += "<Plain lua=\"value" + std::to_string(i) + " = {1, 2, 3, 'some text'}\"/>";
  // The second case places the failing element between two long runs, so there is work before and
  // after it when its check fails.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"all compile", "<Quillmoor3D><Cube id=\"1\"/>" + many + "</Quillmoor3D>"},
      {"one fails", "<Quillmoor3D><Cube id=\"1\"/>" + many + "<Plain id=\"4\" lua=\"x = = 1\"/>" + many +
                        "</Quillmoor3D>"},
  };
  for (const auto& [name, xml] : cases) {
    SCOPED_TRACE(name);
    load(xml);
    const ScriptResult inline_ = parser->getScriptWithCodeBlocks(&document);
    const ScriptResult aside = parser->getScriptWithCodeBlocksCheckedAside(&document);
    EXPECT_EQ(normalised(aside.coroutineScript), normalised(inline_.coroutineScript));
    EXPECT_EQ(aside.yieldCount, inline_.yieldCount);
    // The failing case is generated twice when checked aside; equal counts show that the errors of
    // the discarded first pass are not added to those of the second.
    ASSERT_EQ(aside.errors.size(), inline_.errors.size());
    EXPECT_EQ(luacCheck(aside.coroutineScript), "");
  }
}
