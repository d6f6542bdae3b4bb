#pragma once

#include "engine/script/CodeBlock.h"
#include "engine/script/FrameClock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pugi {
class xml_document;
}

struct lua_State;

namespace Zorvane3D {

class ScriptParser;
class ScriptResult;
class ScriptText;
class Zorvane3DEngine;

// Turns a game document into a running Lua program without holding a frame
// for long. A pipeline has two phases, both advanced by the engine's frame
// step in slices of about `maxTimePerFrame` milliseconds: generation (the
// generator emits the coroutine form of the program an element at a time)
// and execution (the program's set-up text runs once, then its main
// coroutine is resumed once per top-level command, or, for a program without
// yield points, its code blocks run one by one). The runner also compiles
// single pieces of Lua for the generator, runs text and precompiled chunks at
// once, and stops everything on request.
//
// Main thread only; no lock. Callbacks run inside the frame step's slice. A
// stopped or replaced pipeline never calls its callbacks.
class CodeRunner {
 public:
  // Takes the engine (when there is one) and the generator, which must
  // exist: throws "ScriptParser not initialized" otherwise.
  CodeRunner();
  // Abandons a generation this runner started: it would call back here.
  ~CodeRunner();
  CodeRunner(const CodeRunner&) = delete;
  CodeRunner& operator=(const CodeRunner&) = delete;

  // Starts generating the document and returns at once. Progress runs from
  // 0 to 0.5 during generation and from 0.5 to 1 during execution;
  // onParsingComplete is called when execution is about to start, onComplete
  // when the program's start has run.
  void startFullPipeline(pugi::xml_document* document, std::function<void()> onComplete,
                         std::function<void(float)> onProgress, std::function<void()> onParsingComplete,
                         int maxTimePerFrame);

  // The per-frame slices: while a pipeline is active (phase not 0), and while
  // a run outside a pipeline is (a game package). True while work remains.
  bool processFrame(int maxTimeMs);
  bool processCodeBlocksFrame();

  // Stores a program for execution and chooses coroutine mode when it has
  // yield points, block mode otherwise.
  void loadCodeBlocks(const std::string& initScript, const std::vector<CodeBlock>& blocks, int yieldCount);
  // Runs the set-up text once; the frame slices do the rest.
  void runCodeBlocks(std::function<void()> onComplete, std::function<void(float)> onProgress, int maxTimePerFrame);
  bool processCoroutineFrame(FrameTime start);
  bool processLegacyBlocksFrame(FrameTime start);
  // One resume of the main coroutine; false when the program has ended.
  // Throws when the resume chunk itself fails.
  bool resumeCoroutineOnce();

  // Coroutine-mode execution of a program already loaded by runBytecode.
  void startCoroutineExecution(int yieldCount, std::function<void()> onComplete,
                               std::function<void(float)> onProgress, int maxTimePerFrame);

  // Direct runs on the engine's Lua state: false on a Lua error, which is
  // written to standard output. Text chunks only: runBytecode runs a game
  // package's Lua text.
  bool runScript(const std::string& code);
  bool run();
  bool runBytecode(const char* data, std::size_t size, const std::string& chunkName);
  // Stores the source for run(); the same text is stored again only when
  // forced. Always true.
  bool loadScript(const std::string& code, bool force);

  // Compiles the text as one chunk and drops the compiled chunk. True when
  // it compiles, and when there is no Lua state to compile on.
  bool validateScript(const std::string& code);
  // The compile check of generated Lua: the text's checked children are
  // left out (each compiled on its own before), the chunk is named after
  // the whole text and the message's line numbers are the whole text's.
  bool validateGenerated(const ScriptText& text);
  // Lua's message of the last failed check; empty after a check that passed.
  std::string getLastValidationError() const;

  // Whole milliseconds since `start` on the runner's clock, through
  // `elapsedOut` when given; true once they reach the frame budget.
  bool isTimeBudgetExhausted(FrameTime start, long long* elapsedOut);
  void reportProgress(float progress);
  void completeExecution();

  // Stops whatever runs; onStopped is called only when something did.
  void stopCodeBlocks(std::function<void()> onStopped);
  // Stops, then gives the engine a fresh Lua state (also when nothing ran).
  void stop();

  // The first Lua error of the last run (set-up text, block or resume);
  // empty while the run has had none. A run that ends early on an error
  // still completes, so completion handlers read this to tell failure from
  // success.
  const std::string& getLastRunError() const { return lastRunError; }
  bool hasRunFailed() const { return !lastRunError.empty(); }

  // 0 idle, 1 generating, 2 executing.
  std::int32_t getPhase() const { return phase; }
  bool isRunning() const { return running; }
  std::int32_t getYieldCount() const { return yieldCount; }
  std::int32_t getResumeCount() const { return resumeCount; }
  std::uint64_t getExecutedBlocks() const { return executedBlocks; }
  // The level whose blocks run in block mode; empty runs every level.
  void setLevelFilter(const std::string& level) { levelFilter = level; }
  void setCodeBlocksLogging(bool on) { codeBlocksLogging = on; }
  // The clock of the execution budget; the steady clock unless replaced.
  void setClock(FrameClock newClock) { clock = std::move(newClock); }

 private:
  // The engine replaces its Lua state on every reset, so the state is asked
  // for at each use instead of being kept.
  lua_State* luaState() const;
  // Runs a text chunk; on a Lua error returns false with the message.
  bool runText(const std::string& code, std::string& error);
  bool executeSlice();
  bool passesLevelFilter(const std::string& level) const;
  void trace(const std::string& line) const;
  void recordRunFailure(const std::string& line);
  void stopParserGeneration();
  // The hand-over from generation to execution, and the pipeline's end.
  void onParsed(std::uint64_t pipeline, ScriptResult result, const std::function<void()>& onParsingComplete);
  void onPipelineExecuted(std::uint64_t pipeline);
  void reportPipelineProgress(std::uint64_t pipeline, float progress);
  void abandonPipeline();
  void saveLastScript(const std::string& text);

  std::string loadedScript;
  std::string lastValidationError;
  Zorvane3DEngine* engine;
  std::vector<CodeBlock> codeBlocks;
  std::string initScript;
  std::uint64_t currentBlockIndex = 0;
  std::uint64_t totalBlocks = 0;
  std::uint64_t executedBlocks = 0;
  bool running = false;
  std::string levelFilter;
  std::int32_t maxTimePerFrame = 30;
  std::int32_t yieldCount = 0;
  std::int32_t resumeCount = 0;
  bool coroutineMode = false;
  std::function<void()> onComplete;
  std::function<void(float)> onProgress;
  bool codeBlocksLogging = false;
  std::int32_t phase = 0;
  ScriptParser* parser;
  std::function<void()> pipelineOnComplete;
  std::function<void(float)> pipelineOnProgress;

  std::string lastRunError;
  FrameClock clock = steadyFrameClock();
  // Identities of the current pipeline and run (0: none). Steps that run
  // Lua or callbacks compare them afterwards: game code or a callback may
  // have stopped the runner or started something new meanwhile.
  std::uint64_t nextId = 0;
  std::uint64_t pipelineId = 0;
  std::uint64_t runId = 0;
};

}  // namespace Zorvane3D
