#include "engine/script/RunnerTestFixture.h"
#include "engine/script/ProtectedBlockTestText.h"

#include "engine/document/ZrvSourceFiles.h"

#include <optional>
#include <stdexcept>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class ScriptParserIncrementalTest : public RunnerTest {
 protected:
  ~ScriptParserIncrementalTest() override { ZrvSourceFiles::getInstance()->clear(); }

  void start(pugi::xml_document* doc) {
    parser->startIncrementalParsing(
        doc, [this](ScriptResult result) { finished.emplace(std::move(result)); },
        [this](float p) { progress.push_back(p); });
  }

  std::optional<ScriptResult> finished;
};

constexpr const char* kMainTables =
    "main = {}\n"
    "main.globalVars = {}\n"
    "setmetatable(main.globalVars, _globalVarsMT)\n"
    "main.globalVars.functions = {}\n";

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST_F(ScriptParserIncrementalTest, anEmptyDocumentFinishesWithThePreludeOnly) {
  load("<Quillmoor3D/>");
  start(&document);
  EXPECT_TRUE(parser->isParsingInProgress());
  EXPECT_EQ(parser->getParsingProgress(), 0.0f);

  EXPECT_FALSE(parser->processParsingFrame(30));
  ASSERT_TRUE(finished);
  EXPECT_TRUE(progress.empty());
  EXPECT_EQ(finished->coroutineScript.rfind("objects = {}\n", 0), 0u);
  EXPECT_TRUE(endsWith(finished->coroutineScript, kMainTables));
  EXPECT_EQ(finished->coroutineScript.find("main.init"), std::string::npos);
  EXPECT_EQ(finished->script, "");
  EXPECT_EQ(finished->yieldCount, 0);
  EXPECT_FALSE(parser->isParsingInProgress());
  EXPECT_FALSE(parser->processParsingFrame(30));
}

TEST_F(ScriptParserIncrementalTest, aZeroBudgetGeneratesOneElementPerCall) {
  load(documentOf({"a = 1", "b = 2", "c = 3"}));
  start(&document);
  for (int call = 1; call <= 3; ++call) {
    EXPECT_TRUE(parser->processParsingFrame(0)) << call;
    EXPECT_FLOAT_EQ(parser->getParsingProgress(), call / 3.0f);
  }
  // The fourth resumption runs the coroutine to its end; the call after it
  // finishes the program.
  EXPECT_TRUE(parser->processParsingFrame(0));
  EXPECT_FALSE(finished);
  EXPECT_FALSE(parser->processParsingFrame(0));
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->yieldCount, 3);
}

TEST_F(ScriptParserIncrementalTest, anAmpleBudgetFinishesInOneCallReportingEveryElement) {
  load(documentOf({"a = 1", "b = 2", "c = 3"}));
  start(&document);
  EXPECT_FALSE(parser->processParsingFrame(30));
  ASSERT_TRUE(finished);
  EXPECT_EQ(progress, (std::vector<float>{1 / 3.0f, 2 / 3.0f, 1.0f, 1.0f}));
  EXPECT_EQ(finished->coroutineBody, yieldedBlock("a = 1") + yieldedBlock("b = 2") + yieldedBlock("c = 3"));
  EXPECT_NE(finished->coroutineScript.find(std::string(kMainTables) + "\nmain.init = function()\n" +
                                           finished->coroutineBody +
                                           "end\nmain.co = coroutine.create(main.init)\n"),
            std::string::npos);
  EXPECT_TRUE(endsWith(finished->coroutineScript, parser->getCoroutineSetupScript()));
  EXPECT_EQ(luacCheck(finished->coroutineScript), "");
}

TEST_F(ScriptParserIncrementalTest, theBudgetIsComparedBetweenElements) {
  load(documentOf({"advanceClock(20)", "advanceClock(20)", "advanceClock(20)"}));
  // The clock moves while each element is generated.
  parser->setGenerator("Plain", std::make_shared<FunctionGenerator>([this](FunctionGenerator&, pugi::xml_node& e) {
    manualClock.advance(20);
    ScriptResult result;
    result.script = e.attribute("lua").value();
    return result;
  }));
  start(&document);
  EXPECT_TRUE(parser->processParsingFrame(30));
  EXPECT_FLOAT_EQ(parser->getParsingProgress(), 2 / 3.0f);
}

