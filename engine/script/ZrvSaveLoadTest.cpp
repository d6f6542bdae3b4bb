/*
 * Checks saving and loading through a headless engine, mostly by running Lua text and comparing
 * its result, the raw stored document or the log. The fixture points the home and data folders
 * into a temporary directory before the engine is made. With nobody signed in and no project id,
 * entries land under "SaveLoad/_anonymous_/_unsaved_/", which is why many tests read that key
 * directly. Tests about keys set the user and the project themselves and call buildStorageKey
 * without Lua.
 */
#include "engine/script/ZrvSaveLoad.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/SaveLoadJson.h"
#include "engine/script/binding/LuaBinding.h"
#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/storage/DataPersist.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Zorvane3D {
namespace {

using Testing::HeadlessOgre;
using Testing::ScopedEnv;
using Testing::TempDir;

// An engine that runs a project, as the hosts' engines do.
class ProjectEngine : public Zorvane3DEngine {
 public:
  ProjectEngine() : Zorvane3DEngine("ZrvCompiler") {}
  std::string getProjectId() const override { return projectId; }
  // Empty until a test sets it, which makes buildStorageKey use "_unsaved_".
  std::string projectId;
};

// A bound engine object with a name, as scene objects are.
struct NamedObject {
  std::string name;
};

// Delivers a successful login and runs update() at once, so the id is in place before the caller
// goes on. An empty id brings back the "_anonymous_" folder.
void signIn(const std::string& userId) {
  AuthenticationManager::GoogleLoginResult result;
  result.success = true;
  result.userId = userId;
  AuthenticationManager::getInstance().deliverGoogleResult(std::move(result));
  AuthenticationManager::getInstance().update();
}

class ZrvSaveLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<ProjectEngine>();
    engine->setupHeadless();
    LuaClass<NamedObject>(engine->getLua(), "NamedObject")
        .constructors<NamedObject()>()
        .property("name", [](const NamedObject& o) { return o.name; },
                  [](NamedObject& o, const std::string& name) { o.name = name; });
  }
  void TearDown() override {
    engine.reset();
    // The manager is a singleton that outlives the fixture, so without this the last user would
    // carry over into the next test's keys.
    signIn("");
  }

  // Runs game Lua; its first result as text (tostring), or "error: ...".
  std::string run(const std::string& code) {
    // The wrapping function lets the code use statements and its own return. The code has to
    // return something, if only nil, because tostring without an argument raises an error.
    LuaCallResult result = LuaState::run(engine->getLua(), "return tostring((function() " + code + " end)())");
    if (!result) return "error: " + result.error;
    return result.values.at(0).as<std::string>();
  }

  // The value is pasted in as Lua source: "'x'" saves a text, "1" a number and "nil" removes the
  // entry.
  std::string save(const std::string& file, const std::string& key, const std::string& value, bool cross = false) {
    return run("return engine.saveLoad:saveValue('" + file + "', '" + key + "', " + value + ", " +
               (cross ? "true" : "false") + ")");
  }

  static std::string stored(const std::string& key) {
    std::string text;
    // The marker tells a missing document from one that is stored but empty.
    return DataPersist::LoadPersistText(key, text) ? text : "<none>";
  }

  static void store(const std::string& key, const std::string& text) {
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    ASSERT_TRUE(DataPersist::SavePersistText(key, text));
  }

  // Declared first because the two variables below read its path in their initializers. Members
  // are destroyed in reverse order, so the folder goes last.
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  HeadlessOgre ogre;
  std::unique_ptr<ProjectEngine> engine;
};

