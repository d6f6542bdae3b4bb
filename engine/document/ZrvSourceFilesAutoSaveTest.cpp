#include "engine/document/ZrvSourceFiles.h"

#include "testing/FileSizeLimit.h"
#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "utils/storage/DataPersist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

constexpr const char* kGame = R"(<Quillmoor3D><Level name="a"><Cube x="1"/></Level></Quillmoor3D>)";

std::vector<std::uint8_t> toBytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string failureOf(const std::string& bytes) {
  try {
    ZrvSourceFiles::decompressXml(bytes);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no failure";
}

class ZrvSourceFilesAutoSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(store->addSourceFile(kGame));
    store->setHistoryEnabled(true);
    store->resetHistory();
    store->setAutoSaveEnabled(true);
    store->setAutoSaveOwner({"Demo", {}, {}, {}});
  }

  // One recorded step, which writes the autosave.
  void edit(const char* value) {
    pugi::xml_node cube = store->getMainSourceFile()->first_child().child("Level").child("Cube");
    store->setAttribute(cube, "x", value);
    store->flushHistory();
  }

  TempDir home;
  ScopedEnv dataHome{"XDG_DATA_HOME", home.path().string()};
  HeadlessOgre ogre;
  std::shared_ptr<ZrvSourceFiles> store = std::make_shared<ZrvSourceFiles>();
};

}  // namespace

TEST(ZrvAutoSaveCompression, roundTripsAreByteExactAndPrefixedWithTheLength) {
  std::mt19937 random(7);
  std::string binary(70000, '\0');
  for (char& c : binary) c = static_cast<char>(random());
  for (const std::string& text : {std::string(), std::string("<a/>"), std::string(100000, 'x'), binary}) {
    const std::string packed = ZrvSourceFiles::compressXml(text);
    ASSERT_GE(packed.size(), 4u);
    const std::uint32_t length = static_cast<unsigned char>(packed[0]) | static_cast<unsigned char>(packed[1]) << 8 |
                                 static_cast<unsigned char>(packed[2]) << 16 |
                                 static_cast<std::uint32_t>(static_cast<unsigned char>(packed[3])) << 24;
    EXPECT_EQ(length, text.size());
    EXPECT_EQ(ZrvSourceFiles::decompressXml(packed), text);
  }
  EXPECT_EQ(ZrvSourceFiles::compressXml("").substr(0, 4), std::string(4, '\0'));
  EXPECT_EQ(ZrvSourceFiles::decompressXml(std::string(4, '\0') + "garbage"), "");
}

TEST(ZrvAutoSaveCompression, damagedPayloadsAreRefused) {
  const std::string packed = ZrvSourceFiles::compressXml(std::string(5000, 'a') + "<b/>");
  std::string longer = packed;
  longer[0] = static_cast<char>(static_cast<unsigned char>(longer[0]) + 1);
  std::string huge = packed;
  huge.replace(0, 4, "\xff\xff\xff\xff");
  std::string corrupt = packed;
  corrupt[6] = static_cast<char>(corrupt[6] ^ 0x55);

  EXPECT_EQ(failureOf("abc"), "ZrvSourceFiles: compressed payload too short");
  EXPECT_EQ(failureOf(packed.substr(0, packed.size() - 3)), "ZrvSourceFiles: zlib uncompress failed");
  EXPECT_EQ(failureOf(longer), "ZrvSourceFiles: zlib uncompress failed");
  EXPECT_EQ(failureOf(huge), "ZrvSourceFiles: zlib uncompress failed");
  EXPECT_EQ(failureOf(corrupt), "ZrvSourceFiles: zlib uncompress failed");
  EXPECT_EQ(failureOf(std::string("\x10\0\0\0", 4)), "ZrvSourceFiles: zlib uncompress failed");
}

