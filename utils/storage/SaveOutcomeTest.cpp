// Every writer of the user's work says what it wrote, or the file or folder
// it could not write and why, in the system's words.
#include "utils/storage/SaveOutcome.h"

#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "testing/WithoutFileOverride.h"
#include "utils/storage/DataPersist.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

// Both XDG variables are held without a value during each test, so a documents or config folder
// set on the machine cannot shift the expected paths. A case that needs one sets it in a narrower
// scope of its own.
class SaveOutcomeTest : public ::testing::Test {
 protected:
  TempDir base;
  ScopedEnv configEnv{"XDG_CONFIG_HOME", std::nullopt};
  ScopedEnv documentsEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
};

}  // namespace

TEST_F(SaveOutcomeTest, aWrittenFileIsNamedAndAFailureIsSaidWithItsPathAndReason) {
  EXPECT_EQ(SaveOutcome::failed("/data/x", "Permission denied").failure(), "cannot write /data/x: Permission denied");
  // No step here makes `notes`, so the write succeeds only if the writer creates missing parent
  // folders.
  const fs::path file = base / "notes" / "a.txt";
  const SaveOutcome written = FileManager::saveTextFile(file.string(), "text");
  EXPECT_TRUE(written.written);
  EXPECT_EQ(written.path, file.string());
  EXPECT_EQ(written.reason, "");
}

TEST_F(SaveOutcomeTest, eachWriterNamesWhatCouldNotBeWrittenAndWhy) {
  const fs::path plainFile = base / "plain";
  std::ofstream(plainFile) << "a file where a folder should be";
  const fs::path readOnly = base / "read-only";
  fs::create_directories(readOnly / "Zorvane3D" / "Projects");
  // The inner folder needs its own mode, since a read-only parent does not stop new entries in a
  // writable subfolder. The execute bit stays so that paths below can still be walked, and it is
  // the creating that gets refused.
  fs::permissions(readOnly / "Zorvane3D" / "Projects", fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
  struct Case {
    const char* what;
    std::function<SaveOutcome()> write;
    fs::path path;
    const char* reason;
  };
  // The expected path is the folder when that could not be made (`plain/sub` for
  // `plain/sub/a.txt`), but the file itself when its folder exists and refuses it
  // (`read-only/a.bin`).
  const Case cases[] = {
      {"a file in a folder's place", [&] { return FileManager::saveTextFile((plainFile / "sub" / "a.txt").string(), "x"); },
       plainFile / "sub", "Not a directory"},
      {"a read-only folder", [&] { return FileManager::saveBinaryFile((readOnly / "a.bin").string(), {1, 2}); },
       readOnly / "a.bin", "Permission denied"},
      {"a path that steps out", [&] { return FileManager::saveTextFile((base / ".." / "a.txt").string(), "x"); },
       base / ".." / "a.txt", "the path steps out of its folder (\"..\")"},
      {"a home that is a file, for the key-value store",
       [&] {
         const ScopedEnv home("HOME", plainFile.string());
         // Without XDG_DATA_HOME the store falls back to `.local/share` under HOME, here a plain
         // file. The path reported is the store's base folder, not the entry's file.
         const ScopedEnv data("XDG_DATA_HOME", std::nullopt);
         return DataPersist::saveData("zrvAutoSave/xml", {1});
       },
       plainFile / ".local" / "share" / "Temp" / "Zorvane3D", "Not a directory"},
      {"a read-only data folder",
       [&] {
         const ScopedEnv data("XDG_DATA_HOME", (readOnly / "data").string());
         return DataPersist::saveText("zrvAutoSave/meta", "{}");
       },
       readOnly / "data" / "Temp" / "Zorvane3D", "Permission denied"},
      {"a home that is a file, for a local project",
       [&] {
         // The fixture keeps XDG_DOCUMENTS_DIR without a value, which is why `Documents` under
         // HOME is expected.
         const ScopedEnv home("HOME", plainFile.string());
         return LocalStorage::saveProjectXml("Game", "<Quillmoor3D/>");
       },
       plainFile / "Documents" / "Zorvane3D", "Not a directory"},
      {"a read-only projects folder",
       [&] {
         const ScopedEnv home("HOME", base.path().string());
         // The documents variable wins over the writable HOME. `Zorvane3D/Projects` already exists
         // below it, so `Game` is the first folder that has to be made and the one named.
         const ScopedEnv documents("XDG_DOCUMENTS_DIR", readOnly.string());
         return LocalStorage::saveProjectXml("Game", "<Quillmoor3D/>");
       },
       readOnly / "Zorvane3D" / "Projects" / "Game", "Permission denied"},
      {"a name no project folder has", [] { return LocalStorage::saveProjectXml("a/b", "<Quillmoor3D/>"); }, "a/b",
       "a project folder cannot have that name"},
  };
  // As a user's editor: a read-only folder is read-only to root too.
  const WithoutFileOverride asAUser;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SaveOutcome outcome = c.write();
    // These checks do not leave the function when they fail, so the remaining cases still run and
    // the permissions below are given back.
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.path, c.path.string());
    EXPECT_EQ(outcome.reason, c.reason);
  }
  // Entries can be removed only from a writable folder, so without this the temporary tree could
  // not be cleared by an ordinary user.
  fs::permissions(readOnly, fs::perms::owner_all);
  fs::permissions(readOnly / "Zorvane3D" / "Projects", fs::perms::owner_all);
}

// The slash in the key becomes a folder level: `zrvAutoSave/meta` is the file `meta` in the folder
// `zrvAutoSave`.
TEST_F(SaveOutcomeTest, theKeyValueStoreNamesTheFileOfTheEntryItWrote) {
  const ScopedEnv data("XDG_DATA_HOME", base.path().string());
  const SaveOutcome outcome = DataPersist::saveText("zrvAutoSave/meta", "{}");
  EXPECT_TRUE(outcome.written);
  EXPECT_EQ(outcome.path, (base / "Temp" / "Zorvane3D" / "DataPersist" / "zrvAutoSave" / "meta").string());
}
