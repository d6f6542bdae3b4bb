// The eval_lua tool: an agent's chunk run in the engine's live Lua state,
// text only, under a time limit, its results read back with tostring.
#include "editor/mcp/ZrvMcpTools.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/binding/LuaCore.h"
#include "engine/script/binding/LuaState.h"
#include "engine/script/binding/LuaWatchdog.h"

#include <lua.hpp>


namespace Zorvane3D {

using nlohmann::json;

namespace {

constexpr std::size_t kChunkNameBytes = 508;

std::string timeLimitMessage(std::chrono::milliseconds limit) {
  char seconds[32];
  LuaWatchdog::formatSeconds(limit, seconds, sizeof seconds);
  return std::string("the chunk ran longer than ") + seconds + " s and was stopped";
}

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
  // The game's watchdog with the tool's own limit, which also covers the
  // tostring of the results and every coroutine the chunk resumes; and the
  // game's memory limit.
  LuaWatchdog::Entry entry(L, luaTimeLimit, timeLimitMessage(luaTimeLimit));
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
