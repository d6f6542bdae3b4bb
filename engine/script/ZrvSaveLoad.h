#pragma once

#include "engine/script/binding/LuaLife.h"
#include "engine/script/binding/LuaRef.h"

#include <string>

struct lua_State;

namespace Zorvane3D {

// Games' values kept between runs, reached from Lua as `engine.saveLoad`.
// Each save file is one JSON object in the key-value store, kept apart per
// signed-in user and per project; its members map entry names to the JSON
// form of Lua values. Nothing is cached: every call reads the store afresh
// and every save rewrites the whole file.
class ZrvSaveLoad {
 public:
  static ZrvSaveLoad* getInstance();

  // Registers the Lua type "ZrvSaveLoad" with saveValue and loadValue; the
  // engine stores the instance in its `engine` table.
  static void initLua(lua_State* L);

  // "SaveLoad/" + user + "/" + (project id + "/", "_unsaved_/" without one,
  // nothing for cross-project files) + file. Empty when the file name could
  // leave its own project's keys ("", ".", ".." or empty segments, a leading
  // "/"), so the store refuses it. User and project ids are escaped to one
  // folder level each; a cross-project file name likewise stays one level,
  // so it can never name a file inside a project's folder.
  static std::string buildStorageKey(const std::string& file, bool crossProject);

  // Stores `value` under `fileKey`; nil removes the entry. True when the
  // store accepted the rewritten file. A value without a JSON form (a table
  // that contains itself, a key that is neither string nor number, text that
  // is not UTF-8) writes nothing and gives false.
  bool saveValue(const std::string& file, const std::string& fileKey, const LuaValue& value,
                 bool crossProject);
  // The stored entry, made in `L` (the calling thread); nil when nothing is
  // stored or the file cannot be read.
  LuaValue loadValue(const std::string& file, const std::string& fileKey, bool crossProject,
                     lua_State* L);
};

// The one instance lives as long as the process: Lua borrows it.
template <>
struct LuaLife<ZrvSaveLoad> {
  static constexpr bool kOutlivesLua = true;
};

}  // namespace Zorvane3D