TEST_F(ScriptParserIncrementalTest, passesOrderElementsAndACommandInBothPassesCountsTwice) {
  load(R"xml(<Quillmoor3D><Plain lua="a()"/><Last lua="b()"/><First lua="c()"/><Both lua="d()"/></Quillmoor3D>)xml");
  start(&document);
  EXPECT_FALSE(parser->processParsingFrame(30));
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->coroutineBody,
            yieldedBlock("c()") + yieldedBlock("d()") + yieldedBlock("a()") + yieldedBlock("b()") +
                yieldedBlock("d()"));
  EXPECT_EQ(finished->yieldCount, 5);
  EXPECT_FLOAT_EQ(progress.back(), 5 / 4.0f);
}

TEST_F(ScriptParserIncrementalTest, aStoppedGenerationNeverCompletes) {
  load(documentOf({"a = 1", "b = 2"}));
  start(&document);
  EXPECT_TRUE(parser->processParsingFrame(0));
  parser->stopIncrementalParsing();
  EXPECT_FALSE(parser->isParsingInProgress());
  EXPECT_FALSE(parser->processParsingFrame(30));
  EXPECT_FALSE(finished);
  parser->stopIncrementalParsing();
}

TEST_F(ScriptParserIncrementalTest, aNewGenerationDiscardsTheCallbacksOfTheFirst) {
  load(documentOf({"a = 1", "b = 2"}));
  int firstCompletions = 0;
  parser->startIncrementalParsing(&document, [&](ScriptResult) { ++firstCompletions; }, nullptr);
  EXPECT_TRUE(parser->processParsingFrame(0));
  start(&document);
  EXPECT_FALSE(parser->processParsingFrame(30));
  EXPECT_EQ(firstCompletions, 0);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->yieldCount, 2);
}

TEST_F(ScriptParserIncrementalTest, luaThatDoesNotCompileBecomesACommentedBlockThatStillYields) {
  load(documentOf({"a = 1", "x = = 1"}));
  start(&document);
  EXPECT_FALSE(parser->processParsingFrame(30));
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->yieldCount, 2);
  EXPECT_NE(finished->coroutineBody.find("-- [VALIDATION ERROR in Plain]: "), std::string::npos);
  EXPECT_NE(finished->coroutineBody.find("-- x = = 1\n-- end)\ncoroutine.yield()\n"), std::string::npos);
  EXPECT_TRUE(ogre.log().contains("\xE2\x9A\xA0\xEF\xB8\x8F Compile Error (Plain): unexpected symbol near '='"));
  EXPECT_EQ(luacCheck(finished->coroutineScript), "");
}

TEST_F(ScriptParserIncrementalTest, aGeneratorThatThrowsBecomesAnErrorAndTheWalkGoesOn) {
  parser->setGenerator("First", std::make_shared<FunctionGenerator>([](FunctionGenerator&, pugi::xml_node&) -> ScriptResult {
    throw std::runtime_error("broken generator");
  }));
  load(R"xml(<Quillmoor3D><First/><Plain lua="a()"/></Quillmoor3D>)xml");
  start(&document);
  EXPECT_FALSE(parser->processParsingFrame(30));
  ASSERT_TRUE(finished);
  ASSERT_EQ(finished->errors.size(), 1u);
  EXPECT_EQ(finished->errors[0].message, "broken generator");
  EXPECT_EQ(finished->coroutineBody, yieldedBlock("a()"));
  EXPECT_TRUE(ogre.log().contains("\xE2\x9A\xA0\xEF\xB8\x8F Compile Error (First): broken generator"));
}

