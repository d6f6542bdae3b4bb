/*
 * Checks the folder lookups, cache names and clean-up boundary of FileManager against a real file
 * system. Most folder tests point HOME at a temporary folder and set or unset the XDG variables,
 * so that the machine's own settings do not decide the result. The expected paths follow the Linux
 * layout, and the last test reads /proc, so the suite needs that platform.
 */
#include "utils/storage/FileManager.h"

#include "testing/LogRecorder.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "testing/UnmakeableFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace Zorvane3D;
namespace fs = std::filesystem;
using Testing::ScopedEnv;

TEST(FileManagerFolders, assetReferencesMapToCacheNames) {
  // Pairs of reference and expected cache name, where an empty name means refused. "a..b.png"
  // shows that dots inside a component are allowed, and "local:/x.png" that the rest is checked
  // again once the prefix is gone.
  const std::pair<const char*, const char*> cases[] = {
      {"local:Tree.PNG", "local_Tree.PNG"},
      {"Textures/Tree.PNG", "textures/tree.png"},
      {"LOCAL:Tree.png", "local:tree.png"},
      {"a..b.png", "a..b.png"},
      {"local:", ""},
      {"local:../x.png", ""},
      {"../x.png", ""},
      {"a/../b.png", ""},
      {"", ""},
      {"/x.png", ""},
      {"local:/x.png", ""},
      {"\\x.png", ""},
  };
  for (const auto& [reference, cacheName] : cases) {
    EXPECT_EQ(FileManager::resolveAssetCacheName(reference), cacheName) << reference;
  }
}

TEST(FileManagerFolders, cacheNameFormsKeepOrLowerTheCase) {
  EXPECT_EQ(FileManager::toLocalCacheFileName("Tree.PNG"), "local_Tree.PNG");
  EXPECT_EQ(FileManager::toCacheFileName("Tree.PNG"), "tree.png");
  // The raw name is passed without a "local:" prefix, so both functions have to refuse it by
  // themselves.
  for (const char* bad : {"", "..\\x.png", "/x.png"}) {
    EXPECT_EQ(FileManager::toLocalCacheFileName(bad), "") << bad;
    EXPECT_EQ(FileManager::toCacheFileName(bad), "") << bad;
  }
}

TEST(FileManagerFolders, cacheRootIsCreatedOnceAndNamedTheSameEachTime) {
  Testing::TempDir home;
  ScopedEnv homeEnv("HOME", home.path().string());
  // Unset, so that the lookup falls back to .local/share under HOME; a value from the machine
  // would move the cache root out of the temporary folder.
  ScopedEnv dataEnv("XDG_DATA_HOME", std::nullopt);

  const std::string first = FileManager::getCachePath("Zorvane3D");
  EXPECT_EQ(first, (home / ".local/share/Temp/Zorvane3D").string());
  EXPECT_TRUE(fs::is_directory(first));
  EXPECT_EQ(FileManager::getCachePath("Zorvane3D"), first);

  // With the whole root gone, asking for the assets folder has to make the root again and then the
  // folder in it, which shows that no earlier result is reused.
  fs::remove_all(first);
  EXPECT_EQ(FileManager::getAssetsCachePath("Zorvane3D"), first + "/assets");
  EXPECT_TRUE(fs::is_directory(first + "/assets"));
}

