/*
 * Tests the editor settings against a real store in a temporary home, comparing the exact stored
 * text, the values read back and the log lines. The settings object is one per process and caches
 * its document, so text put into the store directly is seen only after the cache is dropped. The
 * tests use this in both directions: they plant documents to read, and they check what a setter
 * leaves behind. Failed saves, refused text, deep nesting and racing threads have tests of their
 * own.
 */
#include "editor/shell/EditorSettings.h"

#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "utils/storage/DataPersist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSettingsKey = "zrvEditor/settings";

// The given number of arrays, each inside the other: 2 gives "[[]]".
std::string nestedArrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A temporary home with its own store, a log recorder and the process's
// settings forgotten before and after, so each test starts from the store.
class EditorSettingsTest : public ::testing::Test {
 protected:
  // The fixture's members exist by now, so HOME already names the temporary folder when the first
  // call of a test loads the document.
  void SetUp() override { settings.dropCache(); }
  void TearDown() override { settings.dropCache(); }

  // Goes past the settings object, whose cached document does not notice the change.
  void store(const std::string& text) { ASSERT_TRUE(DataPersist::SavePersistText(kSettingsKey, text)); }
  std::string stored() const {
    std::string text;
    // The marker is not valid JSON, so it cannot be mistaken for a document the settings wrote.
    return DataPersist::LoadPersistText(kSettingsKey, text) ? text : "(no entry)";
  }
  std::vector<std::string> settingsLines() {
    std::vector<std::string> found;
    for (const std::string& line : ogre.log().lines()) {
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test.
      if (line.rfind("EditorSettings::", 0) == 0) found.push_back(line);
    }
    return found;
  }
  fs::path storeFolder() const { return DataPersist::getPersistDirectory(); }

  // Must be declared before homeEnv, which takes its path while being constructed.
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", std::nullopt};
  HeadlessOgre ogre;
  EditorSettings& settings = EditorSettings::getInstance();
};

bool endsWith(const std::string& text, const std::string& tail) {
  // The size is compared first because the subtraction is unsigned and would wrap for a tail
  // longer than the text.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST_F(EditorSettingsTest, withNoEntryReadsGiveTheDefaultsAndCreateNothing) {
  EXPECT_TRUE(settings.getBool("showAiPanel", true));
  EXPECT_FALSE(settings.getBool("mcpEnabled", false));
  EXPECT_EQ(settings.getInt("mcpPort", 49222), 49222);
  EXPECT_EQ(settings.getString("theme", "dark"), "dark");
  EXPECT_FALSE(settings.isBool("mcpPermRun"));
  // The defaults handed back are not written to the store.
  EXPECT_EQ(stored(), "(no entry)");
  EXPECT_TRUE(settingsLines().empty());
}

TEST_F(EditorSettingsTest, everyWriteStoresTheWholeDocumentCompactAndSortedByKey) {
  settings.setInt("mcpPort", 49300);
  EXPECT_EQ(stored(), R"({"mcpPort":49300})");
  settings.setBool("autoSaveEnabled", false);
  settings.setBool("aiChatPanel.open", true);
  EXPECT_EQ(stored(), R"({"aiChatPanel.open":true,"autoSaveEnabled":false,"mcpPort":49300})");
  EXPECT_FALSE(settings.getBool("autoSaveEnabled", true));
  EXPECT_TRUE(settings.isBool("aiChatPanel.open"));

  // Text stays raw UTF-8; keys sort by their bytes, so "Z" comes before "a".
  settings.setString("projectName", "J\xC3\xBCrgen \"\xCE\xA9\"");
  settings.setInt("Zoom", -3);
  EXPECT_EQ(stored(), "{\"Zoom\":-3,\"aiChatPanel.open\":true,\"autoSaveEnabled\":false,\"mcpPort\":49300,"
                      "\"projectName\":\"J\xC3\xBCrgen \\\"\xCE\xA9\\\"\"}");
  EXPECT_EQ(settings.getString("projectName", ""), "J\xC3\xBCrgen \"\xCE\xA9\"");

  // An unchanged value still writes the whole document.
  ASSERT_TRUE(DataPersist::DeletePersistData(kSettingsKey));
  settings.setInt("Zoom", -3);
  // The first 11 characters are exactly this member with its comma. The comma shows that further
  // members follow, though only this one was set after the deletion.
  EXPECT_EQ(stored().substr(0, 11), R"({"Zoom":-3,)");
  EXPECT_TRUE(settingsLines().empty());
}

