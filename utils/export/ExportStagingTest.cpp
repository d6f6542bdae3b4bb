// Staged trees and their archives; archives are read back with unzip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "testing/FileSizeLimit.h"
#include "testing/FileText.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnv.h"
#include "testing/FullDisk.h"
#include "testing/TempDir.h"
#include "testing/WithoutFileOverride.h"
#include "utils/export/ExportStaging.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

// Exit code 0 is unzip's answer for an archive whose entries all pass their checksums with no
// warning, so one damaged entry makes this false.
bool zipTests(const fs::path& archive) {
  return runProgram("/usr/bin/unzip", {"-tq", archive.string()}, archive.parent_path()).exitCode == 0;
}

// Member order matters: home comes first because the environment values and paths below are built
// from it, and it is destroyed last, after the ScopedEnv members.
class ExportStagingTest : public ::testing::Test {
 protected:
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  ScopedEnv configEnv{"XDG_CONFIG_HOME", std::nullopt};
  ScopedEnv documentsEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
  // Must equal what FileManager::getUserDocumentsPath("Zorvane3D") gives under this HOME, since
  // assembleTree refuses any staging folder that is not strictly below that path.
  fs::path product = home / "Documents" / "Zorvane3D";
  fs::path staging = product / "exports_web" / "Game";
  fs::path templateDir = home / "template";
  fs::path binDat = home / "work" / "bin.dat";
  // Not empty at the start, so a test that finds "" after a success has shown that the call clears
  // it.
  std::string error = "stale";

  // The values follow the field order of ExportStagingInput: template, bin.dat, app.json text,
  // assets, staging. All five are strings, so a reordered struct would still compile and swap them
  // silently.
  ExportStagingInput input() const {
    return {templateDir.string(), binDat.string(), "{\"name\":\"Game\"}", "", staging.string()};
  }
  // The staging folder is deliberately not made here; assembleTree has to make it, with its
  // parents.
  void SetUp() override {
    writeFileText(templateDir / "ZrvExportedPlayer.html", "page");
    writeFileText(templateDir / "lib" / "engine.js", "js");
    writeFileText(binDat, "game bytes");
  }
};

// The archive lies beside the tree and not inside it, so the walk cannot come across the temporary
// archive it is writing. Neither folder exists until a test or zipTree makes it.
class ZipTreeTest : public ::testing::Test {
 protected:
  TempDir folder;
  fs::path root = folder / "tree";
  fs::path archive = folder / "out" / "game.zip";
  std::string error = "stale";
};

}  // namespace

// Each layer holds an app.json with its own text, so the text left in staging tells which copy
// came last: template, then the input's json, then assets.
TEST_F(ExportStagingTest, theGamesDataAndAppJsonReplaceTheTemplatesAndTopLevelAssetsReplaceBoth) {
  writeFileText(templateDir / "bin.dat", "template data");
  writeFileText(templateDir / "app.json", "template json");
  ExportStagingInput in = input();
  ASSERT_TRUE(ExportStaging::assembleTree(in, error)) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(readFileText(staging / "bin.dat"), "game bytes");
  EXPECT_EQ(readFileText(staging / "app.json"), "{\"name\":\"Game\"}");
  EXPECT_EQ(readFileText(staging / "lib" / "engine.js"), "js");

  writeFileText(home / "assets" / "app.json", "asset json");
  writeFileText(home / "assets" / "lib" / "extra.js", "extra");
  // The second run empties the folder first, so the engine.js found below was copied from the
  // template again and then survived the merge of the assets' own "lib".
  in.assetsDir = (home / "assets").string();
  ASSERT_TRUE(ExportStaging::assembleTree(in, error)) << error;
  EXPECT_EQ(readFileText(staging / "app.json"), "asset json");
  EXPECT_EQ(readFileText(staging / "lib" / "engine.js"), "js");  // folders merge
  EXPECT_EQ(readFileText(staging / "lib" / "extra.js"), "extra");
}