TEST_F(ZrvSaveLoadTest, StorageKeyIsKeptApartPerUserAndProject) {
  const struct {
    const char* user;
    const char* project;
    const char* file;
    bool cross;
    const char* key;
  } cases[] = {
      {"", "", "progress", false, "SaveLoad/_anonymous_/_unsaved_/progress"},
      {"u42", "", "progress", false, "SaveLoad/u42/_unsaved_/progress"},
      {"u42", "p7", "progress", false, "SaveLoad/u42/p7/progress"},
      {"u42", "p7", "slots/1", false, "SaveLoad/u42/p7/slots/1"},
      {"u42", "p7", "progress", true, "SaveLoad/u42/progress"},
      {"", "p7", "progress", true, "SaveLoad/_anonymous_/progress"},
  };
  for (const auto& c : cases) {
    signIn(c.user);
    engine->projectId = c.project;
    EXPECT_EQ(ZrvSaveLoad::buildStorageKey(c.file, c.cross), c.key) << c.user << " " << c.project << " " << c.file;
  }
}

TEST_F(ZrvSaveLoadTest, FileNameCannotReachAnotherProjectsKeys) {
  signIn("u42");
  engine->projectId = "p7";
  const struct {
    // One case holds a NUL, which a plain C string would end at. The length 11 counts the 8
    // letters of "progress", the NUL and "/x".
    std::string file;
    bool cross;
    const char* key;
  } cases[] = {
      {"../p8/progress", false, ""},
      {"slots/../../p8/progress", false, ""},
      {"/p8/progress", false, ""},
      {"slots//1", false, ""},
      {"slots/", false, ""},
      {".", false, ""},
      {"", false, ""},
      {std::string("progress\0/x", 11), false, ""},
      {"p7/progress", true, "SaveLoad/u42/p7%2Fprogress"},
      {"_unsaved_/progress", true, "SaveLoad/u42/_unsaved_%2Fprogress"},
      {"..", true, ""},
      {"", true, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZrvSaveLoad::buildStorageKey(c.file, c.cross), c.key) << c.file << " " << c.cross;
  }

  // This cross-project file is stored as "p7%2Fprogress", so project p7's own "progress" does not
  // exist and the load below gives nil.
  EXPECT_EQ(save("p7/progress", "level", "9", true), "true");
  EXPECT_EQ(run("return engine.saveLoad:loadValue('progress', 'level', false)"), "nil");
  EXPECT_EQ(save("../p8/progress", "level", "9"), "false");
  EXPECT_TRUE(ogre.log().contains("ZrvSaveLoad: refused save file name '../p8/progress'"));
  EXPECT_FALSE(DataPersist::DataExists("SaveLoad/u42/p8"));
}

// In "../../other" only the slashes need escaping: "..%2F..%2Fother" is one segment, and dots mean
// a step up only when they are the whole segment.
TEST_F(ZrvSaveLoadTest, UserAndProjectIdsStayOneFolderLevel) {
  const struct {
    const char* user;
    const char* project;
    const char* key;
  } cases[] = {
      {"u42/p8", "x", "SaveLoad/u42%2Fp8/x/f"},
      {"..", "p7", "SaveLoad/%2E%2E/p7/f"},
      {"u42", "../../other", "SaveLoad/u42/..%2F..%2Fother/f"},
      {"u42", "a%2Fb", "SaveLoad/u42/a%252Fb/f"},
  };
  for (const auto& c : cases) {
    signIn(c.user);
    engine->projectId = c.project;
    EXPECT_EQ(ZrvSaveLoad::buildStorageKey("f", false), c.key) << c.user << " " << c.project;
  }
}

TEST_F(ZrvSaveLoadTest, EntriesOfOneFileShareOneDocument) {
  const std::string key = "SaveLoad/_anonymous_/_unsaved_/f";
  EXPECT_EQ(save("f", "b", "'x'"), "true");
  EXPECT_EQ(save("f", "a", "1"), "true");
  // "b" was saved first, yet "a" comes first in the text: nlohmann::json sorts object members by
  // name, so the exact text can be compared whatever the order of saving.
  EXPECT_EQ(stored(key), R"({"a":1,"b":"x"})");
  EXPECT_EQ(save("f", "a", "nil"), "true");
  EXPECT_EQ(stored(key), R"({"b":"x"})");
  EXPECT_EQ(save("f", "missing", "nil"), "true");
  EXPECT_EQ(save("f", "b", "nil"), "true");
  // Removing the last entry leaves an empty object in the store; the document itself is not
  // deleted.
  EXPECT_EQ(stored(key), "{}");
}