TEST_F(ZrvSourceFilesAutoSaveTest, aRecordedStepWritesTheHistorysDocument) {
  EXPECT_FALSE(store->autoBackupExists()) << "seeding by resetHistory writes nothing";
  const std::int64_t before = ZrvSourceFiles::nowUnixSeconds();
  edit("2");
  ASSERT_TRUE(store->autoBackupExists());
  auto snapshot = store->loadAutoBackup();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->xml, store->getHistory().currentXml());
  EXPECT_NE(snapshot->xml.find("x=\"2\""), std::string::npos);
  EXPECT_EQ(snapshot->projectName, "Demo");
  EXPECT_GE(snapshot->timestamp, before);

  std::string meta;
  ASSERT_TRUE(DataPersist::LoadPersistText("zrvAutoSave/meta", meta));
  EXPECT_EQ(meta, "{\"projectName\":\"Demo\",\"timestamp\":" + std::to_string(snapshot->timestamp) + "}");

  ASSERT_TRUE(store->undo());
  EXPECT_EQ(store->loadAutoBackup()->xml.find("x=\"2\""), std::string::npos) << "undo writes it again";
}

TEST_F(ZrvSourceFilesAutoSaveTest, nothingIsWrittenWhileAutosaveIsOff) {
  store->setAutoSaveEnabled(false);
  edit("2");
  EXPECT_FALSE(store->autoBackupExists());
}

TEST_F(ZrvSourceFilesAutoSaveTest, aFullLoadOnAnUnseededHistoryWritesTheAutosave) {
  store->clearHistoryState();
  store->commitFullLoad();
  EXPECT_TRUE(store->autoBackupExists());
}

TEST_F(ZrvSourceFilesAutoSaveTest, metadataProblems) {
  edit("2");
  ASSERT_TRUE(DataPersist::SavePersistText("zrvAutoSave/meta", "{"));
  auto snapshot = store->loadAutoBackup();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->projectName, "");
  EXPECT_EQ(snapshot->timestamp, 0);
  EXPECT_FALSE(snapshot->xml.empty());

  // A damaged record never costs the user the document it describes.
  for (const char* record : {R"({"projectName":"P","timestamp":"soon"})", R"({"projectName":7,"timestamp":12})",
                             R"({"projectName":"P","timestamp":1e300})"}) {
    ASSERT_TRUE(DataPersist::SavePersistText("zrvAutoSave/meta", record));
    ogre.log().clear();
    snapshot = store->loadAutoBackup();
    ASSERT_TRUE(snapshot) << record;
    EXPECT_FALSE(snapshot->xml.empty()) << record;
    EXPECT_TRUE(ogre.log().contains("ZrvSourceFiles::loadSnapshotFromKeys error: ")) << record;
  }
  EXPECT_EQ(snapshot->projectName, "P");
  EXPECT_EQ(snapshot->timestamp, 0);

  ASSERT_TRUE(DataPersist::DeletePersistData("zrvAutoSave/meta"));
  ASSERT_TRUE(store->loadAutoBackup());
}

TEST_F(ZrvSourceFilesAutoSaveTest, aDamagedAutosaveLoadsAsNothing) {
  edit("2");
  ASSERT_TRUE(DataPersist::SavePersistData("zrvAutoSave/xml", {'a', 'b', 'c'}));
  EXPECT_FALSE(store->loadAutoBackup());
  EXPECT_TRUE(ogre.log().contains("ZrvSourceFiles::loadSnapshotFromKeys error: ZrvSourceFiles: compressed payload too short"));
}

TEST_F(ZrvSourceFilesAutoSaveTest, aProjectNameThatIsNotUtf8IsLoggedNotThrown) {
  store->setAutoSaveOwner({"bad\xff", {}, {}, {}});
  edit("2");
  EXPECT_TRUE(ogre.log().contains("ZrvSourceFiles::saveAutoBackup error: "));
}

TEST_F(ZrvSourceFilesAutoSaveTest, dismissingMovesTheAutosaveAside) {
  edit("2");
  auto original = store->loadAutoBackup();
  ASSERT_TRUE(original);
  store->dismissAutoBackup();
  EXPECT_FALSE(store->autoBackupExists());
  EXPECT_TRUE(store->hasDismissedAutoBackup());
  EXPECT_FALSE(DataPersist::DataExists("zrvAutoSave/meta"));
  auto dismissed = store->loadDismissedAutoBackup();
  ASSERT_TRUE(dismissed);
  EXPECT_EQ(dismissed->xml, original->xml);
  EXPECT_EQ(dismissed->projectName, original->projectName);

  store->dismissAutoBackup();  // nothing to move: the dismissed pair stays
  EXPECT_TRUE(store->loadDismissedAutoBackup());

  store->clearAutoBackup();
  EXPECT_FALSE(store->loadAutoBackup());
  EXPECT_FALSE(store->loadDismissedAutoBackup());
  EXPECT_FALSE(store->hasDismissedAutoBackup());
}

