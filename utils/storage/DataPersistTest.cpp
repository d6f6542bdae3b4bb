/*
 * Exercises the store on a real file system inside a temporary home. The fixture points HOME
 * there, so each test starts without a store folder and finds its files through folder(), a path
 * spelled out independently of the code under test. Most expectations look both at what a call
 * returns and at what is then on disk. Two tests need more: one runs where no store folder can be
 * made, and the last forks a writer and kills it in the middle of a save.
 */
#include "utils/storage/DataPersist.h"

#include "testing/FileSizeLimit.h"
#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "testing/UnmakeableFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Zorvane3D;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using namespace std::string_literals;

namespace {

// Gives each test its own home and a log it can search. The order of the members matters: homeEnv
// takes its value from home, and as members are destroyed in reverse, the environment scopes end
// before the temporary folder does.
class DataPersistTest : public ::testing::Test {
 protected:
  Testing::TempDir home;
  Testing::ScopedEnv homeEnv{"HOME", home.path().string()};
  // The path in folder() is the default place for user data below HOME, which applies only while
  // XDG_DATA_HOME has no value; one inherited from the user's session would send the store
  // elsewhere.
  Testing::ScopedEnv dataEnv{"XDG_DATA_HOME", std::nullopt};
  Testing::HeadlessOgre ogre;

  fs::path folder() const { return home / ".local/share/Temp/Zorvane3D/DataPersist"; }
};

}  // namespace

TEST_F(DataPersistTest, folderIsUnderTheCacheRootAndNotCreatedByLookingItUp) {
  // Compares the store's answer with the spelled-out path, which the other tests of the fixture
  // build on.
  EXPECT_EQ(DataPersist::getPersistDirectory(), folder());
  EXPECT_FALSE(fs::exists(folder()));
}

