/*
 * Runs Lua chunks in a state from LuaWatchdog::gameState() and checks when they are stopped, which
 * error they end with and whether the state still works afterwards. The fixture sets small limits,
 * and its run() begins a new frame step before the chunk, so each call starts with a full time
 * budget. Tests in which several entries share one budget call LuaState::run directly instead.
 * Small C functions registered in the state let a chunk report its hook mask, call back through
 * C++ and tell another thread that it has started. The limits and the stop request outlive a
 * test's state, so TearDown undoes both.
 */
#include "engine/script/binding/LuaWatchdog.h"

#include "engine/script/binding/LuaBinding.h"
#include "engine/script/binding/LuaWatchdogAlarm.h"
#include "engine/script/binding/ScopedLuaWatchdogLimits.h"
#include "testing/ScopedEnv.h"
#include "testing/FramesUntil.h"
#include "utils/core/ZrvStopSignal.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

using namespace Zorvane3D;

namespace {

// hookMask(): the count and line hooks on the state that calls it.
int hookMask(lua_State* L) {
  // Lua keeps hooks per coroutine, so L has to be the calling coroutine here: the main state's
  // mask would not show a hook set on a coroutine. 0 means that no hook is set.
  lua_pushinteger(L, lua_gethookmask(L));
  return 1;
}

// callBack(f): f called from C++ through the binding layer, in the main
// state, as an engine event calls a game's handler.
int callBack(lua_State* L) {
  // lua_error does not return, and with Lua built as C it jumps past C++ destructors. The failure
  // is therefore only noted inside the block and raised after it, when the result and the function
  // reference are gone. lua_pushstring copies the text, so the message outlives the result it came
  // from.
  bool failed = false;
  {
    const LuaCallResult result = LuaFunction(L, 1).call();
    if (!result) {
      lua_pushstring(L, result.error.c_str());
      failed = true;
    }
  }
  return failed ? lua_error(L) : 0;
}

// started(): tells the test that the chunk runs.
std::atomic<bool> chunkStarted{false};
int started(lua_State*) {
  // Atomic because the chunk sets it on the test's thread while the stopper thread polls it.
  chunkStarted = true;
  return 0;
}

void registerTestFunctions(lua_State* L) {
  lua_register(L, "hookMask", &hookMask);
  lua_register(L, "callBack", &callBack);
  lua_register(L, "started", &started);
}

class LuaWatchdogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LuaWatchdog::Limits limits;
    limits.step = std::chrono::milliseconds(300);
    limits.memoryBytes = 16u << 20;
    // Saves the limits in force before it sets these, so whatever a test later passes to setLimits
    // is also undone when TearDown resets this.
    testLimits.emplace(limits);
    state = LuaWatchdog::gameState();
    LuaState::openLibraries(state, {LuaLibrary::Base, LuaLibrary::Coroutine, LuaLibrary::String, LuaLibrary::Table});
    registerTestFunctions(state);
    LuaWatchdog::beginFrameStep();
  }
  void TearDown() override {
    // A stop request stands until it is cleared, and one left over would stop the next test's
    // chunks as soon as they ran.
    ZrvStopSignal::clearForTest();
    testLimits.reset();
  }
  LuaCallResult run(const std::string& code) {
    // Without a new step the chunk would get only what earlier entries left of the budget, which
    // is nothing after one that was stopped at the limit.
    LuaWatchdog::beginFrameStep();
    return LuaState::run(state, code, "=game");
  }
  // A chunk that never ends is stopped at the limit, and the next frame
  // step's Lua runs as before, without a hook.
  void expectStoppedAtTheLimit(const char* what, const std::string& code) {
    // Taken before run() begins the step, so the measured time covers the whole budget and cannot
    // come out below it. The 300 ms checked below is the step limit from SetUp, so a test that
    // changes that limit can't use this helper as it is.
    const auto started = std::chrono::steady_clock::now();
    const LuaCallResult result = run(code);
    const auto took = std::chrono::steady_clock::now() - started;
    // A failed ASSERT leaves only this helper, so the caller's loop still goes on to its next
    // case.
    ASSERT_FALSE(result) << what;
    // Searched for, not compared whole, so a position or a traceback around the message does not
    // matter.
    EXPECT_NE(result.error.find(LuaWatchdog::timeLimitMessage()), std::string::npos) << what << ": " << result.error;
    EXPECT_GE(took, std::chrono::milliseconds(300)) << what;
    EXPECT_LT(took, std::chrono::seconds(20)) << what;
    EXPECT_EQ(lua_gethook(state), nullptr) << what;
    // The sum is 100000 * 100001 / 2 = 5000050000, so a wrong first value would mean that the loop
    // was cut short. The second value is the mask seen from inside the chunk, where a hook left
    // behind by the stop would show.
    const LuaCallResult next = run("local n = 0 for i = 1, 100000 do n = n + i end return n, hookMask()");
    ASSERT_TRUE(next) << what << ": " << next.error;
    EXPECT_EQ(next.values[0].as<double>(), 5000050000.0) << what;
    EXPECT_EQ(next.values[1].as<double>(), 0.0) << what;
  }

  std::optional<ScopedLuaWatchdogLimits> testLimits;
  LuaState state;
};