TEST_F(ZrvSourceFilesAutoSaveTest, theRecordNamesTheProjectItWasMadeFor) {
  store->setAutoSaveOwner({"Trial", "42", "TrialGame", "plugin"});
  edit("2");
  const auto snapshot = store->loadAutoBackup();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->projectName, "Trial");
  EXPECT_EQ(snapshot->resourceId, "42");
  EXPECT_EQ(snapshot->localFolder, "TrialGame");
  EXPECT_EQ(snapshot->resourceType, "plugin");
  store->dismissAutoBackup();
  const auto dismissed = store->loadDismissedAutoBackup();
  ASSERT_TRUE(dismissed);
  EXPECT_EQ(dismissed->localFolder, "TrialGame");

  // A record of an older editor names the project only; a field of the
  // wrong kind is logged and left out.
  ASSERT_TRUE(DataPersist::SavePersistText("zrvAutoSave/meta", R"({"projectName":"Old","localFolder":7})"));
  edit("3");
  ASSERT_TRUE(DataPersist::SavePersistText("zrvAutoSave/meta", R"({"projectName":"Old","localFolder":7})"));
  const auto old = store->loadAutoBackup();
  ASSERT_TRUE(old);
  EXPECT_EQ(old->projectName, "Old");
  EXPECT_EQ(old->localFolder, "");
  EXPECT_TRUE(ogre.log().contains("\"localFolder\" is not a string"));
}

// The hook runs before the next committed change is written, once, even
// with autosave off, so an offered crash copy can be set aside first.
TEST_F(ZrvSourceFilesAutoSaveTest, theHookBeforeTheNextAutosaveRunsOnceBeforeTheWrite) {
  edit("2");
  const std::string offered = store->loadAutoBackup()->xml;
  int runs = 0;
  store->setBeforeNextAutoSave([&] {
    ++runs;
    EXPECT_EQ(store->loadAutoBackup()->xml, offered) << "nothing is written before the hook";
    store->dismissAutoBackup();
  });
  edit("3");
  edit("4");
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(store->loadDismissedAutoBackup()->xml, offered);
  EXPECT_NE(store->loadAutoBackup()->xml.find("x=\"4\""), std::string::npos);

  store->setAutoSaveEnabled(false);
  store->setBeforeNextAutoSave([&] { ++runs; });
  edit("5");
  EXPECT_EQ(runs, 2);
}

// A save covers the autosave only while none was written after it began,
// and never removes the copy set aside.
TEST_F(ZrvSourceFilesAutoSaveTest, aSaveRemovesOnlyTheAutosaveItCovers) {
  edit("2");
  store->dismissAutoBackup();
  edit("3");
  const std::uint64_t saveBegan = store->autoSaveWrites();
  edit("4");
  store->clearAutoBackupCoveredBy(saveBegan);
  EXPECT_TRUE(store->autoBackupExists()) << "edits made during the upload keep their autosave";
  store->clearAutoBackupCoveredBy(store->autoSaveWrites());
  EXPECT_FALSE(store->autoBackupExists());
  EXPECT_TRUE(store->hasDismissedAutoBackup());
}

// Written on demand with autosave off (a relaunch keeps unsaved work), the
// unsettled edit included.
TEST_F(ZrvSourceFilesAutoSaveTest, writingNowKeepsUnsettledEditsWithAutosaveOff) {
  store->setAutoSaveEnabled(false);
  pugi::xml_node cube = store->getMainSourceFile()->first_child().child("Level").child("Cube");
  store->setAttribute(cube, "x", "9");
  ASSERT_TRUE(store->isPendingEdit());
  EXPECT_FALSE(store->autoBackupExists());
  ASSERT_TRUE(store->writeAutoBackupNow().written);
  EXPECT_NE(store->loadAutoBackup()->xml.find("x=\"9\""), std::string::npos);
}

