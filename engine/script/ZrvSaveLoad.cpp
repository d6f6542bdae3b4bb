/*
 * Saves and loads single entries of JSON documents kept in a persistent text store. Both entry
 * points first turn the file name into a storage key, and an empty key means the name was refused,
 * so the store is not touched. A save then reads the whole document, changes one member and writes
 * everything back, while a load finds the member and rebuilds it as a Lua value. Exceptions end
 * inside both methods and become false or an empty value.
 */
#include "engine/script/ZrvSaveLoad.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/SaveLoadJson.h"
#include "engine/script/binding/LuaBinding.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/DataPersist.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <string>
#include <string_view>

namespace Zorvane3D {

namespace {

using json = nlohmann::json;

// Percent-escapes what would make more than one folder level: "/", NUL, a
// whole "." or "..", and "%" itself so that distinct texts stay distinct.
// Ordinary ids come out unchanged.
std::string escapeId(const std::string& id) {
  if (id == ".") return "%2E";
  if (id == "..") return "%2E%2E";
  std::string escaped;
  for (const char c : id) {
    // The id "a/b" becomes "a%2Fb", while "a%2Fb" becomes "a%252Fb", so the two never share a
    // folder.
    if (c == '%') escaped += "%25";
    else if (c == '/') escaped += "%2F";
    else if (c == '\0') escaped += "%00";
    else escaped += c;
  }
  return escaped;
}

bool isPlainSegment(std::string_view segment) {
  return !segment.empty() && segment != "." && segment != "..";
}

// A project's file name may make folder levels inside the project's own
// folder, but no level may step out or be empty.
bool isProjectFileName(const std::string& file) {
  if (file.find('\0') != std::string::npos) return false;
  std::string_view rest(file);
  while (true) {
    const std::size_t slash = rest.find('/');
    // When no slash is left, substr(0, npos) takes the whole rest, so the last segment is tested
    // too: "slots/" ends in an empty one and is refused.
    if (!isPlainSegment(rest.substr(0, slash))) return false;
    if (slash == std::string_view::npos) return true;
    rest.remove_prefix(slash + 1);
  }
}

// Cross-project files sit beside the project folders, so their names stay
// one level: "p7/progress" must not name project p7's file "progress".
std::string crossProjectFileName(const std::string& file) {
  if (file.find('\0') != std::string::npos || !isPlainSegment(file)) return {};
  std::string name;
  for (const char c : file) {
    if (c == '/') name += "%2F";
    else name += c;
  }
  return name;
}

json loadJsonObject(const std::string& key) {
  std::string text;
  if (!DataPersist::LoadPersistText(key, text) || text.empty()) return json::object();
  json document = json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/false);
  // With exceptions off, a failed parse gives a discarded value, which is no object either, so
  // broken text and a wrong top-level type both end here.
  if (!document.is_object()) return json::object();
  return document;
}

void logRefusedName(const std::string& file) {
  ZrvLog::message("ZrvSaveLoad: refused save file name '" + file + "'");
}

}  // namespace

ZrvSaveLoad* ZrvSaveLoad::getInstance() {
  static ZrvSaveLoad instance;
  return &instance;
}

void ZrvSaveLoad::initLua(lua_State* L) {
  LuaClass<ZrvSaveLoad>(L, "ZrvSaveLoad")
      .method("saveValue", &ZrvSaveLoad::saveValue)
      .method("loadValue", &ZrvSaveLoad::loadValue);
}

std::string ZrvSaveLoad::buildStorageKey(const std::string& file, bool crossProject) {
  std::string user = AuthenticationManager::getInstance().getUserId();
  std::string key = "SaveLoad/" + (user.empty() ? std::string("_anonymous_") : escapeId(user)) + "/";
  if (crossProject) {
    const std::string name = crossProjectFileName(file);
    return name.empty() ? std::string() : key + name;
  }
  if (!isProjectFileName(file)) return {};
  std::string projectId;
  if (const Zorvane3DEngine* engine = Zorvane3DEngine::getEngine()) projectId = engine->getProjectId();
  key += projectId.empty() ? std::string("_unsaved_") : escapeId(projectId);
  return key + "/" + file;
}

bool ZrvSaveLoad::saveValue(const std::string& file, const std::string& fileKey, const LuaValue& value,
                            bool crossProject) {
  try {
    const std::string key = buildStorageKey(file, crossProject);
    if (key.empty()) {
      logRefusedName(file);
      return false;
    }
    json document = loadJsonObject(key);
    if (!value.state() || value.isNil()) {
      // Erasing an absent member does nothing, but the document is still written: a nil saved to a
      // new file stores "{}".
      document.erase(fileKey);
    } else {
      lua_State* L = value.state();
      LuaStackGuard guard(L);
      value.push(L);
      // Only the local document has changed so far, so a conversion that throws leaves the stored
      // text as it was.
      document[fileKey] = SaveLoadJson::solToJson(L, -1);
    }
    // The strict handler throws on text that is not UTF-8. That happens while the argument is
    // being built, before the store is called.
    return DataPersist::SavePersistText(key, document.dump(-1, ' ', false, json::error_handler_t::strict));
  } catch (const std::exception& e) {
    ZrvLog::message(std::string("ZrvSaveLoad::saveValue error: ") + e.what());
    return false;
  } catch (...) {
    return false;
  }
}

LuaValue ZrvSaveLoad::loadValue(const std::string& file, const std::string& fileKey, bool crossProject,
                                lua_State* L) {
  try {
    const std::string key = buildStorageKey(file, crossProject);
    if (key.empty()) {
      logRefusedName(file);
      return {};
    }
    const json document = loadJsonObject(key);
    const auto entry = document.find(fileKey);
    if (entry == document.end()) return {};
    LuaStackGuard guard(L);
    SaveLoadJson::jsonToSol(L, *entry);
    // The result takes its value from the stack top before the guard is destroyed, since a return
    // value is made before the locals go.
    return LuaValue(L, -1);
  } catch (const std::exception& e) {
    ZrvLog::message(std::string("ZrvSaveLoad::loadValue error: ") + e.what());
    return {};
  } catch (...) {
    return {};
  }
}

}  // namespace Zorvane3D
