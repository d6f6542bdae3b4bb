// eval_lua in a headless engine's Lua state: results, errors, the sandbox
// and the time limit.
#include "editor/mcp/ZrvMcpServer.h"
#include "editor/mcp/ZrvMcpTools.h"
#include "editor/shell/ZrvLogRingBuffer.h"
#include "engine/core/EngineTestFixture.h"
#include "engine/script/binding/LuaState.h"
#include "engine/script/binding/LuaWatchdog.h"
#include "engine/script/binding/ScopedLuaWatchdogLimits.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <chrono>
#include <future>

using namespace Zorvane3D;
using nlohmann::json;

namespace {

// Drives eval_lua through ZrvMcpTools::call against the Lua state of a headless engine and judges
// the JSON answer by its text and error flag. GoogleTest builds a new fixture for each test, so a
// shortened luaTimeLimit ends with its test, while calls inside one test share globals. Most
// chunks go through run, which also checks that the tool leaves the Lua stack as it found it. The
// last test instead takes the server's route, with a second thread calling and this one pumping.
class McpEvalLuaTest : public Testing::HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    tools = std::make_unique<ZrvMcpTools>(nullptr, logs);
  }
  // The reverse of SetUp, so the tools are gone before the engine is torn down.
  void TearDown() override {
    tools.reset();
    HeadlessEngineTest::TearDown();
  }
  // The answer, its stack top checked against the one before.
  json run(const std::string& code) {
    lua_State* L = engine->getLua();
    const int top = lua_gettop(L);
    json answer = tools->call("eval_lua", json{{"code", code}});
    // EXPECT, as GoogleTest's ASSERT macros need a function returning void and this one returns
    // the answer.
    EXPECT_EQ(lua_gettop(L), top) << code;
    return answer;
  }
  static std::string textOf(const json& answer) { return answer["content"][0]["text"].get<std::string>(); }
  // An answer without the flag counts as a success.
  static bool isError(const json& answer) { return answer.value("isError", false); }

  ZrvLogRingBuffer logs;
  std::unique_ptr<ZrvMcpTools> tools;
};

constexpr const char* kNoReturn = "(executed, no return value \xe2\x80\x94 prefix an expression with 'return' to read it)";

// The rows separate no result ("return") from one nil result ("return nil"). A __tostring that
// raises and one that returns a table both give <unprintable>, and the values after them are still
// printed.
TEST_F(McpEvalLuaTest, answersWithEachReturnedValueOnALine) {
  const struct {
    const char* code;
    const char* text;
  } cases[] = {
      {"return 1+1", "2"},
      {"return 1,'a',nil", "1\na\nnil"},
      {"x=5", kNoReturn},
      {"return x", "5"},
      {"return", kNoReturn},
      {"return nil", "nil"},
      {"   ", kNoReturn},
      {"return 'two\\nlines'", "two\nlines"},
      {"return setmetatable({}, {__tostring = function() error('no') end}), 3", "<unprintable>\n3"},
      {"return setmetatable({}, {__tostring = function() return {} end}), 'b'", "<unprintable>\nb"},
      {"return io, os, require, debug, dofile, loadfile", "nil\nnil\nnil\nnil\nnil\nnil"},
  };
  // The order of the rows matters: "x=5" sets the global that the next row reads back as 5.
  for (const auto& c : cases) {
    const json answer = run(c.code);
    EXPECT_FALSE(isError(answer)) << c.code;
    EXPECT_EQ(textOf(answer), c.text) << c.code;
  }
}