// Each autosave says where the work was kept, or what could not be
// written and why: the exit question tells the user from it.
TEST_F(ZrvSourceFilesAutoSaveTest, eachWriteSaysWhereTheWorkWasKeptOrWhyNot) {
  const SaveOutcome kept = store->writeAutoBackupNow();
  EXPECT_TRUE(kept.written);
  EXPECT_EQ(kept.path, (home / "Temp" / "Zorvane3D" / "DataPersist" / "zrvAutoSave" / "xml").string());
  EXPECT_EQ(kept.reason, "");

  store->setAutoSaveEnabled(false);
  const SaveOutcome off = store->saveAutoBackup();
  EXPECT_FALSE(off.written);
  EXPECT_EQ(off.reason, "auto-save is off");
  store->setAutoSaveEnabled(true);

  // A data folder with a file in its place: nothing below it can be made.
  std::filesystem::remove_all(home / "Temp");
  std::ofstream(home / "Temp") << "a file where the data folder should be";
  const SaveOutcome lost = store->writeAutoBackupNow();
  EXPECT_FALSE(lost.written);
  EXPECT_EQ(lost.path, (home / "Temp" / "Zorvane3D").string());
  EXPECT_EQ(lost.reason, "Not a directory");
  EXPECT_EQ(lost.failure(), "cannot write " + (home / "Temp" / "Zorvane3D").string() + ": Not a directory");
  EXPECT_TRUE(ogre.log().contains("ZrvSourceFiles::saveAutoBackup error: cannot keep zrvAutoSave/xml: cannot write " +
                                  (home / "Temp" / "Zorvane3D").string() + ": Not a directory"));
  // So does the write of a recorded step.
  edit("5");
  EXPECT_FALSE(store->saveAutoBackup().written);
}

// The record beside the document cannot be written: the document is kept
// (it is the work), and an older record no longer names it as another
// project.
TEST_F(ZrvSourceFilesAutoSaveTest, aRecordThatCannotBeWrittenLeavesTheDocumentKeptAndUntitled) {
  store->setAutoSaveOwner({"Older", {}, "OlderFolder", {}});
  edit("2");
  const std::filesystem::path record = home / "Temp" / "Zorvane3D" / "DataPersist" / "zrvAutoSave" / "meta";
  std::filesystem::remove(record);
  std::filesystem::create_directories(record);  // an empty folder in its place takes no file
  store->setAutoSaveOwner({"Newer", {}, {}, {}});
  const SaveOutcome kept = store->writeAutoBackupNow();
  EXPECT_TRUE(kept.written);
  EXPECT_TRUE(ogre.log().contains("ZrvSourceFiles::saveAutoBackup error: cannot keep zrvAutoSave/meta: cannot write " +
                                  record.string()));
  const auto snapshot = store->loadAutoBackup();
  ASSERT_TRUE(snapshot);
  EXPECT_NE(snapshot->xml.find("x=\"2\""), std::string::npos);
  EXPECT_EQ(snapshot->localFolder, "");
}

// A write that fails for want of room leaves the older document whole, and
// its record too: that record, not one of the failed write, tells the
// older one's time and project.
TEST_F(ZrvSourceFilesAutoSaveTest, aFailedWriteLeavesTheOlderAutosaveAndItsRecord) {
  store->setAutoSaveOwner({"Older", {}, "OlderFolder", {}});
  edit("2");
  const std::optional<ZrvSourceFiles::AutoSaveSnapshot> older = store->loadAutoBackup();
  ASSERT_TRUE(older);
  // Random digits: the new document does not compress below the limit,
  // while a record would fit under it.
  std::mt19937 random(3);
  std::string noise;
  for (int i = 0; i < 4000; ++i) noise += static_cast<char>('0' + random() % 10);
  pugi::xml_node cube = store->getMainSourceFile()->first_child().child("Level").child("Cube");
  store->setAttribute(cube, "noise", noise.c_str());
  store->setAutoSaveOwner({"Newer", {}, {}, {}});
  SaveOutcome failed;
  {
    const Testing::ScopedFileSizeLimit fullDisk(512);
    failed = store->writeAutoBackupNow();
  }
  EXPECT_FALSE(failed.written);
  EXPECT_EQ(failed.reason, "File too large");
  const std::optional<ZrvSourceFiles::AutoSaveSnapshot> kept = store->loadAutoBackup();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->xml, older->xml);
  EXPECT_EQ(kept->projectName, "Older");
  EXPECT_EQ(kept->localFolder, "OlderFolder");
  EXPECT_EQ(kept->timestamp, older->timestamp);
}