// Without its folder the store keeps nothing and deletes nothing: a key
// alone would name a file of the working folder.
TEST(DataPersistWithoutFolder, everyCallFailsAndNothingIsDeleted) {
  // A plain TEST, since the fixture's home would give the store a folder.
  Testing::HeadlessOgre ogre;
  Testing::UnmakeableFolders folders;
  EXPECT_EQ(DataPersist::getPersistDirectory(), fs::path());
  std::string text;
  Bytes bytes;
  EXPECT_FALSE(DataPersist::SavePersistText("notes.txt", "replaced"));
  EXPECT_FALSE(DataPersist::SavePersistData("notes.txt", {1}));
  EXPECT_FALSE(DataPersist::SavePrivateText("notes.txt", "secret"));
  EXPECT_FALSE(DataPersist::LoadPersistText("notes.txt", text));
  EXPECT_FALSE(DataPersist::LoadPersistData("notes.txt", bytes));
  EXPECT_FALSE(DataPersist::DataExists("notes.txt"));
  EXPECT_FALSE(DataPersist::DeletePersistData("notes.txt"));
  EXPECT_FALSE(DataPersist::DeletePersistData("DataPersist/zrvEditor/settings"));
  // "n" and "D" begin notes.txt and DataPersist, the names used above, so a clean-up that took the
  // empty folder for the working folder would delete them. True is right here: without a store
  // folder there is nothing to remove.
  EXPECT_TRUE(DataPersist::DeletePersistDataWithPrefix("n"));
  EXPECT_TRUE(DataPersist::DeletePersistDataWithPrefix("D"));
  EXPECT_TRUE(DataPersist::ClearAllPersistData({}));
  EXPECT_EQ(folders.missingFiles(), std::vector<std::string>{});
  // The content is read as well, because a file that had been overwritten would still be there.
  std::ifstream notes(folders.workFolder() / "notes.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "the user's own notes.txt");
}

TEST_F(DataPersistTest, textWithLineEndsRoundTripsByteForByte) {
  // The s suffix keeps the whole literal; built from a plain char pointer the string would end at
  // the \0. The mixed line ends and the two-byte UTF-8 letter would show a text-mode conversion.
  const std::string text = "first\r\nsecond\r\n\r\n\0tail\xC3\xA9"s;
  ASSERT_TRUE(DataPersist::SavePersistText("zrvEditor/settings", text));
  std::string loaded;
  ASSERT_TRUE(DataPersist::LoadPersistText("zrvEditor/settings", loaded));
  EXPECT_EQ(loaded, text);
  EXPECT_TRUE(DataPersist::DataExists("zrvEditor"));
  EXPECT_TRUE(fs::is_regular_file(folder() / "zrvEditor" / "settings"));
}

TEST_F(DataPersistTest, bytesRoundTripIncludingTheEmptyValue) {
  const Bytes value = {0, 255, 13, 10, 42};
  ASSERT_TRUE(DataPersist::SavePersistData("save/slot1", value));
  Bytes loaded;
  ASSERT_TRUE(DataPersist::LoadPersistData("save/slot1", loaded));
  EXPECT_EQ(loaded, value);

  ASSERT_TRUE(DataPersist::SavePersistData("empty", {}));
  // Starts non-empty, so a load that succeeds without touching the vector is caught.
  loaded = {1};
  EXPECT_TRUE(DataPersist::LoadPersistData("empty", loaded));
  EXPECT_TRUE(loaded.empty());
}

TEST_F(DataPersistTest, unsafeKeysAreRefusedWithALogLine) {
  // Both separators and drive letters count as rooted. "a/../b" and "x/.." would not leave the
  // store, yet are refused: a \"..\" component is enough, wherever it leads.
  for (const std::string key : {"", "/k", "\\k", "a/../b", "..", "C:k", "c:/k", "x/.."}) {
    SCOPED_TRACE(key);
    ogre.log().clear();
    EXPECT_FALSE(DataPersist::SavePersistText(key, "v"));
    EXPECT_TRUE(ogre.log().contains("DataPersist::SavePersistText: rejected unsafe path '" + key + "'"));
    Bytes data = {7};
    EXPECT_FALSE(DataPersist::LoadPersistData(key, data));
    EXPECT_EQ(data, Bytes{7});
    EXPECT_FALSE(DataPersist::SavePersistData(key, {1}));
    EXPECT_FALSE(DataPersist::DataExists(key));
    EXPECT_FALSE(DataPersist::DeletePersistData(key));
    EXPECT_TRUE(ogre.log().contains("DataPersist::DeletePersistData: rejected unsafe path '" + key + "'"));
  }
  // The refusal comes before any folder is made.
  EXPECT_FALSE(fs::exists(folder()));
  EXPECT_FALSE(fs::exists(home / ".local/share/Temp/Zorvane3D/b"));
}

// Dots are refused only as a whole ".." component, so "a..b" and "c...d" are ordinary names. A
// leading "./" changes nothing: the value saved with it is found without it.
TEST_F(DataPersistTest, dotComponentsAndDottedNamesAreAccepted) {
  EXPECT_TRUE(DataPersist::SavePersistText("./a..b/c...d", "v"));
  EXPECT_TRUE(DataPersist::DataExists("a..b/c...d"));
}

TEST_F(DataPersistTest, deleteRemovesOnlyTheKeysFile) {
  EXPECT_FALSE(DataPersist::DeletePersistData("never"));
  ASSERT_TRUE(DataPersist::SavePersistText("ai/prefs", "x"));
  EXPECT_TRUE(DataPersist::DeletePersistData("ai/prefs"));
  EXPECT_FALSE(DataPersist::DataExists("ai/prefs"));
  // Deleting the last entry of a subfolder leaves the subfolder, which still counts as an entry.
  EXPECT_TRUE(DataPersist::DataExists("ai"));

  ASSERT_TRUE(DataPersist::SavePersistText("full/key", "x"));
  // The folder still holds a key, so removing it fails and the key survives.
  EXPECT_FALSE(DataPersist::DeletePersistData("full"));
  EXPECT_TRUE(DataPersist::DataExists("full/key"));
}

// A move renames: it replaces the entry at its target, needs no room on
// the disk, and says what it could not move and why.
TEST_F(DataPersistTest, moveRenamesTheEntryOverItsTargetWithoutWriting) {
  ASSERT_TRUE(DataPersist::SavePersistText("auto/xml", "newer"));
  ASSERT_TRUE(DataPersist::SavePersistText("auto/xml.aside", "older"));
  SaveOutcome moved;
  {
    // A file size limit of 0 stands in for a full disk: a move that copied the bytes would fail
    // here, a rename does not. The block ends the limit before the entries are looked at.
    const Testing::ScopedFileSizeLimit fullDisk(0);
    moved = DataPersist::moveData("auto/xml", "auto/xml.aside");
  }
  EXPECT_TRUE(moved.written);
  EXPECT_EQ(moved.path, (folder() / "auto" / "xml.aside").string());
  std::string text;
  ASSERT_TRUE(DataPersist::LoadPersistText("auto/xml.aside", text));
  EXPECT_EQ(text, "newer");
  EXPECT_FALSE(DataPersist::DataExists("auto/xml"));

  // The move above took the source away, so the reason is the system's own text for a missing
  // file.
  const SaveOutcome missing = DataPersist::moveData("auto/xml", "auto/xml.aside");
  EXPECT_FALSE(missing.written);
  EXPECT_EQ(missing.reason, "No such file or directory");
  ASSERT_TRUE(DataPersist::LoadPersistText("auto/xml.aside", text));
  EXPECT_EQ(text, "newer") << "a failed move changes nothing";

  // Each end is checked for itself: here the source is good and the target steps out, in the next
  // call the source is rooted. Both stop before the rename, so the entry stays and nothing new
  // appears.
  EXPECT_FALSE(DataPersist::moveData("auto/xml.aside", "../outside").written);
  EXPECT_FALSE(DataPersist::moveData("/etc/passwd", "auto/stolen").written);
  EXPECT_TRUE(DataPersist::DataExists("auto/xml.aside"));
  EXPECT_FALSE(DataPersist::DataExists("auto/stolen"));
}

TEST_F(DataPersistTest, clearKeepsOnlyTheNamedTopLevelEntries) {
  EXPECT_TRUE(DataPersist::ClearAllPersistData({}));  // no folder yet
  for (const char* key : {"zorvane3d_token", "zrvEditor/settings", "autosave", "scripts/save/1"}) {
    ASSERT_TRUE(DataPersist::SavePersistText(key, "v"));
  }
  // Only the first name matches. "scripts/save" is no top-level name, so scripts goes with all
  // below it, and "Autosave" differs in case from autosave.
  EXPECT_TRUE(DataPersist::ClearAllPersistData({"zorvane3d_token", "scripts/save", "Autosave"}));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder())) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"zorvane3d_token"});

  EXPECT_TRUE(DataPersist::ClearAllPersistData({}));
  // The store's folder itself is left in place.
  EXPECT_TRUE(fs::is_empty(folder()));
}