TEST_F(ScriptParserIncrementalTest, callbacksMayEndOrRestartTheGenerationTheyBelongTo) {
  load(documentOf({"a = 1", "b = 2"}));
  parser->startIncrementalParsing(&document, [&](ScriptResult) { FAIL() << "a stopped generation completed"; },
                                  [&](float) { parser->stopIncrementalParsing(); });
  EXPECT_FALSE(parser->processParsingFrame(30));
  EXPECT_FALSE(parser->isParsingInProgress());

  int restarts = 0;
  parser->startIncrementalParsing(
      &document,
      [&](ScriptResult) {
        if (restarts++ == 0) start(&document);
      },
      nullptr);
  EXPECT_FALSE(parser->processParsingFrame(30));
  EXPECT_TRUE(parser->isParsingInProgress());
  EXPECT_FALSE(parser->processParsingFrame(30));
  EXPECT_EQ(restarts, 1);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->yieldCount, 2);
}

// The generation holds a place among the document's elements across frames.
// A store operation that may free elements ends it before it runs again.
TEST_F(ScriptParserIncrementalTest, anEditThatMayFreeElementsAbandonsTheGeneration) {
  struct Edit {
    const char* name;
    std::function<void(ZrvSourceFiles&)> apply;
  };
  const std::vector<Edit> edits = {
      {"reload", [this](ZrvSourceFiles& store) { store.updateSourceFile(documentOf({"z = 1"})); }},
      {"removal",
       [](ZrvSourceFiles& store) {
         pugi::xml_node root = store.getMainSourceFile()->document_element();
         pugi::xml_node second = root.first_child().next_sibling();
         store.removeChild(root, second);
       }},
      {"document erased", [](ZrvSourceFiles& store) { store.removeSourceFile("main"); }},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    auto store = ZrvSourceFiles::getInstance();
    store->clear();
    ASSERT_TRUE(store->addSourceFile("main", documentOf({"a = 1", "b = 2", "c = 3"})));
    finished.reset();
    ogre.log().clear();
    start(store->getMainSourceFile());
    EXPECT_TRUE(parser->processParsingFrame(0));

    edit.apply(*store);
    EXPECT_FALSE(parser->processParsingFrame(30));
    EXPECT_FALSE(parser->isParsingInProgress());
    EXPECT_FALSE(finished);
    EXPECT_TRUE(ogre.log().contains("[ScriptParser] Generation abandoned: the document changed"));
  }
}

TEST_F(ScriptParserIncrementalTest, attributeEditsDoNotStopTheGeneration) {
  auto store = ZrvSourceFiles::getInstance();
  ASSERT_TRUE(store->addSourceFile("main", documentOf({"a = 1", "b = 2"})));
  start(store->getMainSourceFile());
  EXPECT_TRUE(parser->processParsingFrame(0));
  pugi::xml_node second = store->getMainSourceFile()->document_element().last_child();
  store->setAttribute(second, "lua", "b = 3");
  EXPECT_FALSE(parser->processParsingFrame(30));
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->coroutineBody,
            inBlock("1", "a = 1\n") + "\ncoroutine.yield()\n" + inBlock("2", "b = 3\n") + "\ncoroutine.yield()\n");
}

TEST_F(ScriptParserIncrementalTest, parseChildrensAsCoroutineLogsItsPassAndLoops) {
  parser->setGenerator("Loop", probe);
  pugi::xml_node root = load(R"xml(<Quillmoor3D><Loop lua="l()"/><First lua="f()"/></Quillmoor3D>)xml");
  ScriptResult result;
  parser->parseChildrensAsCoroutine(root, result, 0);
  EXPECT_EQ(result.coroutineBody, yieldedBlock("f()"));
  EXPECT_TRUE(ogre.log().contains("[ScriptParser] parseChildrensAsCoroutine pass=0 node=Quillmoor3D"));
  EXPECT_TRUE(ogre.log().contains("[ScriptParser] Found Loop in pass 0"));
  parser->parseChildrensAsCoroutine(root, result, 1);
  EXPECT_EQ(result.yieldCount, 2);
}
