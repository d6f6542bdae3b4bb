// The eval_lua tool: an agent's chunk run in the engine's live Lua state,
// text only, under a time limit, its results read back with tostring.
#include "editor/mcp/ZrvMcpTools.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/binding/LuaCore.h"
#include "engine/script/binding/LuaState.h"
#include "engine/script/binding/LuaWatchdog.h"

#include <lua.hpp>

#include <cstdio>

namespace Zorvane3D {

using nlohmann::json;

namespace {

constexpr int kHookInstructions = 1000;
constexpr std::size_t kChunkNameBytes = 508;

// The chunk running now; one at a time, on the main thread.
struct LuaDeadline {
  std::chrono::steady_clock::time_point until;
  std::string message;
};
LuaDeadline* activeDeadline = nullptr;

// Past the deadline it raises at every instruction from then on: counted in
// thousands, the next raise would mostly fall inside the same pcall that
// caught the last one. Nothing with a destructor lives across the raise.
void raiseAfterDeadline(lua_State* L, lua_Debug*) {
  if (!activeDeadline || std::chrono::steady_clock::now() < activeDeadline->until) return;
  lua_sethook(L, &raiseAfterDeadline, LUA_MASKCOUNT, 1);
  lua_pushlstring(L, activeDeadline->message.data(), activeDeadline->message.size());
  lua_error(L);
}

// Installs the deadline's count hook and puts back whatever hook was there
// before, on every way out. It cannot stop one long C call, nor code resumed
// in a coroutine made before the chunk (hooks belong to each thread).
class ScopedLuaDeadline {
 public:
  ScopedLuaDeadline(lua_State* state, std::chrono::milliseconds limit)
      : L(state),
        previousHook(lua_gethook(state)),
        previousMask(lua_gethookmask(state)),
        previousCount(lua_gethookcount(state)),
        previousDeadline(activeDeadline) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", std::chrono::duration<double>(limit).count());
    deadline.until = std::chrono::steady_clock::now() + limit;
    deadline.message = std::string("the chunk ran longer than ") + seconds + " s and was stopped";
    activeDeadline = &deadline;
    lua_sethook(L, &raiseAfterDeadline, LUA_MASKCOUNT, kHookInstructions);
  }
  ~ScopedLuaDeadline() {
    lua_sethook(L, previousHook, previousMask, previousCount);
    activeDeadline = previousDeadline;
  }
  ScopedLuaDeadline(const ScopedLuaDeadline&) = delete;
  ScopedLuaDeadline& operator=(const ScopedLuaDeadline&) = delete;

 private:
  lua_State* L;
  lua_Hook previousHook;
  int previousMask;
  int previousCount;
  LuaDeadline* previousDeadline;
  LuaDeadline deadline;
};

json luaErrorResult(lua_State* L) {
  return ZrvMcpTools::errorResult("Lua error: " + std::string(LuaRaw::toStringView(L, -1)));
}

}  // namespace

json ZrvMcpTools::evalLua(const json& arguments) {
  const std::string code = arguments.value("code", std::string());
  if (code.empty()) return errorResult("eval_lua requires a non-empty 'code' string.");
  lua_State* L = engine->getLua();
  if (L == nullptr) return errorResult("The Lua state is not available.");

  LuaStackGuard keepTop(L);
  lua_pushcfunction(L, &LuaState::tracebackHandler);
  const int handler = lua_gettop(L);
  // Lua names a string chunk by its code; long code is cut as Lua would.
  const std::string chunkName = code.size() > kChunkNameBytes ? code.substr(0, kChunkNameBytes) + "..." : code;
  // Text only: a precompiled chunk could step outside the sandbox.
  if (luaL_loadbufferx(L, code.data(), code.size(), chunkName.c_str(), "t") != LUA_OK) {
    return luaErrorResult(L);
  }
  // The limit also covers the tostring of the results.
  ScopedLuaDeadline limit(L, luaTimeLimit);
  // For the game's memory limit.
  LuaWatchdog::Entry entry;
  if (lua_pcall(L, 0, LUA_MULTRET, handler) != LUA_OK) return luaErrorResult(L);
  const int last = lua_gettop(L);
  if (last == handler) {
    return textResult("(executed, no return value \xe2\x80\x94 prefix an expression with 'return' to read it)");
  }

  lua_getglobal(L, "tostring");
  const int tostring = lua_gettop(L);
  std::string text;
  for (int index = handler + 1; index <= last; ++index) {
    lua_pushvalue(L, tostring);
    lua_pushvalue(L, index);
    const bool printed = lua_pcall(L, 1, 1, handler) == LUA_OK && lua_type(L, -1) == LUA_TSTRING;
    if (index > handler + 1) text += "\n";
    text += printed ? std::string(LuaRaw::toStringView(L, -1)) : std::string("<unprintable>");
    lua_pop(L, 1);
  }
  return textResult(text);
}

}  // namespace Zorvane3D