TEST(FileManagerFolders, nonAsciiHomeRoundTripsInUtf8) {
  Testing::TempDir base;
  // The letters outside ASCII are written as UTF-8 bytes. A hex escape runs on for as long as hex
  // digits follow, so a letter from a to f straight after one would change the byte.
  const std::string home = (base / "J\xC3\xBCrgen \xCE\xA9mega").string();
  fs::create_directories(home);
  ScopedEnv homeEnv("HOME", home);
  ScopedEnv dataEnv("XDG_DATA_HOME", std::nullopt);
  ScopedEnv configEnv("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv documentsEnv("XDG_DOCUMENTS_DIR", std::nullopt);

  const std::string cache = FileManager::getCachePath("Zorvane3D");
  EXPECT_EQ(cache, home + "/.local/share/Temp/Zorvane3D");
  EXPECT_TRUE(fs::is_directory(fs::path(cache)));
  const std::string documents = FileManager::getUserDocumentsPath("Zorvane3D");
  EXPECT_EQ(documents, home + "/Documents/Zorvane3D");
  EXPECT_TRUE(fs::is_directory(fs::path(documents)));
}

TEST(FileManagerFolders, dataHomeFromTheEnvironmentWhenAbsolute) {
  Testing::TempDir home;
  ScopedEnv homeEnv("HOME", home.path().string());
  {
    ScopedEnv dataEnv("XDG_DATA_HOME", (home / "data").string());
    EXPECT_EQ(FileManager::getCachePath("Zorvane3D"), (home / "data/Temp/Zorvane3D").string());
  }
  // A relative value is ignored and the folder under HOME is used, so the cache never depends on
  // the working folder.
  ScopedEnv dataEnv("XDG_DATA_HOME", "relative/data");
  EXPECT_EQ(FileManager::getCachePath("Zorvane3D"), (home / ".local/share/Temp/Zorvane3D").string());
}

// A folder that cannot be made is none: never the working folder, which
// in the programs is their own folder. The reason is logged once.
TEST(FileManagerFolders, aFolderThatCannotBeMadeIsNoneAndSaidOnce) {
  Testing::TestLogManager logs;
  Testing::UnmakeableFolders folders;
  // Three rounds of three cache calls try the cache root nine times, and the documents folder is
  // tried three times; the counts below still expect one line for each.
  for (int call = 0; call < 3; ++call) {
    EXPECT_EQ(FileManager::getCachePath("Zorvane3D"), "");
    EXPECT_EQ(FileManager::getAssetsCachePath("Zorvane3D"), "");
    EXPECT_EQ(FileManager::getCacheSubpath("Zorvane3D", "tools/demo"), "");
    EXPECT_EQ(FileManager::getUserDocumentsPath("Zorvane3D"), "");
  }
  const auto said = [&](const std::string& start) {
    const auto lines = logs.recorder().lines();
    // Counts lines by how they begin, because the folder and the reason that follow differ from
    // machine to machine.
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
  };
  EXPECT_EQ(said("Error getting cache path: "), 1);
  EXPECT_EQ(said("Error getting documents path: "), 1);
  EXPECT_TRUE(logs.recorder().contains("settings, sign-in, saved games, autosaves and downloads are not kept"));
  EXPECT_TRUE(folders.missingFiles().empty());
}

TEST(FileManagerFolders, aFileInTheAssetsFolderPlaceLeavesTheCacheWithoutAssets) {
  Testing::TempDir home;
  ScopedEnv homeEnv("HOME", home.path().string());
  ScopedEnv dataEnv("XDG_DATA_HOME", std::nullopt);
  const std::string root = FileManager::getCachePath("Zorvane3D");
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // next call looks for the folder.
  std::ofstream(fs::path(root) / "assets") << "not a folder";
  EXPECT_EQ(FileManager::getAssetsCachePath("Zorvane3D"), "");
  // The root stays usable: only what depends on the assets folder is lost.
  EXPECT_EQ(FileManager::getCachePath("Zorvane3D"), root);
}

TEST(FileManagerFolders, aCleanUpDeletesOnlyStrictlyInsideAnAbsoluteFolder) {
  Testing::TempDir base;
  fs::create_directories(base / "own/inner");
  fs::create_directories(base / "elsewhere");
  // This link sits inside "own" but leads out of it, so own/link/x resolves to elsewhere/x and has
  // to count as outside.
  fs::create_symlink(base / "elsewhere", base / "own/link");
  // own/new/deeper does not exist and still counts as inside, since only the existing part has to
  // resolve. "owner" shares the letters of "own" but is its sibling. The last four rows use an
  // empty or relative path on one side or both, which is refused before anything is resolved.
  const struct {
    fs::path folder;
    fs::path path;
    bool inside;
  } cases[] = {
      {base / "own", base / "own/inner", true},
      {base / "own", base / "own/new/deeper", true},
      {base / "own", base / "own", false},
      {base / "own/", base / "own", false},
      {base / "own", base / "own/..", false},
      {base / "own", base / "own/../other", false},
      {base / "own", base / "own/link/x", false},
      {base / "own", base / "owner", false},
      {"", "inner", false},
      {"", base / "own", false},
      {"own", "own/inner", false},
      {base / "own", "inner", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileManager::isStrictlyInside(c.folder, c.path), c.inside) << c.folder << " " << c.path;
  }
}

// The user's documents never land in the working folder: a documents
// folder that cannot be made gives way to Documents under the home folder.
TEST(FileManagerFolders, aDocumentsFolderThatCannotBeMadeFallsBackToTheHomesDocuments) {
  Testing::TempDir home;
  // A plain file named as the documents folder makes create_directories fail below it, whatever
  // rights the user running the test has.
  std::ofstream(home / "blocker") << "a file where a folder should be";
  ScopedEnv homeEnv("HOME", home.path().string());
  ScopedEnv configEnv("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv documentsEnv("XDG_DOCUMENTS_DIR", (home / "blocker").string());
  // The first attempt below "blocker" fails and the one under HOME succeeds, so its path comes
  // back and not the earlier failure.
  EXPECT_EQ(FileManager::getUserDocumentsPath("Zorvane3D"), (home / "Documents" / "Zorvane3D").string());
  EXPECT_TRUE(fs::is_directory(home / "Documents" / "Zorvane3D"));
}

TEST(FileManagerFolders, executableDirAndInstallationRootAreAboveTheProgram) {
  // The link names the running test program, which gives the expected folders without fixing a
  // build location.
  const fs::path program = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(FileManager::getExecutableDir(), program.parent_path().string());
  EXPECT_EQ(FileManager::getEditorInstallationRoot(), program.parent_path().parent_path().string());
}
