// The runner's construction, compile check, direct runs, budget, coroutine
// start for game packages, and stopping.
#include "engine/script/CodeRunner.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/LuaChunkCheck.h"
#include "engine/script/ScriptErrorLine.h"
#include "engine/script/ScriptParser.h"
#include "engine/script/binding/LuaWatchdog.h"

#include <lua.hpp>

#include <iostream>

namespace Zorvane3D {

namespace {

// The error value on top of the stack as text.
std::string errorOnTop(lua_State* L) {
  // Tables, nil and other types have no direct text: lua_tostring would return null for them, and
  // a std::string cannot be built from that. The value stays on the stack for the caller to
  // remove.
  const int type = lua_type(L, -1);
  return type == LUA_TSTRING || type == LUA_TNUMBER ? lua_tostring(L, -1) : "unknown";
}

void printLine(const std::string& line) { std::cout << line << std::endl; }

}  // namespace

CodeRunner::CodeRunner() : engine(Zorvane3DEngine::getEngine()), parser(ScriptParser::getInstance()) {}

// Phase 1 is the parsing phase, when the parser is still generating on this runner's behalf.
CodeRunner::~CodeRunner() {
  if (phase == 1) stopParserGeneration();
}

lua_State* CodeRunner::luaState() const { return engine ? engine->getLua() : nullptr; }

// With no Lua state there is nothing to compile with; the code then counts as valid and the last
// error is left as it was.
bool CodeRunner::validateScript(const std::string& code) {
  lua_State* L = luaState();
  return !L || LuaChunkCheck::compilesScript(L, code, lastValidationError);
}

bool CodeRunner::validateGenerated(const ScriptText& text) {
  lua_State* L = luaState();
  return !L || LuaChunkCheck::compilesGenerated(L, text, lastValidationError);
}

std::string CodeRunner::getLastValidationError() const { return lastValidationError; }

// Runs without printing or reporting. `error` is written only on failure, and the stack is back at
// its old height on return, whatever the chunk returned.
bool CodeRunner::runText(const std::string& code, std::string& error) {
  lua_State* L = luaState();
  if (!L) {
    error = "Lua state is null";
    return false;
  }
  const int top = lua_gettop(L);
  // Text only, like the compile check: a crafted binary chunk can break out
  // of the Lua VM.
  int status = luaL_loadbufferx(L, code.data(), code.size(), LuaChunkCheck::chunkNameOf(code).c_str(), "t");
  if (status == LUA_OK) {
    // Lives only for the call itself, so loading and reading the error lie outside the watchdog
    // entry.
    LuaWatchdog::Entry entry(L);
    status = lua_pcall(L, 0, LUA_MULTRET, 0);
  }
  // Must come before the stack is reset, which removes the message.
  if (status != LUA_OK) error = errorOnTop(L);
  lua_settop(L, top);
  return status == LUA_OK;
}

bool CodeRunner::runScript(const std::string& code) {
  std::string error;
  if (runText(code, error)) return true;
  printLine("Error running script: " + error);
  ScriptErrorLine::say(ScriptErrorLine::kScriptError, "CodeRunner", "Error running script: " + error);
  return false;
}

bool CodeRunner::run() { return runScript(loadedScript); }

// Only stores the text. Nothing is compiled here, so a syntax error first shows in run().
bool CodeRunner::loadScript(const std::string& code, bool force) {
  if (code != loadedScript || force) loadedScript = code;
  return true;
}

bool CodeRunner::runBytecode(const char* data, std::size_t size, const std::string& chunkName) {
  lua_State* L = luaState();
  if (!L) {
    printLine("Error: Lua state is null");
    return false;
  }
  const int top = lua_gettop(L);
  // Game packages carry Lua text: a crafted binary chunk can break out of
  // the Lua VM, so one is refused here too.
  const char* prefix = nullptr;
  if (luaL_loadbufferx(L, data, size, chunkName.c_str(), "t") != LUA_OK) {
    prefix = "Error loading bytecode: ";
  } else {
    LuaWatchdog::Entry entry(L);
    if (lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK) prefix = "Error running bytecode: ";
  }
  // `prefix` doubles as the failure flag: null means both steps succeeded, otherwise it tells
  // whether loading or running failed.
  if (prefix) {
    const std::string line = prefix + errorOnTop(L);
    printLine(line);
    recordRunFailure(line);
  }
  lua_settop(L, top);
  return prefix == nullptr;
}

// Reaching the limit already counts as exhausted: with a limit of 8 ms, 7 gives false and 8 gives
// true. A limit of 0 is used up at once.
bool CodeRunner::isTimeBudgetExhausted(FrameTime start, long long* elapsedOut) {
  const long long elapsed = elapsedMilliseconds(start, clock());
  if (elapsedOut) *elapsedOut = elapsed;
  return maxTimePerFrame <= elapsed;
}

void CodeRunner::reportProgress(float progress) {
  // A copy: the callback may stop the runner, which releases it.
  const auto callback = onProgress;
  if (callback) callback(progress);
}

// `running` is cleared first so that the callbacks see a finished runner. onComplete is read only
// after the progress call: if that callback stops the runner, onComplete is empty and completion
// is not announced.
void CodeRunner::completeExecution() {
  running = false;
  reportProgress(1.0f);
  const auto callback = onComplete;
  if (callback) callback();
}

void CodeRunner::startCoroutineExecution(int count, std::function<void()> complete,
                                         std::function<void(float)> progress, int maxTimePerFrameMs) {
  runId = ++nextId;
  lastRunError.clear();
  coroutineMode = true;
  // A negative count becomes 0 here, as the total is unsigned; yieldCount keeps the value as
  // given.
  totalBlocks = count < 0 ? 0 : static_cast<std::uint64_t>(count);
  yieldCount = count;
  resumeCount = 0;
  running = true;
  onComplete = std::move(complete);
  onProgress = std::move(progress);
  maxTimePerFrame = maxTimePerFrameMs;
  trace("[CodeBlocks] Starting bytecode coroutine execution with " + std::to_string(yieldCount) +
        " yield points (maxTimePerFrame=" + std::to_string(maxTimePerFrame) + "ms)");
  // Comes last, since the callback may stop the runner and anything set after it would bring the
  // stopped run back to life. A count of 0 reports no start.
  if (yieldCount != 0) reportProgress(0.0f);
}

void CodeRunner::stopCodeBlocks(std::function<void()> onStopped) {
  // Taken before the reset below, which clears both values it is made from. The log lines also
  // need the counters as they still are.
  const bool active = running || phase != 0;
  if (active && codeBlocksLogging) {
    if (phase == 1) {
      trace("[Pipeline] Stopping during parsing phase");
    } else if (coroutineMode) {
      trace("[CodeBlocks] Stopping coroutine at resume " + std::to_string(resumeCount) + "/" +
            std::to_string(yieldCount));
    } else {
      trace("[CodeBlocks] Stopping execution at block " + std::to_string(executedBlocks) + "/" +
            std::to_string(totalBlocks));
    }
  }
  // Has to happen while `phase` still says that parsing is under way.
  if (active && phase == 1) stopParserGeneration();

  phase = 0;
  pipelineId = 0;
  runId = 0;
  pipelineOnComplete = nullptr;
  pipelineOnProgress = nullptr;
  running = false;
  codeBlocks.clear();
  currentBlockIndex = 0;
  totalBlocks = 0;
  executedBlocks = 0;
  onComplete = nullptr;
  onProgress = nullptr;
  yieldCount = 0;
  resumeCount = 0;
  coroutineMode = false;

  // Called once everything is cleared, so the callback may start a new run without having it
  // wiped. An idle runner is reset too but does not call it.
  if (active && onStopped) onStopped();
}

// Goes further than stopCodeBlocks, which leaves the Lua state as the scripts made it. The run is
// ended first, then the state is reset.
void CodeRunner::stop() {
  stopCodeBlocks(nullptr);
  if (engine) engine->resetLuaState();
}

void CodeRunner::stopParserGeneration() {
  // The runner may outlive the generator it was made with.
  try {
    // The stored pointer is only compared until it proves to be the current parser, and used only
    // then. Exceptions are swallowed because the destructor also comes this way, and one escaping
    // from there would end the program.
    if (ScriptParser::getInstance() == parser) parser->stopIncrementalParsing();
  } catch (const std::exception&) {
  }
}

void CodeRunner::trace(const std::string& line) const {
  if (codeBlocksLogging) printLine(line);
}

void CodeRunner::recordRunFailure(const std::string& line) {
  // Keeps the first failure of a run, as later ones often follow from it; startCoroutineExecution
  // clears it. Every failure is still reported below.
  if (lastRunError.empty()) lastRunError = line;
  // Outside every block: said as the blocks' own errors are, without one.
  ScriptErrorLine::say(ScriptErrorLine::kScriptError, "CodeRunner", line);
}

}  // namespace Zorvane3D