TEST_F(EditorSettingsTest, storedDocumentsReadWithDefaultsForWhatDoesNotFit) {
  // The order matters: the enumerators index the table of log prefixes below.
  enum Kind { Bool, Int, String };
  // Defaults and results are held as text so that one table serves the three getters; a boolean is
  // "0" or "1".
  struct Case {
    const char* storedText;
    Kind kind;
    const char* key;
    const char* defaultValue;
    const char* expected;
    const char* logEnding;  // empty: no log line
  };
  const Case cases[] = {
      {R"({"mcpPort":"49300"})", Int, "mcpPort", "49222", "49222", "type must be number, but is string"},
      {R"({"mcpPort":49300.9})", Int, "mcpPort", "49222", "49300", ""},
      {R"({"mcpPort":-7.9})", Int, "mcpPort", "0", "-7", ""},
      {R"({"mcpPort":true})", Int, "mcpPort", "5", "1", ""},
      {R"({"mcpPort":-2147483648})", Int, "mcpPort", "5", "-2147483648", ""},
      {R"({"mcpPort":4294967296})", Int, "mcpPort", "5", "5", "number out of range for an int"},
      {R"({"mcpPort":18446744073709551615})", Int, "mcpPort", "5", "5", "number out of range for an int"},
      {R"({"mcpPort":-2147483649})", Int, "mcpPort", "5", "5", "number out of range for an int"},
      {R"({"mcpPort":1e300})", Int, "mcpPort", "5", "5", "number out of range for an int"},
      {R"({"mcpPort":null})", Int, "mcpPort", "5", "5", "type must be number, but is null"},
      {R"({"mcpEnabled":1})", Bool, "mcpEnabled", "0", "0", "type must be boolean, but is number"},
      {R"({"mcpEnabled":"true"})", Bool, "mcpEnabled", "0", "0", "type must be boolean, but is string"},
      {R"({"mcpEnabled":{}})", Bool, "mcpEnabled", "1", "1", "type must be boolean, but is object"},
      {R"({"name":[]})", String, "name", "d", "d", "type must be string, but is array"},
      {R"({"name":false})", String, "name", "d", "d", "type must be string, but is boolean"},
      // Any member order and whitespace; a dotted key is one key.
      {" {\n\t\"b\" : 2 ,\r\n \"a.b\" : true } ", Bool, "a.b", "0", "1", ""},
      {R"({"a":{"b":true}})", Bool, "a.b", "0", "0", ""},
      // Not a usable document: everything reads as its default, silently.
      {"[1,2]", Int, "mcpPort", "49222", "49222", ""},
      {R"({"mcpPort":49300,"showAiPanel":)", Int, "mcpPort", "49222", "49222", ""},
      {"42", Int, "mcpPort", "49222", "49222", ""},
      {"\"text\"", String, "name", "d", "d", ""},
      {R"({"mcpPort":1} x)", Int, "mcpPort", "49222", "49222", ""},
      {R"({/* note */"mcpPort":1})", Int, "mcpPort", "49222", "49222", ""},
      {"{\"name\":\"\xFF\",\"mcpPort\":1}", Int, "mcpPort", "49222", "49222", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedText);
    // Without this the document of the case before would still be served. The log is emptied too,
    // so the line count belongs to this case alone.
    settings.dropCache();
    ogre.log().clear();
    store(c.storedText);
    std::string value;
    switch (c.kind) {
      case Bool:
        value = settings.getBool(c.key, std::string(c.defaultValue) == "1") ? "1" : "0";
        break;
      case Int:
        value = std::to_string(settings.getInt(c.key, std::stoi(c.defaultValue)));
        break;
      case String:
        value = settings.getString(c.key, c.defaultValue);
        break;
    }
    EXPECT_EQ(value, c.expected);
    const std::vector<std::string> lines = settingsLines();
    if (std::string(c.logEnding).empty()) {
      // The message is evaluated only on failure, when there is a first line to show.
      EXPECT_TRUE(lines.empty()) << lines.front();
    } else {
      static const char* const prefixes[] = {"EditorSettings::getBool error: ", "EditorSettings::getInt error: ",
                                             "EditorSettings::getString error: "};
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].rfind(prefixes[c.kind], 0), 0u) << lines[0];
      // Only the start and the end are compared, which leaves out the exception name and number
      // the JSON library puts between them.
      EXPECT_TRUE(endsWith(lines[0], c.logEnding)) << lines[0];
    }
    settings.isBool(c.key);
    EXPECT_EQ(settingsLines().size(), lines.size()) << "isBool never logs";
  }
}

