/*
 * Checks which folder is chosen for each state of XDG_RUNTIME_DIR, and what mode the fallback
 * folder ends up with. The fixture points the home and data variables into a temporary folder, so
 * the real folders of the user stay out of it.
 */
#include "utils/desktop/UserRuntimeFolder.h"

#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "testing/UnmakeableFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

// The order of the members matters: home must exist before the variables and the fallback path
// that are built from it.
class UserRuntimeFolderTest : public ::testing::Test {
 protected:
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  const fs::path fallback = home / "data" / "Temp" / "Zorvane3D" / "run";

  // lstat looks at a link itself, not at its target. The mask drops the file type and keeps the
  // permission bits.
  static unsigned modeOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
  }
};

}  // namespace

TEST_F(UserRuntimeFolderTest, privateRuntimeFolderOfTheUserIsUsed) {
  ScopedEnv runtime("XDG_RUNTIME_DIR", home.path().string());  // mkdtemp made it 0700
  EXPECT_EQ(UserRuntimeFolder::path(), home.path());
}

TEST_F(UserRuntimeFolderTest, unusableRuntimeFolderFallsBackToAPrivateFolderUnderTheCacheRoot) {
  fs::create_directories(home / "shared");
  ::chmod((home / "shared").c_str(), 0755);
  // In turn unset, relative, open to others (0755 & 077 leaves 055) and missing. The first round
  // creates the fallback; later rounds find it there already.
  for (const std::optional<std::string>& value :
       {std::optional<std::string>(), std::optional<std::string>("relative/run"),
        std::optional<std::string>((home / "shared").string()), std::optional<std::string>((home / "none").string())}) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", value);
    EXPECT_EQ(UserRuntimeFolder::path(), fallback) << value.value_or("(unset)");
    EXPECT_EQ(modeOf(fallback), 0700u);
  }
}

TEST_F(UserRuntimeFolderTest, fallbackIsNarrowedToTheUserAndNeverALink) {
  ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
  fs::create_directories(fallback);
  ::chmod(fallback.c_str(), 0777);
  EXPECT_EQ(UserRuntimeFolder::path(), fallback);
  EXPECT_EQ(modeOf(fallback), 0700u);

  // mkdir reports EEXIST for a link too, so the lstat after it has to tell the link from a real
  // folder.
  fs::remove(fallback);
  fs::create_directories(home / "elsewhere");
  fs::create_directory_symlink(home / "elsewhere", fallback);
  EXPECT_EQ(UserRuntimeFolder::path(), std::nullopt);
}

// No runtime folder and no cache root: none, and never "run" in the
// working folder, where the single-instance socket would be made and
// removed.
TEST(UserRuntimeFolderWithoutCacheRoot, isNone) {
  UnmakeableFolders folders;
  EXPECT_EQ(UserRuntimeFolder::path(), std::nullopt);
  EXPECT_FALSE(fs::exists(folders.workFolder() / "run" / "Zorvane3D"));
  EXPECT_EQ(folders.missingFiles(), std::vector<std::string>{});
}