TEST_F(DataPersistTest, privateTextIsReadableOnlyByItsUserAlsoWhenItReplacesAnOpenEntry) {
  const auto modeOf = [](const fs::path& path) { return static_cast<unsigned>(fs::status(path).permissions()); };
  ASSERT_TRUE(DataPersist::SavePersistText("credential", "old"));
  // Entry and folder start open to others, so the first round shows that existing modes are
  // narrowed. The second replaces a file that is already 0600 and shows that the mode outlives the
  // replacement.
  fs::permissions(folder() / "credential", fs::perms(0644));
  fs::permissions(folder(), fs::perms(0755));
  for (const std::string text : {"secret", "replaced"}) {
    ASSERT_TRUE(DataPersist::SavePrivateText("credential", text));
    EXPECT_EQ(modeOf(folder() / "credential"), 0600u);
    EXPECT_EQ(modeOf(folder()), 0700u);
    std::string read;
    EXPECT_TRUE(DataPersist::LoadPersistText("credential", read));
    EXPECT_EQ(read, text);
  }
}

TEST_F(DataPersistTest, privateTextRefusesALinkAndUnsafeKeys) {
  ASSERT_TRUE(DataPersist::SavePersistText("elsewhere", "kept"));
  fs::create_symlink(folder() / "elsewhere", folder() / "link");
  EXPECT_FALSE(DataPersist::SavePrivateText("link", "secret"));
  std::string read;
  // Read through the target's own key: the secret must not have gone through the link.
  EXPECT_TRUE(DataPersist::LoadPersistText("elsewhere", read));
  EXPECT_EQ(read, "kept");
  EXPECT_FALSE(DataPersist::SavePrivateText("../outside", "secret"));
  EXPECT_FALSE(fs::exists(folder().parent_path() / "outside"));
}

