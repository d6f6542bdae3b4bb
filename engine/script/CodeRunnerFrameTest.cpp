/*
 * Drives the runner one frame slice at a time and checks what ran, what was reported and whether
 * completion was called. Game commands are small Lua texts that leave marks in global variables,
 * which `eval` reads back afterwards; `advanceClock` inside a command uses up frame time without
 * waiting. Most pipeline tests first spend one frame on generation and hand-over, then look at the
 * execution frames. Block mode and game packages skip the pipeline and go through
 * `processCodeBlocksFrame`. Standard output is captured around the call that prints, because
 * several error lines appear only there.
 */
#include "engine/script/RunnerTestFixture.h"

#include "engine/script/binding/LuaBinding.h"

#include <lua.hpp>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::HasSubstr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace {

class CodeRunnerFrameTest : public RunnerTest {
 protected:
  // Starts the pipeline on the loaded document with the fixture's counters.
  void startPipeline() {
    // The callbacks count and collect instead of checking, so a test can also prove that a
    // callback was not called.
    runner->startFullPipeline(
        &document, [this] { ++completions; }, [this](float p) { progress.push_back(p); },
        [this] { ++parsingCompletions; }, 30);
  }

  // Generation and hand-over: the first frame of a small document.
  void generate(const std::vector<std::string>& commands) {
    // Leaves the runner in phase 2 with the set-up text run and no command resumed yet. A failed
    // ASSERT returns from this helper only, and the calling test goes on.
    load(documentOf(commands));
    startPipeline();
    ASSERT_TRUE(runner->processFrame(30));
    ASSERT_EQ(runner->getPhase(), 2);
  }

  // A compiled program in another state's bytecode.
  static std::string bytecodeOf(const std::string& source) {
    // A state of its own keeps the compilation away from the engine's globals, so a test that
    // finds a global changed knows the runner did it.
    LuaState state;
    LuaState::openLibraries(state, {LuaLibrary::Base, LuaLibrary::String});
    LuaTable::globals(state).set("source", source);
    const LuaCallResult dumped = LuaState::run(state, "return string.dump(assert(load(source)))");
    EXPECT_TRUE(dumped) << dumped.error;
    return dumped ? dumped.values.front().as<std::string>() : "";
  }

  static void expectProgress(const std::vector<float>& seen, const std::vector<float>& expected) {
    // Must be an ASSERT: it leaves before the loop, which would otherwise read past the end of the
    // shorter list.
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-6f) << "at " << i;
  }
};

}  // namespace

TEST_F(CodeRunnerFrameTest, threeCommandsRunAsThreeResumesWithThePipelinesProgress) {
  load(documentOf({"order = {1}", "table.insert(order, 2)", "table.insert(order, 3)"}));
  startPipeline();
  // One frame generates and hands over, and one makes all three resumes, since these commands use
  // no frame time.
  EXPECT_EQ(runFrames(), 2);

  EXPECT_EQ(runner->getYieldCount(), 3);
  EXPECT_EQ(runner->getResumeCount(), 3);
  EXPECT_EQ(eval("table.concat(order, ',')"), "1,2,3");
  // The run ends after the third resume: the coroutine waits at its last
  // yield and is never resumed a fourth time.
  EXPECT_EQ(eval("coroutine.status(_zrv_coroutine)"), "suspended");
  EXPECT_EQ(eval("_zrv_resume_count"), "3");
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(parsingCompletions, 1);
  EXPECT_FALSE(runner->hasRunFailed());
  // Each phase fills half of the range. After resume 1 of 3 the run is at 1/3, which the pipeline
  // reports as 0.5 + 0.5 / 3, about 0.67. The last 1.0 comes from completion, on top of the one
  // after the third resume.
  expectProgress(progress, {0.5f / 3, 1.0f / 3, 0.5f, 0.5f,                   // generation
                            0.5f, 0.5f + 0.5f / 3, 0.5f + 1.0f / 3, 1.0f, 1.0f});  // execution
  // An ended pipeline has no work left: further frames return false and don't complete it again.
  EXPECT_FALSE(runner->processFrame(30));
  EXPECT_EQ(completions, 1);
}