TEST_F(EditorSettingsTest, aWronglyTypedMemberLogsOnEveryReadUntilASetterReplacesIt) {
  store(R"({"mcpPort":"49300"})");
  EXPECT_EQ(settings.getInt("mcpPort", 49222), 49222);
  EXPECT_EQ(settings.getInt("mcpPort", 49222), 49222);
  EXPECT_EQ(settingsLines().size(), 2u);
  // A setter replaces the member whatever its old type. The stored true then reads as 1 through
  // getInt, so no third log line appears.
  settings.setBool("mcpPort", true);
  EXPECT_TRUE(settings.isBool("mcpPort"));
  EXPECT_EQ(settings.getInt("mcpPort", 49222), 1);
  EXPECT_EQ(stored(), R"({"mcpPort":true})");
  EXPECT_EQ(settingsLines().size(), 2u);
}

TEST_F(EditorSettingsTest, aDocumentThatIsNotAnObjectIsReplacedByTheFirstWrite) {
  store("[1,2]");
  EXPECT_EQ(settings.getInt("mcpPort", 49222), 49222);
  EXPECT_EQ(stored(), "[1,2]") << "reading leaves the stored text alone";
  // The unusable text was loaded as an empty object, so the write starts from that and nothing of
  // the array remains.
  settings.setInt("mcpPort", 49300);
  EXPECT_EQ(stored(), R"({"mcpPort":49300})");
}

TEST_F(EditorSettingsTest, unknownMembersSurviveEverySave) {
  store(R"({"future":{"list":[1,2.5,"\u00e9",null]}, "zeta":"x","mcpPort":"bad","autoSaveEnabled":true})");
  settings.setBool("showAiPanel", false);
  settings.setInt("mcpPort", 49300);
  settings.setString("zeta", "y");
  EXPECT_EQ(stored(), "{\"autoSaveEnabled\":true,\"future\":{\"list\":[1,2.5,\"\xC3\xA9\",null]},"
                      "\"mcpPort\":49300,\"showAiPanel\":false,\"zeta\":\"y\"}");
}

TEST_F(EditorSettingsTest, nestingUpToTheLimitIsKeptAndDeeperReadsAsEmpty) {
  const int limit = EditorSettings::kMaxNestingDepth;
  // The document's own object is the first level.
  const std::string deepest = "{\"deep\":" + nestedArrays(limit - 1) + ",\"mcpPort\":1}";
  store(deepest);
  EXPECT_EQ(settings.getInt("mcpPort", 7), 1);
  // Sets the value it already has, only to make the document go through a save. "deep" sorts
  // before "mcpPort" and the text is compact, so the result must equal the input exactly.
  settings.setInt("mcpPort", 1);
  EXPECT_EQ(stored(), deepest);

  // The object and 64 arrays make 65 levels, one too many. The second text has mcpPort before the
  // deep member, so a value already parsed must be dropped as well; its million levels would
  // exhaust the stack if they were walked recursively.
  for (const std::string& text : {"{\"deep\":" + nestedArrays(limit) + ",\"mcpPort\":1}",
                                  "{\"mcpPort\":1,\"deep\":" + nestedArrays(1000000) + "}"}) {
    settings.dropCache();
    store(text);
    EXPECT_EQ(settings.getInt("mcpPort", 7), 7);
  }
  // The over-deep document is still in the store here, and this write replaces it with one that
  // holds the new key alone.
  settings.setInt("mcpPort", 2);
  EXPECT_EQ(stored(), R"({"mcpPort":2})");
  EXPECT_TRUE(settingsLines().empty());
}

TEST_F(EditorSettingsTest, clearedSettingsStayClearedOnceTheCacheIsDropped) {
  settings.setInt("mcpPort", 49300);
  settings.setBool("autoSaveEnabled", false);
  ASSERT_TRUE(DataPersist::SavePersistText("zorvane3d_token", "t"));
  ASSERT_TRUE(DataPersist::ClearAllPersistData({"zorvane3d_token"}));
  // If the old document stayed in memory, the setBool below would bring mcpPort and
  // autoSaveEnabled back into the store.
  settings.dropCache();

  EXPECT_EQ(settings.getInt("mcpPort", 49222), 49222);
  EXPECT_TRUE(settings.getBool("autoSaveEnabled", true));
  settings.setBool("showAiPanel", false);
  EXPECT_EQ(stored(), R"({"showAiPanel":false})");
}

