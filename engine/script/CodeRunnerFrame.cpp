// The runner's frame execution: one budgeted slice per frame of generation,
// coroutine resumes or code blocks.
#include "engine/script/CodeRunner.h"

#include "engine/script/ScriptParser.h"
#include "engine/script/binding/LuaWatchdog.h"
#include "utils/core/ZrvLog.h"

#include <lua.hpp>

#include <iostream>
#include <stdexcept>

namespace Zorvane3D {

namespace {

void printFrameLine(const std::string& line) { std::cout << line << std::endl; }

// Other types give an empty string, because `lua_tostring` returns null for them and a
// `std::string` can't be built from null. A number is converted in place on the stack. The result
// is a copy, so it stays valid after the stack is cut back.
std::string asText(lua_State* L, int index) {
  const int type = lua_type(L, index);
  return type == LUA_TSTRING || type == LUA_TNUMBER ? lua_tostring(L, index) : "";
}

}  // namespace

// An exception is logged and answered with true, so the caller sees work remaining and the next
// frame tries again.
bool CodeRunner::processFrame(int maxTimeMs) {
  try {
    // This branch returns before the phase 2 test, so the frame that hands over never also runs an
    // execution slice. It returns true then, because the phase has become 2.
    if (phase == 1) {
      parser->processParsingFrame(maxTimeMs);
      // A generation that ended without handing its program over (the
      // document changed under it, or the generator was stopped elsewhere)
      // would leave the pipeline waiting for ever.
      if (phase == 1 && !parser->isParsingInProgress()) abandonPipeline();
      return phase != 0;
    }
    if (phase == 2) return running && executeSlice();
    return false;
  } catch (const std::exception& error) {
    ZrvLog::error("processFrame", error.what());
  } catch (...) {
    ZrvLog::unknownError("processFrame");
  }
  return true;
}

bool CodeRunner::processCodeBlocksFrame() { return running && executeSlice(); }

// The clock is read once per slice, and every budget check in it measures from that reading. The
// counters live in the runner, so the next slice goes on where this one ended.
bool CodeRunner::executeSlice() {
  try {
    const FrameTime start = clock();
    return coroutineMode ? processCoroutineFrame(start) : processLegacyBlocksFrame(start);
  } catch (const std::exception& error) {
    ZrvLog::error("processCodeBlocksFrame", error.what());
  } catch (...) {
    ZrvLog::unknownError("processCodeBlocksFrame");
  }
  return true;
}

// Replaces the stored program and leaves it idle until `runCodeBlocks`. The count alone picks the
// mode: 3 gives coroutine mode, 0 gives block mode. The level filter is kept.
void CodeRunner::loadCodeBlocks(const std::string& script, const std::vector<CodeBlock>& blocks, int count) {
  initScript = script;
  codeBlocks = blocks;
  currentBlockIndex = 0;
  running = false;
  yieldCount = count;
  resumeCount = 0;
  coroutineMode = count > 0;
  if (coroutineMode) {
    trace("[CodeBlocks] Loaded coroutine with " + std::to_string(yieldCount) + " yield points");
  } else {
    trace("[CodeBlocks] Loaded " + std::to_string(codeBlocks.size()) + " code blocks");
  }
}

void CodeRunner::runCodeBlocks(std::function<void()> complete, std::function<void(float)> progress,
                               int maxTimePerFrameMs) {
  onComplete = std::move(complete);
  onProgress = std::move(progress);
  maxTimePerFrame = maxTimePerFrameMs;
  currentBlockIndex = 0;
  executedBlocks = 0;
  resumeCount = 0;
  running = true;
  lastRunError.clear();
  // Each run gets a new number. The local copy lets the steps below notice that Lua code or a
  // callback ended this run or began another.
  const std::uint64_t run = runId = ++nextId;

  const std::string budget = std::to_string(maxTimePerFrame) + "ms";
  if (coroutineMode) {
    totalBlocks = static_cast<std::uint64_t>(yieldCount);
    trace("[CodeBlocks] Starting coroutine execution with " + std::to_string(yieldCount) +
          " yield points (maxTimePerFrame=" + budget + ")");
  } else {
    // Counts with the same test that the slice uses before running a block, so executed / total
    // ends at exactly 1. The filter must therefore not change while a run is going.
    totalBlocks = 0;
    for (const CodeBlock& block : codeBlocks) {
      if (!block.code.empty() && passesLevelFilter(block.level)) ++totalBlocks;
    }
    trace("[CodeBlocks] Starting execution of " + std::to_string(totalBlocks) + " blocks (out of " +
          std::to_string(codeBlocks.size()) + " total, maxTimePerFrame=" + budget +
          ", level=" + (levelFilter.empty() ? std::string("all") : levelFilter) + ")");
  }

  if (!initScript.empty()) {
    trace("[CodeBlocks] Running init script...");
    // A copy: the set-up text may stop the runner, which empties it.
    const std::string script = initScript;
    std::string error;
    // A failing set-up text doesn't end the run: the error is printed and recorded, and the blocks
    // or resumes still follow.
    if (!runText(script, error)) {
      const std::string line = "Error running init script: " + error;
      printFrameLine(line);
      recordRunFailure(line);
    }
    // Without this check, the first progress of a run that has ended would reach whatever
    // callbacks are installed now.
    if (run != runId) return;
  }
  // With nothing to run there is no 0 report. The next slice finds no work and completes at once.
  if (totalBlocks != 0) reportProgress(0.0f);
}

// Blocks without a level and those of "scene" belong to every level. With the filter "Level2", the
// levels "", "scene" and "Level2" pass and "Other" doesn't.
bool CodeRunner::passesLevelFilter(const std::string& level) const {
  return levelFilter.empty() || level.empty() || level == "scene" || level == levelFilter;
}

bool CodeRunner::processCoroutineFrame(FrameTime start) {
  const std::uint64_t run = runId;
  int resumesThisFrame = 0;
  while (true) {
    if (!running) {
      if (resumeCount < yieldCount) return true;
      break;
    }
    // Tested before the budget, so the last resume completes the run in its own frame even when it
    // used up the time. With two commands of 100 ms and a budget of 30, frame one makes one resume
    // and frame two makes the other and completes.
    if (resumeCount >= yieldCount) break;
    long long elapsed = 0;
    if (isTimeBudgetExhausted(start, &elapsed)) {
      trace("[CodeBlocks] Frame time budget exhausted after " + std::to_string(resumesThisFrame) + " resumes (" +
            std::to_string(elapsed) + "ms), progress: " + std::to_string(resumeCount) + "/" +
            std::to_string(yieldCount));
      return true;
    }
    trace("[CodeBlocks] Resuming coroutine " + std::to_string(resumeCount + 1) + "/" + std::to_string(yieldCount));
    // Stays true when the resume throws, so a failed attempt is counted like any other. That
    // bounds the loop: with 2 yield points and a resume chunk that always fails, the run ends
    // after 2 attempts.
    bool more = true;
    try {
      more = resumeCoroutineOnce();
    } catch (const std::exception& error) {
      const std::string line = "[CodeBlocks] Exception at resume " + std::to_string(resumeCount) + ": " + error.what();
      printFrameLine(line);
      recordRunFailure(line);
    }
    // Game code may have stopped the runner or started another run.
    if (run != runId) return running;
    // The coroutine is over or lost, so the remaining resumes count as done and the run completes
    // early.
    if (!more) {
      resumeCount = yieldCount;
      break;
    }
    ++resumeCount;
    if (yieldCount > 0) reportProgress(static_cast<float>(resumeCount) / static_cast<float>(yieldCount));
    // The progress callback can stop or replace the run as well, so the number is compared a
    // second time.
    if (run != runId) return running;
    ++resumesThisFrame;
  }
  trace("[CodeBlocks] Coroutine execution complete! " + std::to_string(resumeCount) + " resumes");
  completeExecution();
  return false;
}

bool CodeRunner::resumeCoroutineOnce() {
  lua_State* L = luaState();
  if (!L) throw std::runtime_error("Lua state is null");
  // Every way out of this method sets the stack back to this height, so resumes leave nothing
  // behind on the engine's state.
  const int top = lua_gettop(L);
  // Raw: a game's metatable on the globals must not run here unprotected.
  lua_pushglobaltable(L);
  lua_pushliteral(L, "_zrv_coroutine");
  lua_rawget(L, -2);
  const bool missing = lua_isnil(L, -1);
  lua_settop(L, top);
  if (missing) {
    const std::string line = "[CodeBlocks] ERROR: _zrv_coroutine is nil at resume " + std::to_string(resumeCount + 1) +
                             " - Lua state may have been reset!";
    printFrameLine(line);
    recordRunFailure(line);
    return false;
  }

  // The `- 1` leaves out the terminating zero, which isn't part of the chunk. Mode "t" accepts
  // source text only.
  static constexpr char kResume[] = "return _zrv_resumeCoroutine()";
  int status = luaL_loadbufferx(L, kResume, sizeof kResume - 1, kResume, "t");
  if (status == LUA_OK) {
    LuaWatchdog::Entry entry(L);
    // Asks for exactly two results, the coroutine's status and its error. Lua fills a missing one
    // with nil, so both slots exist and a nil error reads as empty text.
    status = lua_pcall(L, 0, 2, 0);
  }
  if (status != LUA_OK) {
    const std::string error = asText(L, -1);
    lua_settop(L, top);
    throw std::runtime_error(error.empty() ? "unknown" : error);
  }
  const std::string coroutineStatus = asText(L, top + 1);
  const std::string error = asText(L, top + 2);
  lua_settop(L, top);
  // Only "dead" ends the run. With an error text it is a failure; without one the program simply
  // reached its end.
  if (coroutineStatus != "dead") return true;
  if (!error.empty()) {
    const std::string line = "[CodeBlocks] Coroutine error at resume " + std::to_string(resumeCount + 1) + ": " + error;
    printFrameLine(line);
    recordRunFailure(line);
  }
  return false;
}

bool CodeRunner::processLegacyBlocksFrame(FrameTime start) {
  const std::uint64_t run = runId;
  std::uint64_t blocksThisFrame = 0;
  while (true) {
    if (!running) {
      if (currentBlockIndex < codeBlocks.size()) return true;
      break;
    }
    if (currentBlockIndex >= codeBlocks.size()) break;
    long long elapsed = 0;
    if (isTimeBudgetExhausted(start, &elapsed)) {
      trace("[CodeBlocks] Frame time budget exhausted after " + std::to_string(blocksThisFrame) + " blocks (" +
            std::to_string(elapsed) + "ms), progress: " + std::to_string(executedBlocks) + "/" +
            std::to_string(totalBlocks));
      return true;
    }
    // A copy: the block's code may stop the runner, which empties the list.
    const CodeBlock block = codeBlocks[currentBlockIndex];
    // A block that is empty or belongs to another level moves the index on but isn't counted as
    // executed and reports no progress.
    if (!block.code.empty() && passesLevelFilter(block.level)) {
      trace("[CodeBlocks] Running block " + std::to_string(executedBlocks + 1) + "/" + std::to_string(totalBlocks) +
            " (xmlId=" + std::to_string(block.xmlId) + ", guid=" + block.guid +
            ", level=" + (block.level.empty() ? std::string("scene") : block.level) + ")");
      std::string error;
      if (!runText(block.code, error)) {
        const std::string line = "Error running code block " + std::to_string(currentBlockIndex) +
                                 " (xmlId=" + std::to_string(block.xmlId) + "): " + error;
        printFrameLine(line);
        recordRunFailure(line);
      }
      if (run != runId) return running;
      // Failed blocks count too, since `totalBlocks` included them and progress could not reach 1
      // otherwise.
      ++executedBlocks;
      ++blocksThisFrame;
      if (totalBlocks > 0) {
        reportProgress(static_cast<float>(executedBlocks) / static_cast<float>(totalBlocks));
        if (run != runId) return running;
      }
    }
    // Moved on only after the block has run, so the error line above names the index of the block
    // that failed.
    ++currentBlockIndex;
  }
  trace("[CodeBlocks] Execution complete! Executed " + std::to_string(executedBlocks) + " blocks (out of " +
        std::to_string(codeBlocks.size()) + " total)");
  completeExecution();
  return false;
}

}  // namespace Zorvane3D