TEST_F(CodeRunnerFrameTest, aFortyMillisecondCommandEndsItsFrameAfterOneResume) {
  runner->setCodeBlocksLogging(true);
  generate({"advanceClock(40) first = true", "second = true", "third = true"});

  CaptureStdout();
  EXPECT_TRUE(runner->processFrame(30));
  const std::string trace = GetCapturedStdout();
  EXPECT_EQ(runner->getResumeCount(), 1);
  // The budget is checked between resumes, never inside one. The first command runs its full 40
  // ms, and the check before the second finds 40 of 30 ms gone.
  EXPECT_EQ(eval("second"), "nil");
  EXPECT_THAT(trace, HasSubstr("[CodeBlocks] Frame time budget exhausted after 1 resumes (40ms), progress: 1/3"));

  // The next frame starts with a fresh budget.
  EXPECT_FALSE(runner->processFrame(30));
  EXPECT_EQ(eval("third"), "true");
  EXPECT_EQ(completions, 1);
}

TEST_F(CodeRunnerFrameTest, aFrameWithBudgetLeftAlwaysResumesOnce) {
  generate({"advanceClock(100)", "advanceClock(100)"});
  EXPECT_TRUE(runner->processFrame(30));
  EXPECT_EQ(runner->getResumeCount(), 1);
  // The last resume completes the run in its own frame.
  EXPECT_FALSE(runner->processFrame(30));
  // The budget is overspent again here, but the count of resumes is looked at first, so no third
  // frame is needed.
  EXPECT_EQ(runner->getResumeCount(), 2);
  EXPECT_EQ(completions, 1);
}

TEST_F(CodeRunnerFrameTest, aLuaErrorCostsOnlyItsBlockAndIsLogged) {
  generate({"first = true", "error('boom', 0)", "third = true"});
  EXPECT_FALSE(runner->processFrame(30));
  EXPECT_EQ(eval("third"), "true");
  EXPECT_EQ(completions, 1);
  // The generated program catches an error inside a block itself, so the coroutine lives on and
  // the runner records no failure.
  EXPECT_FALSE(runner->hasRunFailed());
  EXPECT_TRUE(ogre.log().contains("\xE2\x9A\xA0\xEF\xB8\x8F Lua Error: boom"));
}

TEST_F(CodeRunnerFrameTest, anErrorOutsideEveryBlockEndsTheRunEarlyAndIsReportedAsAFailure) {
  // The program's own helper gone: the next block cannot even start.
  generate({"first = true", "_zrv_runBlock = nil", "third = true"});
  CaptureStdout();
  EXPECT_FALSE(runner->processFrame(30));
  const std::string output = GetCapturedStdout();

  EXPECT_THAT(output, HasSubstr("[Lua] Coroutine error: "));
  // The second command runs and removes the helper, so the coroutine dies at the third resume. The
  // number is the finished resumes plus one: 2 + 1.
  EXPECT_THAT(output, HasSubstr("[CodeBlocks] Coroutine error at resume 3: "));
  EXPECT_EQ(eval("third"), "nil");
  // Completion is called for a failed run too, which is why a handler has to ask `hasRunFailed`.
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(runner->hasRunFailed());
  EXPECT_THAT(runner->getLastRunError(), HasSubstr("_zrv_runBlock"));
  EXPECT_TRUE(ogre.log().contains("\xE2\x9A\xA0\xEF\xB8\x8F Lua Error (CodeRunner): [CodeBlocks] Coroutine error at resume 3: "));
}