TEST_F(McpEvalLuaTest, refusesEmptyCodeBinaryChunksAndWrongTypes) {
  EXPECT_EQ(run(""), ZrvMcpTools::errorResult("eval_lua requires a non-empty 'code' string."));
  EXPECT_EQ(tools->call("eval_lua", json::object()),
            ZrvMcpTools::errorResult("eval_lua requires a non-empty 'code' string."));
  // Escape followed by "Lua" is the signature of a precompiled chunk, which the loader's text-only
  // mode "t" refuses.
  const json binary = run("\x1bLua");
  EXPECT_TRUE(isError(binary));
  EXPECT_NE(textOf(binary).find("binary chunk"), std::string::npos) << textOf(binary);
  // Here the type error leaves call() as an exception; the last test shows the server catching it.
  EXPECT_THROW(tools->call("eval_lua", json{{"code", 5}}), json::type_error);
  EXPECT_THROW(tools->call("eval_lua", json::array()), json::type_error);
}

TEST_F(McpEvalLuaTest, syntaxErrorsComeWithoutTracebackAndRuntimeErrorsWithOne) {
  const json syntax = run("return 1 +");
  ASSERT_TRUE(isError(syntax));
  // rfind with position 0 that returns 0 is a starts-with test. The code fails to load, so nothing
  // runs and the traceback handler is never called.
  EXPECT_EQ(textOf(syntax).rfind("Lua error: [string \"return 1 +\"]:1:", 0), 0u) << textOf(syntax);
  EXPECT_EQ(textOf(syntax).find("stack traceback"), std::string::npos);

  const json runtime = run("local a = 1\nerror('boom')");
  ASSERT_TRUE(isError(runtime));
  EXPECT_EQ(textOf(runtime).rfind("Lua error: [string \"local a = 1...\"]:2: boom\nstack traceback:", 0), 0u)
      << textOf(runtime);
  // The state stays usable.
  EXPECT_EQ(textOf(run("return 7")), "7");
}

TEST_F(McpEvalLuaTest, aChunkThatNeverEndsIsStoppedAndThePreviousHookComesBack) {
  tools->luaTimeLimit = std::chrono::milliseconds(300);
  lua_State* L = engine->getLua();
  const lua_Hook ownHook = [](lua_State*, lua_Debug*) {};
  // A Lua thread has one hook at a time, so the watchdog has to put this one back; the count 77 is
  // read back below to show that the count returned as well.
  lua_sethook(L, ownHook, LUA_MASKCOUNT, 77);
  // The second chunk catches errors and loops again, so one ordinary error would not end it. The
  // third loops in a coroutine, which is a lua_State of its own.
  for (const char* code : {"while true do end", "while true do pcall(function() while true do end end) end",
                           "local co = coroutine.wrap(function() while true do end end) co()"}) {
    const auto started = std::chrono::steady_clock::now();
    const json answer = run(code);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(isError(answer)) << code;
    // A coroutine's wrapper puts its position before the message.
    const std::string text = textOf(answer);
    EXPECT_EQ(text.rfind("Lua error: ", 0), 0u) << text;
    EXPECT_NE(text.find("the chunk ran longer than 0.3 s and was stopped\nstack traceback:"), std::string::npos)
        << text;
    // The lower bound shows that the limit ended the chunk and not some earlier failure.
    EXPECT_GE(took, tools->luaTimeLimit) << code;
    EXPECT_LT(took, tools->luaTimeLimit + std::chrono::seconds(1)) << code;
    EXPECT_EQ(lua_gethook(L), ownHook) << code;
    EXPECT_EQ(lua_gethookcount(L), 77) << code;
    EXPECT_EQ(textOf(run("return 'next'")), "next");
  }
  lua_sethook(L, nullptr, 0, 0);
}

