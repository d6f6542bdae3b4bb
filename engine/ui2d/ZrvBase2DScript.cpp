// What 2D objects do for scripts: calling the game's function blocks by name
// and reading loosely typed Lua values as numbers and text.
#include "engine/ui2d/ZrvBase2D.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/StringConversionUtils.h"
#include "engine/script/ZrvString.h"
#include "engine/script/binding/LuaBinding.h"
#include "utils/core/ZrvLog.h"

#include <cerrno>
#include <cstdlib>

namespace Zorvane3D {

namespace {

// A table or userdata value as something whose fields can be read.
LuaTable indexable(const LuaValue& value) {
  // The value is pushed so that the table can be built from the top slot, index -1.
  LuaStackGuard guard(value.state());
  value.push(value.state());
  return LuaTable(value.state(), -1);
}

// main.globalVars.functions, or an empty reference when the game has none.
LuaTable scriptFunctions(lua_State* L) {
  const LuaValue main = LuaTable::globals(L).get("main");
  if (!main.isTableOrObject()) return {};
  const LuaValue globalVars = indexable(main).get("globalVars");
  if (!globalVars.isTableOrObject()) return {};
  const LuaValue functions = indexable(globalVars).get("functions");
  // Only a plain table is accepted here, while main and globalVars may also be userdata.
  if (functions.type() != LuaType::Table) return {};
  return indexable(functions);
}

}  // namespace

// Calls the "event" function of each entry in the named list, in order. An empty name, a missing
// engine or Lua state, or a game without function blocks ends the call silently; a name that the
// blocks lack is logged.
void ZrvBase2D::callScriptFunction(const std::string& functionName) {
  Zorvane3DEngine* live = liveEngine();
  if (functionName.empty() || !live || !live->getLua()) return;
  lua_State* L = live->getLua();
  LuaTable functions;
  LuaValue list;
  try {
    functions = scriptFunctions(L);
    // The empty reference from scriptFunctions has no Lua state, which tells "no blocks at all"
    // apart from "name not found".
    if (!functions.state()) return;
    list = functions.get(functionName);
  } catch (const LuaError&) {
    // A metamethod of the game's tables failed: there is nothing to call.
    return;
  }
  if (!list.isTableOrObject()) {
    ZrvLog::critical("ZrvBase2D: script function '" + ZrvLog::printable(functionName) + "' not found");
    return;
  }
  const LuaTable entries = indexable(list);
  // One table is shared by the whole run, so a later entry reads what an earlier one wrote into
  // it.
  const LuaTable params = LuaTable::create(L);
  // The length is read once, so entries that an event appends to the list wait for the next call.
  const LuaInteger count = entries.rawLength();
  for (LuaInteger i = 1; i <= count; ++i) {
    // The try block sits inside the loop so that a failing entry ends its own turn and the next
    // one still runs.
    try {
      const LuaValue entry = entries.get(i);
      if (!entry.isTableOrObject()) continue;
      const LuaValue event = indexable(entry).get("event");
      if (!event.is<LuaFunction>()) continue;
      // The entry goes first as the event's self argument. An error raised by the event comes back
      // in the result, while the catch below covers errors thrown by the field lookups.
      if (auto result = event.as<LuaFunction>().call(entry, params); !result) {
        ZrvLog::message("ZrvBase2D: error calling '" + functionName + "': " + result.error);
      }
    } catch (const LuaError& error) {
      ZrvLog::message("ZrvBase2D: error calling '" + functionName + "': " + error.what());
    }
  }
}

float ZrvBase2D::solObjectToFloat(const LuaValue& value, float fallback) {
  switch (value.type()) {
    case LuaType::Integer:
    case LuaType::Float:
      return static_cast<float>(value.as<double>());
    case LuaType::String: {
      const std::string text = value.as<std::string>();
      char* end = nullptr;
      // strtof leaves errno alone on success, so an old ERANGE would turn a good number into the
      // fallback.
      errno = 0;
      const float number = std::strtof(text.c_str(), &end);
      // Text after the number is ignored: "12.5px" gives 12.5, while "abc" moves nothing and
      // "1e99" overflows, so both give the fallback.
      if (end == text.c_str() || errno == ERANGE) return fallback;
      return number;
    }
    default:
      return fallback;
  }
}

std::string ZrvBase2D::solObjectToStringWithDecimal(const LuaValue& value) {
  switch (value.type()) {
    case LuaType::String:
      return value.as<std::string>();
    case LuaType::Integer:
      return std::to_string(static_cast<std::int32_t>(value.as<LuaInteger>()));
    case LuaType::Float:
      return StringConversionUtils::doubleToTrimmedString(value.as<double>());
    case LuaType::Table:
    case LuaType::Userdata:
      // Reading the elements can raise a Lua error, which then yields empty text.
      try {
        return ZrvString::join(indexable(value), ",");
      } catch (const LuaError&) {
        return "";
      }
    default:
      return "";
  }
}

}  // namespace Zorvane3D
