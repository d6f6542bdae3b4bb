#pragma once

#include <nlohmann/json_fwd.hpp>

struct lua_State;

namespace Zorvane3D::SaveLoadJson {

// Deeper nesting has no JSON form here: a table that contains itself would
// otherwise be walked without end, and a deep stored document would exhaust
// the C stack while it is rebuilt in Lua.
constexpr int kMaxDepth = 100;

// The JSON form of the Lua value at `index` of `L`. Values without one
// (functions, threads, unnamed objects) become null with a log line. Throws
// std::runtime_error for nesting deeper than kMaxDepth and for a table that
// becomes an object but has a key that is neither a string nor a number.
nlohmann::json solToJson(lua_State* L, int index);

// Pushes the Lua form of `value` onto `L`. Throws std::runtime_error for
// nesting deeper than kMaxDepth, leaving the stack as it was.
void jsonToSol(lua_State* L, const nlohmann::json& value);

}  // namespace Zorvane3D::SaveLoadJson