// The autosave in storage counts as written from a write number on only
// while the one there is that write's or a later one's, and whole; one of
// an earlier process counts from 0 only.
TEST_F(ZrvSourceFilesAutoSaveTest, theStoredAutosaveIsFoundByTheWriteThatMadeIt) {
  EXPECT_FALSE(store->loadAutoBackupWrittenSince(0)) << "none stands";
  edit("2");
  const std::uint64_t first = store->autoSaveWrites();
  ASSERT_TRUE(store->loadAutoBackupWrittenSince(first));
  EXPECT_FALSE(store->loadAutoBackupWrittenSince(first + 1)) << "written before that write";
  {
    const Testing::ScopedFileSizeLimit fullDisk(0);
    EXPECT_FALSE(store->writeAutoBackupNow().written);
  }
  EXPECT_FALSE(store->loadAutoBackupWrittenSince(first + 1)) << "the failed write left the older one";
  EXPECT_TRUE(store->loadAutoBackupWrittenSince(first));

  const auto nextProcess = std::make_shared<ZrvSourceFiles>();
  EXPECT_TRUE(nextProcess->loadAutoBackupWrittenSince(0)) << "an earlier process's";
  EXPECT_FALSE(nextProcess->loadAutoBackupWrittenSince(1));
  EXPECT_EQ(ZrvSourceFiles::autoBackupFile(),
            (home / "Temp" / "Zorvane3D" / "DataPersist" / "zrvAutoSave" / "xml").string());

  // Not whole: text that does not parse, or no time in its record.
  const std::string record = [] {
    std::string text;
    DataPersist::LoadPersistText("zrvAutoSave/meta", text);
    return text;
  }();
  ASSERT_TRUE(DataPersist::SavePersistData("zrvAutoSave/xml", toBytes(ZrvSourceFiles::compressXml("<Quillmoor3D>"))));
  EXPECT_FALSE(store->loadAutoBackupWrittenSince(first));
  edit("3");
  ASSERT_TRUE(DataPersist::SavePersistText("zrvAutoSave/meta", R"({"projectName":"Demo"})"));
  EXPECT_FALSE(store->loadAutoBackupWrittenSince(first));
  ASSERT_TRUE(DataPersist::SavePersistText("zrvAutoSave/meta", record));
  EXPECT_TRUE(store->loadAutoBackupWrittenSince(first));

  store->dismissAutoBackup();
  edit("4");
  const std::uint64_t afterDismiss = store->autoSaveWrites();
  store->dismissAutoBackup();
  EXPECT_FALSE(nextProcess->loadAutoBackupWrittenSince(0));
  EXPECT_FALSE(store->loadAutoBackupWrittenSince(0)) << "moved aside";
  edit("5");
  store->clearAutoBackupCoveredBy(store->autoSaveWrites());
  EXPECT_FALSE(store->loadAutoBackupWrittenSince(afterDismiss)) << "removed by a save";
}

// Setting the autosave aside renames it: on a full disk the work is still
// set aside, and a record set aside earlier never describes it.
TEST_F(ZrvSourceFilesAutoSaveTest, settingTheAutosaveAsideNeedsNoRoom) {
  edit("2");
  store->dismissAutoBackup();
  edit("3");
  ASSERT_TRUE(DataPersist::DeletePersistData("zrvAutoSave/meta"));
  const std::string work = store->loadAutoBackup()->xml;
  {
    const Testing::ScopedFileSizeLimit fullDisk(0);
    store->dismissAutoBackup();
  }
  EXPECT_FALSE(store->autoBackupExists());
  const std::optional<ZrvSourceFiles::AutoSaveSnapshot> aside = store->loadDismissedAutoBackup();
  ASSERT_TRUE(aside);
  EXPECT_EQ(aside->xml, work);
  EXPECT_EQ(aside->projectName, "") << "the record of the copy set aside before is gone";
  EXPECT_FALSE(DataPersist::DataExists("zrvAutoSave/meta.dismissed"));

  // A record without its document is dropped, and the pair set aside stays.
  ASSERT_TRUE(DataPersist::SavePersistText("zrvAutoSave/meta", R"({"projectName":"Orphan","timestamp":5})"));
  store->dismissAutoBackup();
  EXPECT_FALSE(DataPersist::DataExists("zrvAutoSave/meta"));
  EXPECT_EQ(store->loadDismissedAutoBackup()->xml, work);
}