TEST_F(LuaWatchdogTest, aChunkThatNeverYieldsIsStoppedAtTheLimitAndTheStateGoesOn) {
  // A single error is not enough to end all of these. In the second case pcall catches it and the
  // outer loop starts the next endless call. In the third, resume hands it back as a plain value,
  // and the chunk raises it again with level 0 so that no position is added.
  const struct {
    const char* what;
    const char* code;
  } cases[] = {
      {"a plain loop", "local n = 0 while true do n = n + 1 end"},
      {"a loop that catches the error", "while true do pcall(function() while true do end end) end"},
      {"a coroutine resumed from the chunk", "local c = coroutine.create(function() while true do end end) "
                                             "local ok, e = coroutine.resume(c) error(e, 0)"},
      {"a loop inside a metamethod", "local t = setmetatable({}, {__index = function() while true do end end}) "
                                     "return t.x"},
  };
  for (const auto& c : cases) expectStoppedAtTheLimit(c.what, c.code);
  // The message is built from the limit in force: 300 ms reads as 0.3 s.
  EXPECT_EQ(LuaWatchdog::timeLimitMessage(),
            "script stopped: it ran longer than the script time limit of 0.3 s in one frame without yielding");
}

TEST_F(LuaWatchdogTest, everyStateOfTheResumeChainIsStoppedWhereverTheLoopRuns) {
  // nest(3) runs in the main state and resumes coroutines with d = 2, 1 and 0, of which the last
  // one loops. Where the outer levels loop too, an error in the innermost coroutine only makes its
  // parent create another, so the chunk ends only if every state of the chain is stopped. In the
  // last case the error 'still running' would replace the time limit message if only the resumed
  // coroutine were stopped and not the main state.
  const struct {
    const char* what;
    const char* code;
    const char* before = nullptr;  // an earlier frame step's chunk
  } cases[] = {
      {"a loop three coroutines deep",
       "local function nest(d) if d == 0 then while true do end end "
       "  local ok, e = coroutine.resume(coroutine.create(nest), d - 1) error(e, 0) end "
       "nest(3)"},
      {"every outer coroutine catches the error and loops on",
       "local function nest(d) if d == 0 then local n = 0 while true do n = n + 1 end end "
       "  while true do coroutine.resume(coroutine.create(nest), d - 1) end end "
       "nest(4)"},
      {"wraps inside resumes, each under a pcall that loops on",
       "local function nest(d) if d == 0 then while true do end end "
       "  while true do pcall(coroutine.wrap(nest), d - 1) coroutine.resume(coroutine.create(nest), d - 1) end end "
       "nest(3)"},
      {"a loop in the handler a coroutine's close runs",
       "local co = coroutine.create(function() "
       "  local x <close> = setmetatable({}, {__close = function() while true do end end}) coroutine.yield() end) "
       "coroutine.resume(co) while true do coroutine.close(co) end"},
      {"a coroutine calls back into the main state, which resumes another that loops",
       "local co = coroutine.create(function() callBack(function() "
       "  while true do coroutine.resume(coroutine.create(function() while true do end end)) end end) end) "
       "while true do coroutine.resume(co) end"},
      {"a coroutine made in an earlier frame step, as the engine resumes its main one",
       "coroutine.resume(later) error('still running', 0)",
       "later = coroutine.create(function() coroutine.yield() while true do end end) coroutine.resume(later)"},
  };
  for (const auto& c : cases) {
    if (c.before) {
      // Runs in a frame step of its own and leaves its coroutine suspended in the global `later`,
      // so the measured chunk resumes a coroutine that it did not create.
      ASSERT_TRUE(run(c.before)) << c.what;
    }
    expectStoppedAtTheLimit(c.what, c.code);
  }
}

