#include "engine/script/LuaReservedGlobals.h"

#include <string_view>
#include <unordered_set>

namespace Zorvane3D {

namespace {

const std::unordered_set<std::string_view>& reservedNames() {
  static const std::unordered_set<std::string_view> names = {
      // Lua's base library and the libraries a game may use.
      "_G", "_VERSION", "assert", "collectgarbage", "coroutine", "error", "getmetatable", "ipairs", "load", "math",
      "next", "pairs", "pcall", "print", "rawequal", "rawget", "rawlen", "rawset", "require", "select",
      "setmetatable", "string", "table", "tonumber", "tostring", "type", "utf8", "warn", "xpcall",
      // The program's prelude and the names generated code reads.
      "main", "objects", "model", "self", "safeCall", "setAttribute", "getAttribute", "multiplayerTemplates",
      "zrvSpawnInstance", "_nullValMT", "_nullVal", "_nullObjMT", "_nullObj", "_globalVarsMT", "_arrayMT",
      "_zrv_preserved_globals", "_zrv_resume_count", "_zrv_reportError", "_zrv_runBlock", "_zrv_blockId",
      "_mouseEvents", "sin", "cos",
      // The engine's globals.
      "engine", "random", "view", "stage", "playStatus", "addScriptLoop", "removeScriptLoop", "setCamera", "camera",
      "setLevel", "incrementLevel", "isRunning", "isKeyDown", "mouse", "accelerometer", "getXmlNodeById",
      "String", "soundManager", "videoplayer",
  };
  return names;
}

}  // namespace

bool LuaReservedGlobals::contains(const std::string& name) {
  // The engine's Lua types are all "Zrv" and a capitalised name (ZrvCube,
  // ZrvRandom...), those of objects added later included.
  if (name.size() > 3 && name.compare(0, 3, "Zrv") == 0 && name[3] >= 'A' && name[3] <= 'Z') return true;
  return reservedNames().count(name) > 0;
}

}  // namespace Zorvane3D