// The install's record at the template's top is the cache's bookkeeping;
// a file of that name deeper down is the template's own.
TEST_F(ExportStagingTest, theTemplatesVersionRecordStaysOutAndItsOwnFilesOfThatNameStay) {
  // The record is left out only while the walk is in the template's top folder. For
  // lib/version.json the folder being listed is "lib", so the same name is copied.
  writeFileText(templateDir / "version.json", R"({"version":"2.2.1"})");
  writeFileText(templateDir / "lib" / "version.json", "the player's own");
  ASSERT_TRUE(ExportStaging::assembleTree(input(), error)) << error;
  EXPECT_FALSE(fs::exists(staging / "version.json"));
  EXPECT_EQ(readFileText(staging / "lib" / "version.json"), "the player's own");
  EXPECT_EQ(readFileText(staging / "ZrvExportedPlayer.html"), "page");

  const fs::path apk = home / "apk";
  fs::create_directories(apk);
  // Called directly, stageTemplate neither checks where the target lies nor empties it; both
  // belong to assembleTree. That is why a folder outside the product folder works here.
  EXPECT_EQ(ExportStaging::stageTemplate(templateDir.string(), apk.string()), std::error_code());
  EXPECT_FALSE(fs::exists(apk / "version.json"));
  EXPECT_EQ(readFileText(apk / "lib" / "version.json"), "the player's own");
}

TEST_F(ExportStagingTest, anEmptyOrMissingAssetsFolderAndAnEmptyAppJsonStillStage) {
  fs::create_directories(home / "empty");
  // The three values take different paths: "" and the missing folder skip the merge, while the
  // empty folder goes through mergeInto and adds nothing.
  for (const std::string& assets : {std::string(), (home / "empty").string(), (home / "missing").string()}) {
    SCOPED_TRACE(assets);
    ExportStagingInput in = input();
    in.assetsDir = assets;
    // With a size of 0 the writer must still leave a file, as the exported tree is expected to
    // hold app.json either way.
    in.appJson.clear();
    ASSERT_TRUE(ExportStaging::assembleTree(in, error)) << error;
    EXPECT_TRUE(fs::exists(staging / "app.json"));
    EXPECT_EQ(fs::file_size(staging / "app.json"), 0u);
    std::size_t files = 0;
    // Folders are listed too, but add 0, so "lib" does not count. An exact total also shows that
    // writing app.json left no temporary file behind.
    for (const auto& entry : fs::recursive_directory_iterator(staging)) files += entry.is_regular_file();
    EXPECT_EQ(files, 4u);  // page, engine.js, bin.dat, app.json
  }
}

// assemble goes on only if create_directories reports a newly made folder, so leftovers that could
// not be removed would fail the export instead of mixing with the new tree.
TEST_F(ExportStagingTest, aLeftoverStagingFolderLosesWhatTheNewTreeDoesNotHold) {
  writeFileText(staging / "old" / "stale.txt", "old");
  writeFileText(staging / "stale.bin", "old");
  ASSERT_TRUE(ExportStaging::assembleTree(input(), error)) << error;
  EXPECT_FALSE(fs::exists(staging / "old"));
  EXPECT_FALSE(fs::exists(staging / "stale.bin"));
  EXPECT_TRUE(fs::exists(staging / "ZrvExportedPlayer.html"));
}

TEST_F(ExportStagingTest, missingGameDataFailsWithTheSystemsMessageAfterTheTemplateIsStaged) {
  fs::remove(binDat);
  EXPECT_FALSE(ExportStaging::assembleTree(input(), error));
  EXPECT_EQ(error, "Failed to copy bin.dat: cannot copy " + binDat.string() + " to " + (staging / "bin.dat").string() +
                       ": " + std::make_error_code(std::errc::no_such_file_or_directory).message() + ".");
  // A failed step does not undo the earlier ones: the template stays in staging until the next run
  // empties it. bin.dat is absent because copyFileOver opens its source before it creates the
  // target.
  EXPECT_TRUE(fs::exists(staging / "ZrvExportedPlayer.html"));
  EXPECT_TRUE(fs::exists(staging / "lib" / "engine.js"));
  EXPECT_FALSE(fs::exists(staging / "bin.dat"));
}

TEST_F(ExportStagingTest, aStagingFolderOutsideTheProductFolderOrWithAParentStepIsRefusedUntouched) {
  const fs::path outside = home / "precious";
  writeFileText(outside / "keep.txt", "keep");
  writeFileText(product / "Projects" / "p1" / "game.xml", "mine");
  // The folder and the link really exist, so each path below resolves to something that remove_all
  // could destroy if the check came after it.
  fs::create_directories(product / "exports_web");
  fs::create_symlink(outside, product / "exports_web" / "linked");
  // "Strictly below" rules out the product folder itself and its ancestors, and a parent step is
  // refused wherever it leads. The linked path is below the product folder by its text alone; its
  // target is "precious".
  for (const fs::path& folder : {outside, product, product / "exports_web" / ".." / "..", product / "exports_web" / "..",
                                 fs::path("/"), product / "exports_web" / "linked", fs::path(home / "Documents")}) {
    SCOPED_TRACE(folder.string());
    ExportStagingInput in = input();
    in.stagingDir = folder.string();
    EXPECT_FALSE(ExportStaging::assembleTree(in, error));
    // The sentence carries no reason, which marks the refusal by location; a folder that could not
    // be made or emptied adds ": cannot ...".
    EXPECT_EQ(error, "Failed to create the export work directory.");
  }
  EXPECT_EQ(readFileText(outside / "keep.txt"), "keep");
  EXPECT_EQ(readFileText(product / "Projects" / "p1" / "game.xml"), "mine");
}

