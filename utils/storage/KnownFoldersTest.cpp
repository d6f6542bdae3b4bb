/*
 * Checks the folder lookups against a temporary home folder, with the environment variables they
 * read set for each test. The fixture writes user-dirs.dirs below that home, and each test
 * compares the resolved path with one built from the same folder.
 */
#include "utils/storage/KnownFolders.h"

#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Zorvane3D;
namespace fs = std::filesystem;
using Testing::ScopedEnv;

namespace {

// Members are initialised in declaration order, so dir has to stay first: home takes its path.
// XDG_CONFIG_HOME and XDG_DOCUMENTS_DIR are given no value, so that the developer's own settings
// cannot decide a result.
struct Home {
  Testing::TempDir dir;
  ScopedEnv home{"HOME", dir.path().string()};
  ScopedEnv config{"XDG_CONFIG_HOME", std::nullopt};
  ScopedEnv documents{"XDG_DOCUMENTS_DIR", std::nullopt};

  void userDirs(const std::string& content) {
    fs::create_directories(dir / ".config");
    std::ofstream(dir / ".config/user-dirs.dirs") << content;
  }
};

}  // namespace

TEST(KnownFolders, documentsDefaultToDocumentsInHome) {
  Home home;
  EXPECT_EQ(KnownFolders::documents(), home.dir / "Documents");
}

TEST(KnownFolders, documentsFollowTheUserDirsFile) {
  // An empty second value stands for the home folder itself. The unquoted and the relative entries
  // are refused by the parser, so they end at the default, Documents.
  const std::pair<std::string, std::string> cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "Dokumente"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", "My \"Docs\""},
      {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", ""},
      {"XDG_DOCUMENTS_DIR=$HOME/unquoted\n", "Documents"},
      {"XDG_DOCUMENTS_DIR=\"relative/docs\"\n", "Documents"},
  };
  for (const auto& [file, expected] : cases) {
    Home home;
    home.userDirs(file);
    EXPECT_EQ(KnownFolders::documents(), expected.empty() ? home.dir.path() : home.dir / expected) << file;
  }
}

TEST(KnownFolders, absoluteDocumentsEntryIsTakenAsIs) {
  Home home;
  home.userDirs("XDG_DOCUMENTS_DIR=\"" + (home.dir / "elsewhere").string() + "\"\n");
  EXPECT_EQ(KnownFolders::documents(), home.dir / "elsewhere");
}

TEST(KnownFolders, configHomeFromTheEnvironmentHoldsTheUserDirsFile) {
  Home home;
  fs::create_directories(home.dir / "cfg");
  std::ofstream(home.dir / "cfg/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/FromCfg\"\n";
  // Declared after the fixture, this replaces its XDG_CONFIG_HOME, while $HOME inside the file
  // still expands to the fixture's home.
  ScopedEnv config("XDG_CONFIG_HOME", (home.dir / "cfg").string());
  EXPECT_EQ(KnownFolders::documents(), home.dir / "FromCfg");
}

TEST(KnownFolders, localAppDataIsXdgDataHome) {
  Home home;
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(KnownFolders::localAppData(), home.dir / ".local/share");
  ScopedEnv absolute("XDG_DATA_HOME", "/srv/data");
  EXPECT_EQ(KnownFolders::localAppData(), fs::path("/srv/data"));
}