TEST_F(CodeRunnerFrameTest, aLostCoroutineEndsTheRunAsAFailure) {
  generate({"a = 1", "b = 2"});
  // The new Lua state has none of the program's globals, so the runner finds no coroutine before
  // its first resume.
  engine->resetLuaState();
  CaptureStdout();
  EXPECT_FALSE(runner->processFrame(30));
  EXPECT_THAT(GetCapturedStdout(),
              HasSubstr("[CodeBlocks] ERROR: _zrv_coroutine is nil at resume 1 - Lua state may have been reset!"));
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(runner->hasRunFailed());
}

TEST_F(CodeRunnerFrameTest, aResumeWhoseOwnChunkFailsCountsAndTheNextIsTried) {
  generate({"a = 1", "b = 2"});
  ASSERT_TRUE(runner->runScript("_zrv_resumeCoroutine = nil"));
  CaptureStdout();
  EXPECT_FALSE(runner->processFrame(30));
  const std::string output = GetCapturedStdout();
  // These lines give the number of resumes made so far, so they start at 0, while the coroutine
  // error lines start at 1.
  EXPECT_THAT(output, HasSubstr("[CodeBlocks] Exception at resume 0: "));
  EXPECT_THAT(output, HasSubstr("[CodeBlocks] Exception at resume 1: "));
  EXPECT_EQ(runner->getResumeCount(), 2);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(runner->hasRunFailed());
}

TEST_F(CodeRunnerFrameTest, stoppingInTheExecutionPhaseCallsNoCompletion) {
  // The first command uses up the frame. Without it, all three would finish in one slice and
  // nothing would be left to stop.
  generate({"advanceClock(40)", "b = 1", "c = 1"});
  EXPECT_TRUE(runner->processFrame(30));
  bool stopped = false;
  runner->stopCodeBlocks([&] { stopped = true; });
  EXPECT_TRUE(stopped);
  EXPECT_EQ(runner->getPhase(), 0);
  EXPECT_FALSE(runner->processFrame(30));
  EXPECT_FALSE(runner->processCodeBlocksFrame());
  EXPECT_EQ(eval("b"), "nil");
  EXPECT_EQ(completions, 0);
}

TEST_F(CodeRunnerFrameTest, gameCodeThatStopsTheRunnerEndsTheSliceWithoutCompletion) {
  // Registered in the Lua state the program will run in. The call comes back into the runner in
  // the middle of a resume, which is the case under test.
  LuaTable::globals(engine->getLua()).setFunction("stopRunner", [this] { runner->stopCodeBlocks(nullptr); });
  generate({"a = 1", "stopRunner()", "c = 1"});
  // The resume returns normally, but the run's number has changed. The slice therefore returns
  // `running`, now false, without reporting or completing.
  EXPECT_FALSE(runner->processFrame(30));
  EXPECT_FALSE(runner->processFrame(30));
  EXPECT_EQ(eval("c"), "nil");
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(runner->isRunning());
}

TEST_F(CodeRunnerFrameTest, blocksRunForNoLevelTheSceneAndTheFilteredLevelOnly) {
  // The fourth block has no code, so it is neither run nor counted under either filter. The last
  // number is the `xmlId`, which the error lines quote.
  const std::vector<CodeBlock> blocks = {
      {"table.insert(ran, 'none')", "", "", 1},    {"table.insert(ran, 'scene')", "scene", "", 2},
      {"table.insert(ran, 'other')", "Other", "", 3}, {"", "", "", 4},
      {"table.insert(ran, 'level2')", "Level2", "", 5},
  };
  struct Case {
    std::string filter;
    std::string ran;
    std::uint64_t executed;
  };
  for (const Case& c : std::vector<Case>{{"Level2", "none,scene,level2", 3}, {"", "none,scene,other,level2", 4}}) {
    SCOPED_TRACE(c.filter);
    progress.clear();
    runner->setLevelFilter(c.filter);
    // The set-up text makes a new list, so the second case doesn't see the entries of the first.
    runner->loadCodeBlocks("ran = {}", blocks, 0);
    runner->runCodeBlocks([this] { ++completions; }, [this](float p) { progress.push_back(p); }, 30);
    EXPECT_FALSE(runner->processCodeBlocksFrame());
    EXPECT_EQ(eval("table.concat(ran, ',')"), c.ran);
    EXPECT_EQ(runner->getExecutedBlocks(), c.executed);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0.0f);
    EXPECT_EQ(progress.back(), 1.0f);
    // One report of 0 at the start, one after each executed block and one from completion. Three
    // blocks give 0, 1/3, 2/3, 1 and 1: five reports.
    EXPECT_EQ(progress.size(), c.executed + 2);
  }
  EXPECT_EQ(completions, 2);
}