// A staging folder the user may not make says why, with its path.
TEST_F(ExportStagingTest, aStagingFolderThatCannotBeMadeSaysWhy) {
  fs::create_directories(staging.parent_path());
  // Read and execute let the staging path be looked up, but no entry can be created in the parent.
  fs::permissions(staging.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  {
    // Permission bits do not stop a superuser, hence the guard. Its block ends before the
    // permissions are set back.
    const WithoutFileOverride asAUser;
    EXPECT_FALSE(ExportStaging::assembleTree(input(), error));
  }
  fs::permissions(staging.parent_path(), fs::perms::owner_all);
  EXPECT_EQ(error, "Failed to create the export work directory: cannot make " + staging.string() +
                       ": Permission denied.");
}

// A staging folder on a full disk names the file it could not copy.
TEST_F(ExportStagingTest, aTemplateThatDoesNotFitSaysWhichFileAndWhy) {
  writeFileText(templateDir / "big.bin", std::string(128 * 1024, 'b'));
  // The disk is placed at the parent of staging, not at staging itself, so assembleTree can still
  // remove and remake its folder there.
  const FullDisk disk(staging.parent_path(), 64 * 1024);
  const std::string expected = "Failed to copy the export template: cannot copy " + (templateDir / "big.bin").string() +
                               " to " + (staging / "big.bin").string() + ": ";
  if (disk.mounted()) {
    EXPECT_FALSE(ExportStaging::assembleTree(input(), error));
    EXPECT_EQ(error, expected + "No space left on device.");
  } else {
    const fs::path said = home / "said.txt";
    // The copy works in blocks of 64 KiB. With a limit of 64 KiB the first block of big.bin just
    // fits and the second fails, so the error comes from a write midway and not from opening the
    // file.
    const std::optional<bool> staged = runUnderFileSizeLimit(64 * 1024, [&] {
      std::string childError;
      const bool ok = ExportStaging::assembleTree(input(), childError);
      // The sentence travels through a small file because only the bool comes back from the run.
      writeFileText(said, childError);
      return ok;
    });
    // Comparing with an optional holding false also fails on an empty optional, so a run that gave
    // no answer is not taken for the expected failure.
    ASSERT_EQ(staged, std::optional<bool>(false)) << disk.refusal();
    EXPECT_EQ(readFileText(said), expected + "File too large.");
  }
}

// A home that is a file leaves no Documents folder: nothing is staged, and
// never in the working folder.
TEST_F(ExportStagingTest, withoutADocumentsFolderNothingIsStaged) {
  const fs::path notAFolder = home / "home-file";
  writeFileText(notAFolder, "x");
  // Declared later than the fixture's homeEnv, so it is destroyed first and the two values of HOME
  // are undone in reverse order.
  ScopedEnv fileHome("HOME", notAFolder.string());
  EXPECT_EQ(ExportStaging::stagingFolderFor("exports_web", "Game"), "");
  ExportStagingInput in = input();
  in.stagingDir = "";
  EXPECT_FALSE(ExportStaging::assembleTree(in, error));
  EXPECT_EQ(error, ExportStaging::kNoDocumentsFolder);
  // The working folder may already hold a folder of this name, so the test compares before and
  // after instead of demanding that it is absent.
  const bool there = fs::exists("exports_web");
  in.stagingDir = "exports_web/Game";
  EXPECT_FALSE(ExportStaging::assembleTree(in, error));
  EXPECT_EQ(error, "Failed to create the export work directory.");
  EXPECT_EQ(fs::exists("exports_web"), there) << "nothing made in the working folder";
}

TEST_F(ExportStagingTest, linksInTheTemplateAndAssetsAreNotCopied) {
  const fs::path secret = home / "secret";
  writeFileText(secret / "key.txt", "secret");
  fs::create_symlink(secret / "key.txt", templateDir / "key.txt");
  fs::create_symlink(secret, templateDir / "secrets");
  writeFileText(home / "assets" / "a.png", "png");
  fs::create_symlink(secret, home / "assets" / "more");
  ExportStagingInput in = input();
  in.assetsDir = (home / "assets").string();
  ASSERT_TRUE(ExportStaging::assembleTree(in, error)) << error;
  // symlink_status looks at the entry itself. A plain exists follows links and would miss a copied
  // link whose target is gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(staging / "key.txt")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(staging / "secrets")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(staging / "more")));
  EXPECT_TRUE(fs::exists(staging / "a.png"));
}


TEST_F(ZipTreeTest, filesAreNamedRelativeToTheRootAndEmptyFoldersLeaveNoTrace) {
  writeFileText(root / "a.txt", "a");
  writeFileText(root / "x" / "y" / "b.txt", "b");
  fs::create_directories(root / "empty");
  ASSERT_TRUE(ExportStaging::zipTree(root.string(), archive.string(), error)) << error;  // output folder made
  EXPECT_EQ(error, "");
  // Directory listing order is unspecified, and entries are added in that order, so names are
  // sorted before comparing.
  std::vector<std::string> names = unzipListing(archive);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "x/y/b.txt"}));
  EXPECT_TRUE(zipTests(archive));
  const ProgramRun data = runProgram("/usr/bin/unzip", {"-p", archive.string(), "x/y/b.txt"}, folder.path());
  EXPECT_EQ(data.out, "b");
  EXPECT_FALSE(fs::exists(archive.string() + ".tmp"));
}

