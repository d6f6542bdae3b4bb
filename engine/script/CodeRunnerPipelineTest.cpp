#include "engine/script/RunnerTestFixture.h"

#include "engine/document/ZrvSourceFiles.h"
#include "engine/script/binding/LuaBinding.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace {

class CodeRunnerPipelineTest : public RunnerTest {
 protected:
  ~CodeRunnerPipelineTest() override { ZrvSourceFiles::getInstance()->clear(); }

  void startPipeline(pugi::xml_document* doc, std::function<void()> onParsingComplete = nullptr) {
    runner->startFullPipeline(
        doc, [this] { ++completions; }, [this](float p) { progress.push_back(p); },
        [this, onParsingComplete] {
          ++parsingCompletions;
          if (onParsingComplete) onParsingComplete();
        },
        30);
  }

  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// Runs a test body in a working folder of its own.
class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const std::filesystem::path& folder) : previous(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedWorkingFolder() { std::filesystem::current_path(previous); }

 private:
  std::filesystem::path previous;
};

}  // namespace

TEST_F(CodeRunnerPipelineTest, stoppingDuringGenerationStopsTheGeneratorAndCallsNothing) {
  load(documentOf({"a = 1", "b = 2"}));
  startPipeline(&document);
  EXPECT_TRUE(runner->processFrame(0));
  EXPECT_EQ(runner->getPhase(), 1);

  bool stopped = false;
  runner->stopCodeBlocks([&] { stopped = true; });
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(parser->isParsingInProgress());
  EXPECT_FALSE(runner->processFrame(30));
  EXPECT_EQ(parsingCompletions, 0);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(eval("a"), "nil");
}

TEST_F(CodeRunnerPipelineTest, stopWhileIdleCallsNothingButAlwaysRenewsTheLuaState) {
  bool stopped = false;
  runner->stopCodeBlocks([&] { stopped = true; });
  EXPECT_FALSE(stopped);

  ASSERT_TRUE(runner->runScript("leftover = true"));
  runner->stop();
  EXPECT_EQ(eval("leftover"), "nil");
  EXPECT_EQ(eval("type(engine)"), "table");
}

// The document is reloaded, loses an element or is erased while it is being
// generated; the next frame must not walk freed elements (run under ASan).
TEST_F(CodeRunnerPipelineTest, anEditDuringGenerationEndsThePipelineWithoutCompletion) {
  const std::vector<std::pair<const char*, std::function<void(ZrvSourceFiles&)>>> edits = {
      {"reload", [this](ZrvSourceFiles& store) { store.updateSourceFile(documentOf({"reloaded = true"})); }},
      {"removal",
       [](ZrvSourceFiles& store) {
         pugi::xml_node root = store.getMainSourceFile()->document_element();
         pugi::xml_node child = root.last_child();
         store.removeChild(root, child);
       }},
      {"document erased", [](ZrvSourceFiles& store) { store.removeSourceFile("main"); }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    auto store = ZrvSourceFiles::getInstance();
    store->clear();
    ASSERT_TRUE(store->addSourceFile("main", documentOf({"a = 1", "b = 2", "c = 3"})));
    completions = parsingCompletions = 0;
    startPipeline(store->getMainSourceFile());
    EXPECT_TRUE(runner->processFrame(0));

    edit(*store);
    EXPECT_FALSE(runner->processFrame(30));
    EXPECT_EQ(runner->getPhase(), 0);
    EXPECT_FALSE(runner->isRunning());
    EXPECT_EQ(parsingCompletions, 0);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(ogre.log().contains("CodeRunner: the generation ended without a program"));
  }

  // The edited document plays when its reload starts a new pipeline.
  auto store = ZrvSourceFiles::getInstance();
  ASSERT_TRUE(store->addSourceFile("main", documentOf({"played = true"})));
  startPipeline(store->getMainSourceFile());
  runFrames();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(eval("played"), "true");
}

TEST_F(CodeRunnerPipelineTest, aNewPipelineStartedDuringExecutionIsTheOnlyOneThatReports) {
  load(documentOf({"advanceClock(40)", "old = true"}));
  int oldCompletions = 0;
  runner->startFullPipeline(&document, [&] { ++oldCompletions; }, nullptr, nullptr, 30);
  EXPECT_TRUE(runner->processFrame(30));
  EXPECT_TRUE(runner->processFrame(30));
  ASSERT_EQ(runner->getResumeCount(), 1);

  pugi::xml_document second;
  second.load_string(documentOf({"fresh = true"}).c_str());
  startPipeline(&second);
  EXPECT_EQ(runner->getPhase(), 1);
  runFrames();
  EXPECT_EQ(oldCompletions, 0);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(eval("fresh"), "true");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 1.0f);
}