TEST_F(CodeRunnerFrameTest, aFailingBlockIsReportedAndTheNextRuns) {
  runner->loadCodeBlocks("", {{"error('bad block')", "", "", 9}, {"after = true", "", "", 10}}, 0);
  runner->runCodeBlocks([this] { ++completions; }, nullptr, 30);
  CaptureStdout();
  EXPECT_FALSE(runner->processCodeBlocksFrame());
  // The first number is the block's position in the list, the second its `xmlId`.
  EXPECT_THAT(GetCapturedStdout(), HasSubstr("Error running code block 0 (xmlId=9): "));
  EXPECT_EQ(eval("after"), "true");
  // Block mode has no wrapper around the code as the generated coroutine does, so an error here
  // marks the run as failed although the next block still runs.
  EXPECT_TRUE(runner->hasRunFailed());
  EXPECT_EQ(completions, 1);
}

TEST_F(CodeRunnerFrameTest, aProgramWithoutCommandsRunsItsSetUpAndCompletesNextFrame) {
  load("<Quillmoor3D/>");
  startPipeline();
  // The set-up text already runs in this hand-over frame, but completion waits for the first
  // execution slice.
  EXPECT_TRUE(runner->processFrame(30));
  EXPECT_EQ(eval("type(objects)"), "table");
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(runner->processFrame(30));
  EXPECT_EQ(completions, 1);
  // With no commands, neither the generation steps nor the start of execution report anything; the
  // only value is the one from completion.
  expectProgress(progress, {1.0f});
}

TEST_F(CodeRunnerFrameTest, aFailingSetUpTextIsReportedAndTheRunGoesOn) {
  runner->loadCodeBlocks("error('no set-up')", {{"after = true", "", "", 1}}, 0);
  // The capture has to start before `runCodeBlocks`, because that call runs the set-up text itself
  // instead of leaving it to a frame.
  CaptureStdout();
  runner->runCodeBlocks([this] { ++completions; }, nullptr, 30);
  EXPECT_THAT(GetCapturedStdout(), HasSubstr("Error running init script: "));
  EXPECT_FALSE(runner->processCodeBlocksFrame());
  EXPECT_EQ(eval("after"), "true");
  EXPECT_EQ(completions, 1);
  EXPECT_THAT(runner->getLastRunError(), HasSubstr("no set-up"));
}

TEST_F(CodeRunnerFrameTest, runScriptRunsTextAndReportsLuaErrors) {
  EXPECT_TRUE(runner->runScript("y = 2"));
  EXPECT_EQ(eval("y"), "2");
  CaptureStdout();
  EXPECT_FALSE(runner->runScript("x = = 1"));
  EXPECT_THAT(GetCapturedStdout(), HasSubstr("Error running script: [string \"x = = 1\"]:1:"));
  // Both the run that worked and the one that failed to compile must leave the Lua stack empty.
  EXPECT_EQ(lua_gettop(engine->getLua()), 0);

  // No direct run takes a precompiled chunk.
  for (const bool asPackage : {false, true}) {
    // The chunk is valid and would set `y` to 3, so a `y` that is still 2 proves it was refused
    // and not run.
    const std::string binary = bytecodeOf("y = 3");
    CaptureStdout();
    EXPECT_FALSE(asPackage ? runner->runBytecode(binary.data(), binary.size(), "=game") : runner->runScript(binary));
    EXPECT_THAT(GetCapturedStdout(), HasSubstr("binary chunk"));
    EXPECT_EQ(eval("y"), "2");
  }

  runner->loadScript("z = 1", false);
  EXPECT_TRUE(runner->run());
  EXPECT_EQ(eval("z"), "1");
}