// A coroutine the chunk made is the game's watchdog's once the chunk is
// over, and the chunk's limit stops a coroutine the game made before it.
TEST_F(McpEvalLuaTest, coroutinesMadeInAChunkOrBeforeItAreWatchedWhereverTheyRun) {
  tools->luaTimeLimit = std::chrono::milliseconds(300);
  // Both limits are 300 ms, so the message, not the time taken, tells which watchdog stopped the
  // code.
  const ScopedLuaWatchdogLimits gameLimit(std::chrono::milliseconds(300));
  lua_State* L = engine->getLua();

  // The first resume stops at the yield and returns just true; the endless loop waits for the
  // second resume.
  EXPECT_EQ(textOf(run("made = coroutine.create(function() coroutine.yield() while true do end end) "
                       "return coroutine.resume(made)")),
            "true");
  lua_getglobal(L, "made");
  lua_State* made = lua_tothread(L, -1);
  // The pointer stays good after the pop because the global "made" still keeps the coroutine from
  // being collected.
  lua_pop(L, 1);
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(lua_gethook(made), nullptr) << "the chunk left a hook on its coroutine";
  LuaWatchdog::beginFrameStep();
  // coroutine.resume returns an error instead of raising it. Were only the coroutine stopped, the
  // chunk would go on and fail with "still running" instead of the limit's message.
  const LuaCallResult game = LuaState::run(L, "coroutine.resume(made) error('still running', 0)", "=game");
  ASSERT_FALSE(game);
  EXPECT_NE(game.error.find(LuaWatchdog::timeLimitMessage()), std::string::npos) << game.error;

  LuaWatchdog::beginFrameStep();
  // Created outside eval_lua and parked at its yield, so the tool's chunk later resumes a
  // coroutine that it did not make.
  ASSERT_TRUE(LuaState::run(L, "before = coroutine.create(function() coroutine.yield() while true do end end) "
                               "coroutine.resume(before)", "=game"));
  const auto started = std::chrono::steady_clock::now();
  // Stopping the coroutine alone would let the chunk return its string as a success, so the error
  // flag shows that the chunk ended too.
  const json answer = run("coroutine.resume(before) return 'still running'");
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(isError(answer)) << textOf(answer);
  EXPECT_NE(textOf(answer).find("the chunk ran longer than 0.3 s and was stopped\nstack traceback:"), std::string::npos)
      << textOf(answer);
  EXPECT_GE(took, tools->luaTimeLimit);
  EXPECT_LT(took, tools->luaTimeLimit + std::chrono::seconds(10));
  EXPECT_EQ(lua_gethook(L), nullptr);
  EXPECT_EQ(textOf(run("return 'next'")), "next");
}

// The chunk returns at once; the loop runs when the tool prints the first value. That value
// becomes <unprintable>, the answer is no error, and the 1 after it still prints.
TEST_F(McpEvalLuaTest, theLimitCoversTheTostringOfTheResults) {
  tools->luaTimeLimit = std::chrono::milliseconds(200);
  EXPECT_EQ(textOf(run("return setmetatable({}, {__tostring = function() while true do end end}), 1")),
            "<unprintable>\n1");
}

TEST_F(McpEvalLuaTest, theDefaultLimitIsFiveSeconds) {
  EXPECT_EQ(tools->luaTimeLimit, std::chrono::seconds(5));
}

TEST_F(McpEvalLuaTest, withoutTostringEveryValueIsUnprintable) {
  // The tool looks up the global tostring after the chunk has run, so it finds nil, and each
  // protected call of it fails by itself.
  EXPECT_EQ(textOf(run("local keep = tostring; tostring = nil; return 1, 'a'")), "<unprintable>\n<unprintable>");
}

// On the main thread the server turns the JSON library's type error into
// the error result of its message.
TEST_F(McpEvalLuaTest, wrongArgumentTypesReachTheServersErrorResult) {
  ZrvMcpServer server(nullptr, nullptr);
  for (const json& arguments : {json{{"code", 5}}, json::array(), json("return 1")}) {
    // This thread plays the main thread and pumps while executeTool waits on another. The
    // references the lambda captures stay valid because get() ends the call before the loop moves
    // on.
    auto answer = std::async(std::launch::async, [&] { return server.executeTool("eval_lua", arguments); });
    while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) server.dispatcher.pump();
    const json result = answer.get();
    EXPECT_TRUE(isError(result)) << arguments;
    // Only the common prefix is compared, as the number after it differs: 302 for a code of the
    // wrong type, 306 for arguments that are no object.
    EXPECT_EQ(textOf(result).rfind("[json.exception.type_error.", 0), 0u) << textOf(result);
  }
}

}  // namespace