TEST_F(ZrvSaveLoadTest, SavedValuesLoadBack) {
  const struct {
    // A Lua expression to save. A list from 1 keeps its integer indexes, but mixing in a named key
    // turns the whole table into an object, and index 1 comes back as the text key "1.000000". In
    // the list with a gap, index 3 is lost. 1/0 is infinity, which JSON cannot hold, so the save
    // succeeds and the load gives nil.
    const char* value;
    const char* check;
  } cases[] = {
      {"'h\\u{e9}llo'", "v == 'h\\u{e9}llo'"},
      {"true", "v == true"},
      {"{10, 20, 30}", "#v == 3 and v[1] == 10 and v[2] == 20 and v[3] == 30"},
      {"{}", "type(v) == 'table' and next(v) == nil"},
      {"{[1] = 'a', [3] = 'c'}", "#v == 1 and v[1] == 'a' and v[3] == nil"},
      {"{1, 2, x = 3}", "v['1.000000'] == 1 and v['2.000000'] == 2 and v.x == 3 and v[1] == nil"},
      {"{stats = {hp = 3, items = {'a', 'b'}}}", "v.stats.hp == 3 and v.stats.items[2] == 'b'"},
      {"1/0", "v == nil"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(save("f", "v", c.value), "true") << c.value;
    EXPECT_EQ(run(std::string("local v = engine.saveLoad:loadValue('f', 'v', false) return ") + c.check), "true")
        << c.value;
  }
}

// Lua tells the integer 2 from the float 2.0, and so must the stored text: 2.0 is written with its
// ".0", which makes the parser read a float again. The test calls the C++ methods directly to see
// the subtype.
TEST_F(ZrvSaveLoadTest, NumbersKeepTheirSubtypeThroughTheStore) {
  lua_State* L = engine->getLua();
  ZrvSaveLoad& saveLoad = *ZrvSaveLoad::getInstance();
  const struct {
    LuaValue value;
    const char* text;
    LuaType loaded;
  } cases[] = {
      {LuaValue::make(L, 7), R"({"v":7})", LuaType::Integer},
      {LuaValue::make(L, 7.5), R"({"v":7.5})", LuaType::Float},
      {LuaValue::make(L, 2.0), R"({"v":2.0})", LuaType::Float},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(saveLoad.saveValue("n", "v", c.value, false));
    EXPECT_EQ(stored("SaveLoad/_anonymous_/_unsaved_/n"), c.text);
    EXPECT_EQ(saveLoad.loadValue("n", "v", false, L).type(), c.loaded) << c.text;
  }
}

// A missing file and a missing entry are both ordinary for a first run, so neither may write to
// the log.
TEST_F(ZrvSaveLoadTest, NothingStoredLoadsAsNilWithoutALogLine) {
  EXPECT_EQ(run("return engine.saveLoad:loadValue('never', 'k', false)"), "nil");
  ASSERT_EQ(save("f", "a", "1"), "true");
  EXPECT_EQ(run("return engine.saveLoad:loadValue('f', 'other', false)"), "nil");
  EXPECT_FALSE(ogre.log().contains("ZrvSaveLoad"));
}

TEST_F(ZrvSaveLoadTest, UnreadableDocumentReadsAsEmptyAndIsReplacedBySave) {
  const std::string key = "SaveLoad/_anonymous_/_unsaved_/f";
  // The texts fail in different ways: no JSON at all, text after the object, a comment (the parser
  // is told not to ignore them), valid JSON that is no object, and nothing. Each store call
  // replaces the document saved in the round before.
  for (const char* text : {"not json", R"({"a":1} trailing)", R"({"a":1 /* c */})", "[1,2]", "\"a\"", ""}) {
    store(key, text);
    EXPECT_EQ(run("return engine.saveLoad:loadValue('f', 'a', false)"), "nil") << text;
    EXPECT_EQ(save("f", "b", "2"), "true");
    EXPECT_EQ(stored(key), R"({"b":2})") << text;
  }
}

TEST_F(ZrvSaveLoadTest, ValueWithoutJsonFormLeavesTheFileUnchanged) {
  const std::string key = "SaveLoad/_anonymous_/_unsaved_/f";
  ASSERT_EQ(save("f", "a", "1"), "true");
  // The first value is the single byte 0xFF, which is never valid UTF-8. A boolean key is refused
  // both alone and beside a good one, so no part of such a table is saved.
  for (const char* value : {"'\\xff'", "{[true] = 1, x = 2}", "{[true] = 1}",
                            "(function() local t = {} t.self = t return t end)()"}) {
    // Each round must write its own error line; one left from the round before would satisfy the
    // check.
    ogre.log().clear();
    EXPECT_EQ(save("f", "b", value), "false") << value;
    EXPECT_EQ(stored(key), R"({"a":1})") << value;
    EXPECT_TRUE(ogre.log().contains("ZrvSaveLoad::saveValue error: ")) << value;
  }
}

TEST_F(ZrvSaveLoadTest, StoredDocumentNestedTooDeeplyLoadsAsNil) {
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "[";
  for (int i = 0; i < 5000; ++i) deep += "]";
  store("SaveLoad/_anonymous_/_unsaved_/f", R"({"a":)" + deep + R"(,"b":1})");
  EXPECT_EQ(run("return engine.saveLoad:loadValue('f', 'a', false)"), "nil");
  EXPECT_TRUE(ogre.log().contains("ZrvSaveLoad::loadValue error: "));
  // Entry "b" still loads, which shows that the document as a whole parses and only turning the
  // 5000 nested arrays of "a" into a Lua value fails.
  EXPECT_EQ(run("return engine.saveLoad:loadValue('f', 'b', false)"), "1");
}

TEST_F(ZrvSaveLoadTest, EngineObjectsAreSavedByName) {
  EXPECT_EQ(save("f", "o", "(function() local o = NamedObject.new() o.name = 'Player' return o end)()"), "true");
  // What comes back is the name as text, not the object.
  EXPECT_EQ(run("return engine.saveLoad:loadValue('f', 'o', false)"), "Player");

  // A new object's name is empty, which counts as having none. The save still succeeds, with null
  // as the entry's value.
  EXPECT_EQ(save("f", "o", "NamedObject.new()"), "true");
  EXPECT_TRUE(ogre.log().contains("ZrvSaveLoad: userdata without 'name' — stored as null"));
  EXPECT_EQ(save("f", "g", "print"), "true");
  EXPECT_TRUE(ogre.log().contains("ZrvSaveLoad: unsupported Lua value type — stored as null"));
  EXPECT_EQ(stored("SaveLoad/_anonymous_/_unsaved_/f"), R"({"g":null,"o":null})");
}

TEST_F(ZrvSaveLoadTest, LoadInsideACoroutineGivesTheValueToTheCoroutine) {
  ASSERT_EQ(save("f", "t", "{x = 'y'}"), "true");
  // A coroutine runs on its own lua_State, so the loaded value has to be pushed there and not on
  // the main state's stack.
  EXPECT_EQ(run("return coroutine.wrap(function() return engine.saveLoad:loadValue('f', 't', false).x end)()"),
            "y");
}

TEST_F(ZrvSaveLoadTest, ValuesOutliveTheLuaState) {
  ASSERT_EQ(save("f", "score", "12"), "true");
  // run() asks the engine for its state at every call, so the load below uses the new state and
  // can get the 12 only from the store.
  engine->resetLuaState();
  EXPECT_EQ(run("return engine.saveLoad:loadValue('f', 'score', false)"), "12");
}

// Lua itself would take 0 as true and turn the number 1 into text; the binding raises an error for
// both.
TEST_F(ZrvSaveLoadTest, ArgumentsAreCheckedStrictly) {
  EXPECT_NE(run("return engine.saveLoad:saveValue('f', 'k', 1, 0)").find("error: "), std::string::npos);
  EXPECT_NE(run("return engine.saveLoad:loadValue(1, 'k', false)").find("error: "), std::string::npos);
}

}  // namespace
}  // namespace Zorvane3D