TEST_F(CodeRunnerPipelineTest, aParsingCallbackThatStopsThePipelineRunsNothing) {
  load(documentOf({"ran = true"}));
  startPipeline(&document, [this] { runner->stopCodeBlocks(nullptr); });
  EXPECT_FALSE(runner->processFrame(30));
  EXPECT_EQ(parsingCompletions, 1);
  EXPECT_FALSE(runner->isRunning());
  EXPECT_FALSE(runner->processFrame(30));
  EXPECT_EQ(eval("ran"), "nil");
  EXPECT_EQ(eval("main"), "nil");
  EXPECT_EQ(completions, 0);
}

TEST_F(CodeRunnerPipelineTest, aCompletionThatStartsTheNextPipelineDoesNotCutItShort) {
  load(documentOf({"runs = (runs or 0) + 1"}));
  int finished = 0;
  std::function<void()> again = [&] {
    if (++finished < 2) runner->startFullPipeline(&document, again, nullptr, nullptr, 30);
  };
  runner->startFullPipeline(&document, again, nullptr, nullptr, 30);
  runFrames();
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(eval("runs"), "2");
}

TEST_F(CodeRunnerPipelineTest, theLastProgramIsSavedUnderTheCacheRootNotTheWorkingFolder) {
  TempDir working;
  ScopedWorkingFolder inside(working.path());
  load(documentOf({"a = 1"}));
  const std::string expected = parser->getScriptWithCodeBlocks(&document).coroutineScript;

  CaptureStdout();
  startPipeline(&document);
  runFrames();
  const std::string output = GetCapturedStdout();

  const auto saved = home / "data" / "Temp" / "Zorvane3D" / "lastScript.lua";
  EXPECT_EQ(read(saved), expected);
  EXPECT_THAT(output, HasSubstr("[Pipeline] Saved incremental script to: " + saved.string()));
  EXPECT_FALSE(std::filesystem::exists(working / "lastScript.lua"));
  EXPECT_EQ(completions, 1);
}

TEST_F(CodeRunnerPipelineTest, withoutACacheRootTheProgramIsNotSavedAndStillRuns) {
  TempDir working;
  ScopedWorkingFolder inside(working.path());
  std::ofstream(home / "blocked") << "a file where the cache root would be";
  ScopedEnv blockedData{"XDG_DATA_HOME", (home / "blocked").string()};
  load(documentOf({"ran = true"}));

  CaptureStdout();
  startPipeline(&document);
  runFrames();
  EXPECT_THAT(GetCapturedStdout(), Not(HasSubstr("lastScript.lua")));
  EXPECT_FALSE(std::filesystem::exists(working / "lastScript.lua"));
  EXPECT_EQ(eval("ran"), "true");
  EXPECT_EQ(completions, 1);
}

TEST_F(CodeRunnerPipelineTest, destroyingTheRunnerAbandonsItsGeneration) {
  load(documentOf({"a = 1", "b = 2"}));
  startPipeline(&document);
  EXPECT_TRUE(runner->processFrame(0));
  runner.reset();
  EXPECT_FALSE(parser->isParsingInProgress());
  EXPECT_FALSE(parser->processParsingFrame(30));
}

TEST_F(CodeRunnerPipelineTest, tracesTheHandOverWhenLogging) {
  runner->setCodeBlocksLogging(true);
  load(documentOf({"a = 1"}));
  CaptureStdout();
  startPipeline(&document);
  runFrames();
  const std::string output = GetCapturedStdout();
  for (const char* line : {"[Pipeline] Starting full pipeline (parsing -> execution)",
                           "[Pipeline] Parsing complete, starting execution phase",
                           "[CodeBlocks] Loaded coroutine with 1 yield points",
                           "[CodeBlocks] Starting coroutine execution with 1 yield points (maxTimePerFrame=30ms)",
                           "[CodeBlocks] Running init script...", "[CodeBlocks] Resuming coroutine 1/1",
                           "[CodeBlocks] Coroutine execution complete! 1 resumes", "[Pipeline] Pipeline complete!"}) {
    EXPECT_THAT(output, HasSubstr(line));
  }
}