TEST_F(ZipTreeTest, anEmptyFolderGivesAnEmptyArchive) {
  fs::create_directories(root);
  // With nothing added, zip discards the writer and writes the 22-byte end record itself, then
  // renames it into place as usual.
  ASSERT_TRUE(ExportStaging::zipTree(root.string(), archive.string(), error)) << error;
  // unzip calls a valid archive without entries "Empty zipfile."; Python's
  // reader opens it and finds no names.
  EXPECT_EQ(runProgram("/usr/bin/unzip", {"-Z1", archive.string()}, folder.path()).out, "Empty zipfile.\n");
  const ProgramRun names = runProgram(
      "/usr/bin/python3", {"-c", "import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).namelist())", archive.string()},
      folder.path());
  EXPECT_EQ(names.out, "[]\n") << names.err;
}

TEST_F(ZipTreeTest, aFailedWalkKeepsTheOlderArchiveAndLeavesNoTemporaryFile) {
  writeFileText(root / "a.txt", "a");
  ASSERT_TRUE(ExportStaging::zipTree(root.string(), archive.string(), error)) << error;
  const std::string before = readFileText(archive);
  // Without the root, the walk fails at its first open, after the writer for the temporary archive
  // already exists.
  fs::remove_all(root);
  EXPECT_FALSE(ExportStaging::zipTree(root.string(), archive.string(), error));
  // No full stop at the end: this sentence is built by readDirectoryFailure and does not pass
  // through withReason.
  EXPECT_EQ(error, "Failed to read directory '" + root.string() + "': " +
                       std::make_error_code(std::errc::no_such_file_or_directory).message());
  EXPECT_EQ(readFileText(archive), before);
  EXPECT_FALSE(fs::exists(archive.string() + ".tmp"));
}

TEST_F(ZipTreeTest, anUnreadableFileFailsTheWalkWithItsEntryName) {
  writeFileText(root / "x" / "locked.txt", "a");
  // The folder "x" stays readable, so the file is listed and only adding it fails. The error gives
  // the entry's name relative to the root, then the full path in the reason.
  fs::permissions(root / "x" / "locked.txt", fs::perms::none);
  const WithoutFileOverride asAUser;
  EXPECT_FALSE(ExportStaging::zipTree(root.string(), archive.string(), error));
  EXPECT_EQ(error, "Failed to add 'x/locked.txt' to the zip archive: cannot read " +
                       (root / "x" / "locked.txt").string() + ": Permission denied.");
  EXPECT_FALSE(fs::exists(archive));
  EXPECT_FALSE(fs::exists(archive.string() + ".tmp"));
}