TEST_F(CodeRunnerFrameTest, runBytecodeRunsAGamePackagesLuaText) {
  const std::string good = "bc = 42";
  EXPECT_TRUE(runner->runBytecode(good.data(), good.size(), "=game"));
  EXPECT_EQ(eval("bc"), "42");

  struct Case {
    std::string bytes;
    const char* printed;
  };
  // The three ways to fail: text that doesn't compile, bytes that begin like a precompiled chunk,
  // and an error while running. The leading "=" of the chunk name makes Lua print the name as it
  // is, hence "game:1:".
  const std::vector<Case> cases = {
      {"bc = = 1", "Error loading bytecode: game:1:"},
      {"\x1bLua\x54 broken", "Error loading bytecode: "},
      {"error('at run time')", "Error running bytecode: game:1: at run time"},
  };
  for (const Case& c : cases) {
    CaptureStdout();
    EXPECT_FALSE(runner->runBytecode(c.bytes.data(), c.bytes.size(), "=game"));
    EXPECT_THAT(GetCapturedStdout(), HasSubstr(c.printed));
  }
  // The value from the good run is intact, so none of the failed ones got as far as changing it.
  EXPECT_EQ(eval("bc"), "42");
  EXPECT_EQ(lua_gettop(engine->getLua()), 0);
}

TEST_F(CodeRunnerFrameTest, aGamePackageRunsItsCoroutineThroughTheBlockFrame) {
  load(documentOf({"steps = 1", "steps = steps + 1"}));
  const ScriptResult program = parser->getScriptWithCodeBlocks(&document);
  const std::string& bytes = program.coroutineScript;
  // Has to come before `startCoroutineExecution`: running the text creates the coroutine that the
  // resumes look up.
  ASSERT_TRUE(runner->runBytecode(bytes.data(), bytes.size(), "=bin.dat"));

  runner->startCoroutineExecution(program.yieldCount, [this] { ++completions; },
                                  [this](float p) { progress.push_back(p); }, 30);
  // Outside a pipeline the phase stays 0, so `processFrame` would do nothing, and the slices go
  // through `processCodeBlocksFrame`.
  EXPECT_EQ(runner->getPhase(), 0);
  EXPECT_TRUE(runner->isRunning());
  EXPECT_FALSE(runner->processCodeBlocksFrame());
  EXPECT_EQ(eval("steps"), "2");
  EXPECT_EQ(completions, 1);
  // Progress isn't halved here, as no generation came before: 0 at the start, 1/2 and 2/2 after
  // the resumes, and 1 from completion.
  expectProgress(progress, {0.0f, 0.5f, 1.0f, 1.0f});

  progress.clear();
  runner->startCoroutineExecution(0, nullptr, [this](float p) { progress.push_back(p); }, 30);
  // With no yield points there is nothing to count, so not even the starting 0 is reported.
  EXPECT_TRUE(progress.empty());
}

TEST_F(CodeRunnerFrameTest, withoutAnEngineNothingRuns) {
  // The fixture's runner goes first because it uses the engine, and the new one is made only when
  // the engine is gone. It therefore has no Lua state, and both calls must return false with a
  // message.
  runner.reset();
  engine.reset();
  CodeRunner alone;
  CaptureStdout();
  EXPECT_FALSE(alone.runBytecode("x", 1, "=x"));
  EXPECT_FALSE(alone.runScript("x = 1"));
  const std::string output = GetCapturedStdout();
  EXPECT_THAT(output, HasSubstr("Error: Lua state is null"));
  EXPECT_THAT(output, HasSubstr("Error running script: Lua state is null"));
}