TEST_F(EditorSettingsTest, theStoreIsReadOnceUntilTheCacheIsDropped) {
  store(R"({"mcpPort":1})");
  EXPECT_EQ(settings.getInt("mcpPort", 0), 1);
  // Changes the entry behind the cache, so the next read still gives 1 and only the one after the
  // drop gives 2.
  store(R"({"mcpPort":2})");
  EXPECT_EQ(settings.getInt("mcpPort", 0), 1);
  settings.dropCache();
  EXPECT_EQ(settings.getInt("mcpPort", 0), 2);
}

TEST_F(EditorSettingsTest, aRefusedWriteIsLoggedOncePerWriteAndTheValueStaysInMemory) {
  // Both work for root too, whom a read-only folder would not stop.
  const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> blockers = {
      {"the settings folder is a file",
       [](const fs::path& folder) { std::ofstream(folder / "zrvEditor") << "not a folder"; }},
      {"the settings entry is a folder",
       [](const fs::path& folder) { fs::create_directories(folder / "zrvEditor" / "settings" / "inside"); }},
  };
  // Each round starts from an emptied store folder and a dropped cache, because the values of the
  // round before stay in memory even though they were never saved.
  for (const auto& [name, block] : blockers) {
    SCOPED_TRACE(name);
    settings.dropCache();
    ogre.log().clear();
    fs::remove_all(storeFolder());
    fs::create_directories(storeFolder());
    block(storeFolder());

    settings.setBool("autoSaveEnabled", false);
    settings.setBool("showAiPanel", false);
    settings.setInt("mcpPort", 49300);
    const std::vector<std::string> lines = settingsLines();
    // Fatal, because the lines are indexed next. Three failed writes give three lines, so a
    // repeated failure is not silenced.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("EditorSettings::setBool error: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("EditorSettings::setBool error: ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("EditorSettings::setInt error: ", 0), 0u) << lines[2];
    EXPECT_EQ(stored(), "(no entry)");
    // The defaults passed here differ from the values set, so the results can only come from
    // memory.
    EXPECT_FALSE(settings.getBool("autoSaveEnabled", true));
    EXPECT_EQ(settings.getInt("mcpPort", 49222), 49300);
  }
  // Removes the blocker but keeps the cache, so the next setter has the three unsaved values to
  // write along with its own.
  fs::remove_all(storeFolder());
  settings.setBool("mcpEnabled", true);
  EXPECT_EQ(stored(), R"({"autoSaveEnabled":false,"mcpEnabled":true,"mcpPort":49300,"showAiPanel":false})")
      << "what stayed in memory is written once the store works again";
}

TEST_F(EditorSettingsTest, textThatIsNotUtf8IsRefusedAndTheDocumentStaysWritable) {
  settings.setString("projectName", "ok");
  // The byte FF occurs nowhere in UTF-8. The key has a value already, so the refusal must put "ok"
  // back.
  settings.setString("projectName", "bad \xFF byte");
  // Here the key itself is malformed: E9 opens a three-byte sequence that never continues. It was
  // absent before, so it has to be erased again.
  settings.setBool("caf\xE9", true);
  const std::vector<std::string> lines = settingsLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("EditorSettings::setString error: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("invalid UTF-8"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].rfind("EditorSettings::setBool error: ", 0), 0u) << lines[1];
  EXPECT_EQ(settings.getString("projectName", ""), "ok");
  EXPECT_FALSE(settings.isBool("caf\xE9"));
  EXPECT_EQ(stored(), R"({"projectName":"ok"})");

  // C3 is a lead byte without its second byte. A refused new key must leave no trace, so reading
  // it gives the default.
  settings.setString("fresh", "\xC3");
  EXPECT_EQ(settings.getString("fresh", "default"), "default");
  // The whole document is serialised on each write, so this would fail if any refused text had
  // stayed in it.
  settings.setInt("mcpPort", 1);
  EXPECT_EQ(stored(), R"({"mcpPort":1,"projectName":"ok"})");
}

TEST_F(EditorSettingsTest, threadsRacingToTheFirstReadAllSeeTheStoredDocument) {
  store(R"({"mcpPort":49300})");
  std::vector<int> ports(8, 0);
  std::vector<std::thread> threads;
  // The cache is still empty, so any of the eight threads may be the one that loads it. Each
  // writes to its own element, and the vector is not resized while they run.
  for (int& port : ports) {
    threads.emplace_back([&port, this] { port = settings.getInt("mcpPort", 49222); });
  }
  // The results may be compared only after all the threads have ended. A thread that saw an
  // unloaded document would have left the default 49222.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(ports, std::vector<int>(8, 49300));
}