TEST_F(DataPersistTest, prefixDeleteRemovesEveryTopLevelEntryWithThePrefixAndNothingElse) {
  EXPECT_TRUE(DataPersist::DeletePersistDataWithPrefix("ai_token_"));  // no folder yet
  // "ai_token_" equals the prefix and goes, as does the folder ai_token_x with its y. "ai_tokens"
  // has an s where the prefix has its last underscore and stays, and "sub/ai_token_b" stays
  // because its top-level name is sub.
  for (const char* key : {"ai_token_a", "ai_token_", "ai_token_x/y", "ai_tokens", "ai_prefs", "sub/ai_token_b"}) {
    ASSERT_TRUE(DataPersist::SavePersistText(key, "v")) << key;
  }
  EXPECT_TRUE(DataPersist::DeletePersistDataWithPrefix("ai_token_"));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder())) {
    left.push_back(entry.path().filename().string());
  }
  // A directory is listed in no particular order.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"ai_prefs", "ai_tokens", "sub"}));
  EXPECT_TRUE(DataPersist::DataExists("sub/ai_token_b"));
  for (const std::string prefix : {"", "sub/", "..\\x"}) {
    EXPECT_FALSE(DataPersist::DeletePersistDataWithPrefix(prefix)) << prefix;
  }
  EXPECT_TRUE(DataPersist::DataExists("sub/ai_token_b"));
}

TEST_F(DataPersistTest, killedWriterLeavesThePreviousValueWhole) {
  const std::string key = "autosave/document";
  // The two values differ in length and fill, so a mix of them equals neither. 64 MiB makes a
  // write last long enough to be caught halfway.
  const Bytes previous(1 << 20, 'p');
  ASSERT_TRUE(DataPersist::SavePersistData(key, previous));
  const Bytes next(64 << 20, 'n');

  const pid_t writer = fork();
  ASSERT_NE(writer, -1);
  // The child never leaves this loop, so it cannot go on to run the rest of the test; only the
  // kill ends it.
  if (writer == 0) {
    for (;;) {
      DataPersist::SavePersistData(key, next);
    }
  }

  // Kill it while a temporary file is being filled, or give up after a while.
  const fs::path keyFolder = folder() / "autosave";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool caughtMidWrite = false;
  while (!caughtMidWrite && std::chrono::steady_clock::now() < deadline) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(keyFolder, ec)) {
      std::error_code sizeError;
      const auto size = fs::file_size(entry.path(), sizeError);
      // A write in progress shows as a file beside "document" that is neither empty nor full. This
      // relies on the writer filling its temporary file in the key's own folder. Such a file may
      // vanish between the listing and the size query; sizeError then skips it.
      if (entry.path().filename() != "document" && !sizeError && size > 0 && size < next.size()) {
        caughtMidWrite = true;
        break;
      }
    }
    if (!caughtMidWrite) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  // SIGKILL cannot be caught, so the writer gets no chance to tidy up. waitpid returns once it is
  // gone, and only then is the value read.
  kill(writer, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(caughtMidWrite) << "the writer was never seen in the middle of a write";

  Bytes loaded;
  ASSERT_TRUE(DataPersist::LoadPersistData(key, loaded));
  // Either value is right: the child may have completed whole saves before the one that was cut
  // short.
  EXPECT_TRUE(loaded == previous || loaded == next) << "value torn at " << loaded.size() << " bytes";
}