namespace {

// The names in the archive's folder.
std::vector<std::string> archiveFolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// A folder the user may not write and a full disk: the sentence says why
// with the path, the earlier archive stays as it was, and no temporary
// file is left.
TEST_F(ZipTreeTest, anArchiveThatCannotBeWrittenSaysWhyAndKeepsTheEarlierOne) {
  // Incompressible, so the archive cannot fit on the small disk.
  std::string noise(256 * 1024, '\0');
  std::uint32_t seed = 7;
  // The arithmetic wraps at 32 bits and the top byte is taken, because the low bits of such a
  // generator repeat after short periods. The fixed seed gives the same bytes on each run; the
  // first is 204.
  for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  writeFileText(root / "big.bin", noise);
  const std::string temporary = archive.string() + ".tmp";

  writeFileText(archive, "earlier archive");
  fs::permissions(archive.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  {
    const WithoutFileOverride asAUser;
    EXPECT_FALSE(ExportStaging::zipTree(root.string(), archive.string(), error));
  }
  // Set back before the fixture goes, as game.zip cannot be deleted from a folder without write
  // permission.
  fs::permissions(archive.parent_path(), fs::perms::owner_all);
  EXPECT_EQ(error, "Failed to create the output zip archive: cannot write " + temporary + ": Permission denied.");
  EXPECT_EQ(readFileText(archive), "earlier archive");
  // Listing the whole folder catches leftovers of any name, including the ZIP library's own
  // temporary file, which a check for ".tmp" would miss.
  EXPECT_EQ(archiveFolderNames(archive.parent_path()), std::vector<std::string>{"game.zip"});

  const fs::path full = folder / "full";
  const fs::path onFullDisk = full / "game.zip";
  const FullDisk disk(full, 64 * 1024);
  // Written after the disk is set up: a file put there earlier would be hidden by the mount.
  writeFileText(onFullDisk, "earlier archive");
  if (disk.mounted()) {
    EXPECT_FALSE(ExportStaging::zipTree(root.string(), onFullDisk.string(), error));
    EXPECT_EQ(error, "Failed to create the output zip archive: cannot write " + onFullDisk.string() +
                         ".tmp: No space left on device.");
  } else {
    // Without a mount, a limit on the size of this process's files.
    const fs::path said = folder / "said.txt";
    const std::optional<bool> zipped = runUnderFileSizeLimit(64 * 1024, [&] {
      std::string childError;
      const bool ok = ExportStaging::zipTree(root.string(), onFullDisk.string(), childError);
      writeFileText(said, childError);
      return ok;
    });
    ASSERT_EQ(zipped, std::optional<bool>(false)) << disk.refusal();
    EXPECT_EQ(readFileText(said), "Failed to create the output zip archive: cannot write " + onFullDisk.string() +
                                      ".tmp: File too large.");
  }
  EXPECT_EQ(readFileText(onFullDisk), "earlier archive");
  EXPECT_EQ(archiveFolderNames(full), std::vector<std::string>{"game.zip"});
}

TEST_F(ZipTreeTest, aStaleTemporaryFileIsReplaced) {
  writeFileText(root / "a.txt", "a");
  // Junk at the temporary path must be dropped, not opened as an archive to add to; the later test
  // of the result would fail otherwise.
  writeFileText(archive.string() + ".tmp", "not a zip from an interrupted run");
  ASSERT_TRUE(ExportStaging::zipTree(root.string(), archive.string(), error)) << error;
  EXPECT_TRUE(zipTests(archive));
  EXPECT_FALSE(fs::exists(archive.string() + ".tmp"));
}

TEST_F(ZipTreeTest, linksAreNotFollowedSoALoopEndsAndAnOutsideFileStaysOut) {
  writeFileText(root / "a.txt", "a");
  writeFileText(root / "x" / "b.txt", "b");
  writeFileText(folder / "secret.txt", "outside secret");
  // If followed, this link would lead the walk back to the root until the depth limit failed it,
  // so a success shows that it was passed over.
  fs::create_symlink(root, root / "x" / "loop");
  fs::create_symlink(folder / "secret.txt", root / "secret.txt");
  ASSERT_TRUE(ExportStaging::zipTree(root.string(), archive.string(), error)) << error;
  std::vector<std::string> names = unzipListing(archive);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "x/b.txt"}));
  EXPECT_EQ(readFileText(archive).find("outside secret"), std::string::npos);
}

TEST_F(ZipTreeTest, aTreeNestedTooDeeplyIsRefused) {
  fs::path deep = root;
  // The root takes the first of the 128 levels, so 127 nested folders open and the 128th is
  // refused; f.txt at depth 200 is never reached.
  for (int i = 0; i < 200; ++i) deep /= "d";
  writeFileText(deep / "f.txt", "f");
  EXPECT_FALSE(ExportStaging::zipTree(root.string(), archive.string(), error));
  // Only the end of the sentence is checked, since the path before it is that of the folder where
  // the walk stopped.
  EXPECT_NE(error.find("': folders nested too deeply"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(archive.string() + ".tmp"));
}
