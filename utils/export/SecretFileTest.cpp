/*
 * Checks SecretFile on the real file system: modes, exact content, removal, refused names and the
 * choice of the parent folder. The fixture points the home, data, cache and runtime variables into
 * a temporary folder, so each test sees only its own files and can require the runtime folder to
 * be empty afterwards.
 */
#include "utils/export/SecretFile.h"

#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/stat.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

// Member order matters: `home` is built before the variables that take their values from it, and
// destroyed after they are.
class SecretFileTest : public ::testing::Test {
 protected:
  SecretFileTest() {
    runtime = home / "run";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
  }
  ~SecretFileTest() override { ::umask(previousMask); }

  TempDir home;
  fs::path runtime;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  ScopedEnv cacheEnv{"XDG_CACHE_HOME", (home / "cache").string()};
  ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", (home / "run").string()};
  // With this mask a file requested as 0666 would become 0644, so a mode of 0600 in the tests
  // comes from the tested code and not from a strict mask of the user.
  mode_t previousMask = ::umask(022);
};

// lstat reports on a link itself, so a link in place of the file would show its own mode.
mode_t modeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

std::string contentOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

TEST_F(SecretFileTest, theFileIsPrivateInAPrivateFolderAndHoldsTheContentExactly) {
  // The length is given because the text holds a zero byte, at which a plain C string would end:
  // 13 bytes before it, the zero, then "end" make 17.
  const std::string password("p\xC3\xA4ss \"word\"\n\0end", 17);
  SecretFile secret(".apk_store_pass", password);
  ASSERT_TRUE(secret.ok());
  EXPECT_EQ(secret.path().filename(), ".apk_store_pass");
  EXPECT_EQ(secret.path().parent_path().parent_path(), runtime);
  EXPECT_EQ(modeOf(secret.path()), 0600);
  EXPECT_EQ(modeOf(secret.path().parent_path()), 0700);
  EXPECT_EQ(contentOf(secret.path()), password);
}

TEST_F(SecretFileTest, destructionRemovesFileAndFolderAlsoOnAnException) {
  // Declared outside the block, as the path is needed after the object is gone.
  fs::path file;
  {
    SecretFile secret("pass", "one");
    file = secret.path();
    ASSERT_TRUE(fs::exists(file));
  }
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(file.parent_path()));

  try {
    SecretFile secret("pass", "two");
    file = secret.path();
    ASSERT_TRUE(fs::exists(file));
    // Unwinding destroys `secret` before the handler is entered, so the checks below see the state
    // after its destructor.
    throw std::runtime_error("signing failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(file.parent_path()));
  EXPECT_TRUE(fs::is_empty(runtime));
}

TEST_F(SecretFileTest, twoObjectsOfOneNameGetTwoFolders) {
  // Both files are alive at once under one name; in a shared folder the second exclusive creation
  // would fail.
  SecretFile first("pass", "one");
  SecretFile second("pass", "two");
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(first.path().parent_path(), second.path().parent_path());
  EXPECT_EQ(contentOf(first.path()), "one");
  EXPECT_EQ(contentOf(second.path()), "two");
}

TEST_F(SecretFileTest, aNameThatIsNotAPlainFileNameIsRefused) {
  for (const std::string name : {"", ".", "..", "../pass", "a/b"}) {
    SecretFile secret(name, "pw");
    EXPECT_FALSE(secret.ok()) << name;
  }
  // Refusal must not leave the private folder behind either.
  EXPECT_TRUE(fs::is_empty(runtime));
}

TEST_F(SecretFileTest, withoutAPrivateRuntimeFolderTheCacheRootServes) {
  // Mode 0750 lets the group in, which must disqualify the runtime folder. The replacement is also
  // named "run", so the test checks both the name and that the path differs.
  fs::permissions(runtime, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  SecretFile secret("pass", "pw");
  ASSERT_TRUE(secret.ok());
  EXPECT_EQ(secret.path().parent_path().parent_path().filename(), "run");
  EXPECT_NE(secret.path().parent_path().parent_path(), runtime);
  EXPECT_EQ(modeOf(secret.path()), 0600);
}