// Lua pays nothing for a watchdog that does not fire: no state of the
// chain has a hook, however the chunk nests.
TEST_F(LuaWatchdogTest, noHookIsSetWhileAChunkKeepsWithinItsLimits) {
  EXPECT_EQ(lua_gethook(state), nullptr);
  const LuaCallResult result = run(
      "local masks = {hookMask()} "
      "local co = coroutine.create(function() masks[#masks + 1] = hookMask() coroutine.yield() "
      "  masks[#masks + 1] = coroutine.wrap(function() return hookMask() end)() end) "
      "coroutine.resume(co) coroutine.resume(co) "
      "callBack(function() masks[#masks + 1] = hookMask() end) "
      "return table.concat(masks, ',')");
  ASSERT_TRUE(result) << result.error;
  // One mask each from the main chunk, the coroutine's first run, a wrap inside its second run and
  // the callback into the main state, in that order.
  EXPECT_EQ(result.values[0].as<std::string>(), "0,0,0,0");
}

// Entries come and go many times a frame: the watcher sleeps until the
// latest deadline instead of being woken by each one (a lock and a thread
// wake-up per handler call).
TEST_F(LuaWatchdogTest, manyShortEntriesWakeTheWatcherOnlyAFewTimes) {
  ASSERT_TRUE(run("return 1"));
  // Past that entry's deadline, with none begun since, it sleeps with no
  // limit (as between two plays): the first entry below wakes it.
  ASSERT_TRUE(Testing::framesUntil([] {}, [] { return LuaWatchdogAlarm::watcherSleepsWithoutLimit(); },
                                   std::chrono::seconds(10)));
  // Read after the wait, so the looks that belong to the first entry are not counted.
  const std::uint64_t before = LuaWatchdogAlarm::watcherLooks();
  const auto started = std::chrono::steady_clock::now();
  // Apart, as a frame's handlers are: the watcher would be awake between
  // two entries, with none running, each time one woke it.
  constexpr int kEntries = 500;
  // The pauses add up to at least 500 * 200 us = 100 ms. On a quick machine the loop can thus end
  // within one limit of 300 ms, while a watcher woken by each entry would look about 500 times.
  for (int i = 0; i < kEntries; ++i) {
    ASSERT_TRUE(run("return 1"));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const auto took = std::chrono::steady_clock::now() - started;
  const std::uint64_t looks = LuaWatchdogAlarm::watcherLooks() - before;
  // A few for each time limit the loop lasted (a slow machine), none per entry.
  const auto limits = took / std::chrono::milliseconds(300);
  // The division above drops the remainder: a loop of 100 ms gives 0 limits and allows 4 looks,
  // one of 700 ms gives 2 and allows 8.
  EXPECT_LE(looks, 4 + 2 * static_cast<std::uint64_t>(limits)) << kEntries << " entries in "
      << std::chrono::duration<double>(took).count() << " s";
}

// The replaced resume, wrap and close answer in every case as Lua's own do,
// errors and their positions included.
TEST_F(LuaWatchdogTest, coroutineResumeWrapAndCloseAnswerAsLuasOwn) {
  // Not made by gameState(), so it serves as the reference: each case runs here and in the
  // fixture's state, and the answers must match.
  LuaState plain;
  LuaState::openLibraries(plain, {LuaLibrary::Base, LuaLibrary::Coroutine, LuaLibrary::String, LuaLibrary::Table});
  // Turns a list of results into one string that two states can be compared by. table.pack keeps
  // the count in n, so nils in the middle or at the end still show, and tables become the word
  // 'table' because their addresses differ between the states.
  const std::string show =
      "local function show(...) local t = table.pack(...) for i = 1, t.n do "
      "  t[i] = type(t[i]) == 'table' and 'table' or tostring(t[i]) end return table.concat(t, ',') end\n";
  const char* cases[] = {
      "local co = coroutine.create(function(a, b) local c = coroutine.yield(a + b, 'y') return c * 2 end) "
      "return show(coroutine.resume(co, 1, 2)), show(coroutine.resume(co, 5)), show(coroutine.resume(co)), "
      "coroutine.status(co)",
      "return show(coroutine.resume(coroutine.create(function() error('boom') end)))",
      "return show(coroutine.resume(coroutine.create(function() error({}) end)))",
      "return show(coroutine.resume(coroutine.create(function() error() end)))",
      "return show(pcall(coroutine.resume, 1))",
      "return show(pcall(coroutine.resume))",
      "return show(pcall(function() return coroutine.resume(nil) end))",
      "return show(coroutine.resume(coroutine.running()))",
      "local co co = coroutine.create(function() return coroutine.resume(co) end) return show(coroutine.resume(co))",
      "local outer outer = coroutine.create(function() "
      "  return coroutine.resume(coroutine.create(function() return coroutine.resume(outer) end)) end) "
      "return show(coroutine.resume(outer))",
      "local f = coroutine.wrap(function(a) local b = coroutine.yield(a * 2) return b, 'end' end) "
      "return show(f(3)), show(f(4)), show(pcall(f))",
      "return show(pcall(coroutine.wrap(function() error('x') end)))",
      "return show(pcall(coroutine.wrap(function() error('x', 0) end)))",
      "return show(pcall(coroutine.wrap(function() error({}) end)))",
      "return show(pcall(coroutine.wrap, 1))",
      "local f = coroutine.wrap(function() local x <close> = setmetatable({}, {__close = function() error('in close') end}) "
      "  error('first') end) return show(pcall(f))",
      "local co = coroutine.create(function() local x <close> = setmetatable({}, {__close = function() log = 'closed' end}) "
      "  coroutine.yield() end) coroutine.resume(co) return show(coroutine.close(co)), log, coroutine.status(co)",
      "local co = coroutine.create(function() local x <close> = setmetatable({}, {__close = function() error('cx') end}) "
      "  coroutine.yield() end) coroutine.resume(co) return show(coroutine.close(co))",
      "local co = coroutine.create(function() error('dead') end) coroutine.resume(co) return show(coroutine.close(co))",
      "return show(coroutine.close(coroutine.create(print)))",
      "return show(pcall(coroutine.close, coroutine.running()))",
      "local outer outer = coroutine.create(function() return pcall(coroutine.close, outer) end) "
      "return show(coroutine.resume(outer))",
      "return show(pcall(coroutine.close, 1))",
      "return show(coroutine.isyieldable(), coroutine.resume(coroutine.create(coroutine.isyieldable)))",
  };
  for (const char* code : cases) {
    // Both runs get the same text and the same chunk name, so the positions inside error messages
    // must be equal as well.
    const LuaCallResult own = LuaState::run(plain, show + code, "=cases");
    const LuaCallResult ours = LuaState::run(state, show + code, "=cases");
    ASSERT_EQ(ours.ok, own.ok) << code << "\n" << ours.error << "\n" << own.error;
    // Has to stop the test on a mismatch, since the loop below uses the index of one list for
    // both.
    ASSERT_EQ(ours.values.size(), own.values.size()) << code;
    for (std::size_t i = 0; i < own.values.size(); ++i) {
      EXPECT_EQ(ours.values[i].as<std::string>(), own.values[i].as<std::string>()) << code;
    }
  }
}

TEST_F(LuaWatchdogTest, aStopAskedForWhileAChunkRunsStopsItWhereverItLoops) {
  // Only the stop may end these, however busy the machine.
  LuaWatchdog::Limits limits = LuaWatchdog::limits();
  limits.step = std::chrono::minutes(10);
  LuaWatchdog::setLimits(limits);
  // ZrvStopSignal::install() replaces these; put back however the test ends.
  struct SavedStopHandlers {
    const int signals[3] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction before[3] {};
    // A null new action makes sigaction only read the present one.
    SavedStopHandlers() {
      for (int i = 0; i < 3; ++i) ::sigaction(signals[i], nullptr, &before[i]);
    }
    ~SavedStopHandlers() {
      for (int i = 0; i < 3; ++i) ::sigaction(signals[i], &before[i], nullptr);
    }
  } savedHandlers;
  // Must come after savedHandlers is built, or that would save the handlers installed here and put
  // those back.
  ZrvStopSignal::install();
  const struct {
    const char* what;
    bool bySignal;
    const char* code;
  } cases[] = {
      {"request() from another thread, a plain loop", false, "started() while true do end"},
      {"SIGTERM to the process, a loop two coroutines deep", true,
       "coroutine.wrap(function() coroutine.resume(coroutine.create(function() started() while true do end end)) "
       "  while true do end end)()"},
      {"SIGTERM to the process, a loop inside a callback inside a coroutine", true,
       "coroutine.resume(coroutine.create(function() callBack(function() started() while true do end end) end)) "
       "while true do end"},
  };
  for (const auto& c : cases) {
    // The previous case's request still stands and would stop this chunk before it reached
    // started(). The flag is reset for a like reason: still true, it would let the stopper act
    // before the new chunk runs.
    ZrvStopSignal::clearForTest();
    chunkStarted = false;
    std::thread stopper([&c] {
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      // The wait is bounded, so a chunk that never gets to started() fails the check below after a
      // minute instead of hanging the join.
      while (!chunkStarted && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      // A signal sent to the process may be delivered to any thread that does not block it, so the
      // handler need not run on the thread that runs Lua.
      if (c.bySignal) {
        ::kill(::getpid(), SIGTERM);
      } else {
        ZrvStopSignal::request();
      }
    });
    const LuaCallResult result = run(c.code);
    // Joined before the first ASSERT, because leaving the function with a joinable std::thread
    // would end the program.
    stopper.join();
    ASSERT_TRUE(chunkStarted) << c.what;
    ASSERT_FALSE(result) << c.what;
    EXPECT_NE(result.error.find(LuaWatchdog::kClosingMessage), std::string::npos) << c.what << ": " << result.error;
  }
}

// Callbacks into the main state from coroutines, nested past what the
// watchdog keeps track of, fail as a too deep call does, whether an entry or
// a resume comes to the full chain.
TEST_F(LuaWatchdogTest, nestingPastTheTrackedStatesFailsAsATooDeepCall) {
  // Each level adds a coroutine and a callback into the main state, and in the second case two
  // coroutines, so the two chains fill up at a different kind of step. Past level 400 the chunk
  // loops for ever: if nothing refuses the nesting by then, the time limit ends the run and the
  // check for success fails. Errors are passed up with level 0, which keeps their text unchanged.
  const struct {
    const char* what;
    const char* code;
  } cases[] = {
      {"a callback is the one too many",
       "local function deeper(d) if d > 400 then while true do end end "
       "  local ok, e = coroutine.resume(coroutine.create(function() callBack(function() deeper(d + 1) end) end)) "
       "  if not ok then error(e, 0) end end "
       "local ok, e = pcall(deeper, 1) return tostring(e)"},
      {"a resume is the one too many",
       "local function deeper(d) if d > 400 then while true do end end "
       "  local ok, e = coroutine.resume(coroutine.create(function() "
       "    local ok, e = coroutine.resume(coroutine.create(function() callBack(function() deeper(d + 1) end) end)) "
       "    if not ok then error(e, 0) end end)) "
       "  if not ok then error(e, 0) end end "
       "local ok, e = pcall(deeper, 1) return tostring(e)"},
  };
  for (const auto& c : cases) {
    const LuaCallResult result = run(c.code);
    ASSERT_TRUE(result) << c.what << ": " << result.error;
    // rfind from position 0 tests the start only: the text must begin with this message, with no
    // position before it, and go on after a line break.
    EXPECT_EQ(result.values[0].as<std::string>().rfind("C stack overflow\n", 0), 0u)
        << c.what << ": " << result.values[0].as<std::string>().substr(0, 300);
    const LuaCallResult next = run("return coroutine.resume(coroutine.create(function() return hookMask() end))");
    ASSERT_TRUE(next) << c.what << ": " << next.error;
    // Index 0 holds the `true` that resume returns first, so the coroutine's mask is the second
    // value.
    EXPECT_EQ(next.values[1].as<double>(), 0.0) << c.what;
  }
}

TEST_F(LuaWatchdogTest, theBudgetIsTheFrameStepsWholeLuaTime) {
  // Two entries of the same step share it: the second is stopped at once.
  LuaWatchdog::Limits limits = LuaWatchdog::limits();
  limits.step = std::chrono::milliseconds(1500);
  LuaWatchdog::setLimits(limits);
  // run() is not used below because it would begin a new step and refill the budget between the
  // two chunks. The first one spends the 1.5 s. A second one with a budget of its own would need
  // at least as long again, so ending sooner shows that the budget is shared.
  LuaWatchdog::beginFrameStep();
  ASSERT_FALSE(LuaState::run(state, "while true do end", "=first"));
  const auto started = std::chrono::steady_clock::now();
  ASSERT_FALSE(LuaState::run(state, "while true do end", "=second"));
  EXPECT_LT(std::chrono::steady_clock::now() - started, limits.step) << "the step's budget was already spent";
}

// Without frame steps (a tool, a test), a spent budget comes back once twice
// the limit has passed since the step began, and not before.
TEST_F(LuaWatchdogTest, withoutFrameStepsTheBudgetComesBackAfterTwiceTheLimit) {
  const auto limit = LuaWatchdog::limits().step;
  // Read before the step begins, as `returned` is read after the run ends, so the measured span is
  // never shorter than the real one. A run that returns at 500 ms, below 2 * 300 ms, must
  // therefore have failed. One that returns at 650 ms may do either, as it may have entered before
  // the budget came back.
  const auto stepBegan = std::chrono::steady_clock::now();
  LuaWatchdog::beginFrameStep();
  ASSERT_FALSE(LuaState::run(state, "while true do end", "=spends"));
  bool ranAgain = false;
  const auto giveUp = std::chrono::steady_clock::now() + Testing::scaled(std::chrono::seconds(30));
  while (!ranAgain && std::chrono::steady_clock::now() < giveUp) {
    const LuaCallResult result = LuaState::run(state, "return hookMask()", "=next");
    const auto returned = std::chrono::steady_clock::now();
    if (returned - stepBegan < 2 * limit) {
      ASSERT_FALSE(result) << "ran with the step's budget spent";
      EXPECT_NE(result.error.find(LuaWatchdog::timeLimitMessage()), std::string::npos) << result.error;
    }
    ranAgain = result.ok;
    if (!ranAgain) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    else EXPECT_EQ(result.values[0].as<double>(), 0.0) << "the hook stayed after the fresh budget";
  }
  EXPECT_TRUE(ranAgain) << "no fresh budget 30 s after the step's was spent";
}

TEST_F(LuaWatchdogTest, aStopSignalStopsEveryChunkAtOnce) {
  // The request comes before any chunk runs, so here the entry itself has to notice it, with no
  // running loop to interrupt.
  ZrvStopSignal::request();
  const LuaCallResult result = run("while true do end");
  ASSERT_FALSE(result);
  EXPECT_NE(result.error.find(LuaWatchdog::kClosingMessage), std::string::npos) << result.error;
}

TEST_F(LuaWatchdogTest, theMemoryLimitFailsTheScriptNotTheProgram) {
  // Only the memory may stop this one, however busy the machine.
  LuaWatchdog::Limits limits = LuaWatchdog::limits();
  limits.step = std::chrono::minutes(10);
  LuaWatchdog::setLimits(limits);
  // Appending i makes every string different, so none is shared. All of them would need more than
  // 1e8 * 64 bytes = 6.4 GB, and the 16 MiB limit is reached long before that.
  const LuaCallResult result = run("local t = {} for i = 1, 1e8 do t[i] = string.rep('x', 64) .. i end");
  ASSERT_FALSE(result);
  EXPECT_NE(result.error.find("not enough memory"), std::string::npos) << result.error;
  // Allows 1 MiB above the limit, 17 MiB in all.
  EXPECT_LE(state.memoryInUse(), (16u << 20) + (1u << 20));
  // The garbage goes and the state works again.
  lua_gc(state, LUA_GCCOLLECT);
  const LuaCallResult next = run("return #string.rep('y', 1000)");
  ASSERT_TRUE(next) << next.error;
  EXPECT_EQ(next.values[0].as<double>(), 1000.0);
}

TEST(LuaWatchdogLimits, theEnvironmentSetsBothLimitsAndBadValuesAreIgnored) {
  // A null text stands for a variable that is not set, and its row shows the defaults, 5 s and 1
  // GiB. Time is read in seconds with a fraction, so "2.5" gives 2500 ms. Memory is in bytes
  // unless it ends in a known unit: "4096" stays 4096 and "64M" is 64 * 2^20. Zero, words and the
  // unit T fall back to the defaults.
  const struct {
    const char* time;
    const char* memory;
    long long ms;
    std::size_t bytes;
  } cases[] = {
      {nullptr, nullptr, 5000, std::size_t{1} << 30},
      {"2.5", "64M", 2500, std::size_t{64} << 20},
      {"0", "0", 5000, std::size_t{1} << 30},
      {"soon", "1T", 5000, std::size_t{1} << 30},
      {"1", "4096", 1000, 4096},
  };
  for (const auto& c : cases) {
    const auto value = [](const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; };
    const Testing::ScopedEnv time("ZRV_SCRIPT_TIME_LIMIT", value(c.time));
    const Testing::ScopedEnv memory("ZRV_SCRIPT_MEMORY_LIMIT", value(c.memory));
    const LuaWatchdog::Limits limits = LuaWatchdog::limitsFromEnvironment();
    EXPECT_EQ(limits.step.count(), c.ms) << (c.time ? c.time : "-");
    EXPECT_EQ(limits.memoryBytes, c.bytes) << (c.memory ? c.memory : "-");
  }
}

}  // namespace
