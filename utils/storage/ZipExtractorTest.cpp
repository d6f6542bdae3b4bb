/*
 * Runs the extractor on small archives crafted per test and checks the resulting files, their
 * modes and the text of the refusals. The fixture keeps the archive and the output folder inside
 * one temporary folder, and its `extract` helper overwrites the archive on each call but leaves
 * the output as it is. Tests that extract again after files were written therefore recreate the
 * output folder first. An empty output folder is the evidence that a refusal came in the planning
 * pass.
 */
#include "utils/storage/ZipExtractor.h"

#include "testing/CraftedZip.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

class ZipExtractorTest : public ::testing::Test {
 protected:
  TempDir temp;
  fs::path archive = temp / "archive.zip";
  fs::path out = temp / "out";

  // The extractor opens its target and does not create it, so the folder has to exist before each
  // test.
  void SetUp() override { fs::create_directory(out); }

  bool extract(const std::vector<CraftedZipEntry>& entries, std::string& error,
               const ZipExtractLimits& limits = ZipExtractLimits()) {
    // The temporary stream is closed at the end of this statement, so the archive is complete on
    // disk before the extractor opens it.
    std::ofstream(archive, std::ios::binary) << craftZip(entries);
    return ZipExtractor::extract(archive.string(), out.string(), limits, error);
  }
  std::string read(const fs::path& path) const {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }
  // Keeps the special bits in the mask so that a setuid or sticky bit left on a file would show. A
  // path that does not exist gives 0, which matches no expected mode.
  static unsigned modeOf(const fs::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_mode & 07777;
  }
  bool outIsEmpty() const { return fs::is_empty(out); }
};

}  // namespace

// "bin/" has an entry of its own, while "lib", "lib/deep" and "dot" exist only as parts of file
// names and are created on the way to the file.
TEST_F(ZipExtractorTest, entriesLandUnderTheFolderAsStored) {
  std::string error;
  ASSERT_TRUE(extract({{"top.txt", "top"},
                       {"bin/", "", false, 040755},
                       {"bin/tool", "#!", true, 0100755},
                       {"lib\\deep\\a.jar", "jar", true},
                       {"./dot/./b.txt", "b"},
                       {"dos.txt", "dos", false, std::nullopt}},
                      error))
      << error;
  EXPECT_EQ(read(out / "top.txt"), "top");
  EXPECT_EQ(read(out / "bin/tool"), "#!");
  EXPECT_EQ(read(out / "lib/deep/a.jar"), "jar") << "a backslash separates folders";
  EXPECT_EQ(read(out / "dot/b.txt"), "b");
  EXPECT_EQ(read(out / "dos.txt"), "dos");
  EXPECT_TRUE(fs::is_directory(out / "bin"));
}

// Any one execute bit is enough: 0100610 & 0111 leaves 0010, so "group-exec" gets 0755, while
// 0100600 leaves 0 and gets 0644. The entry without a Unix mode also ends at 0644.
TEST_F(ZipExtractorTest, executableBitsAreKeptAndSpecialBitsDropped) {
  std::string error;
  ASSERT_TRUE(extract({{"run", "x", false, 0100755},
                       {"setuid", "x", false, 0104755},
                       {"sticky", "x", false, 0101777},
                       {"plain", "x", false, 0100600},
                       {"group-exec", "x", false, 0100610},
                       {"dos", "x", false, std::nullopt}},
                      error))
      << error;
  EXPECT_EQ(modeOf(out / "run"), 0755u);
  EXPECT_EQ(modeOf(out / "setuid"), 0755u);
  EXPECT_EQ(modeOf(out / "sticky"), 0755u);
  EXPECT_EQ(modeOf(out / "plain"), 0644u);
  EXPECT_EQ(modeOf(out / "group-exec"), 0755u);
  EXPECT_EQ(modeOf(out / "dos"), 0644u);
}

TEST_F(ZipExtractorTest, aBadEntryRefusesTheWholeArchiveBeforeAnythingIsWritten) {
  // `reason` is searched for in the error text, so a case refused for some other cause fails the
  // test.
  struct Case {
    const char* what;
    CraftedZipEntry bad;
    const char* reason;
  };
  // A ".." step is refused by its presence and not resolved: "a\..\x" would end inside the folder
  // and is still turned down. "./" is refused because no component remains.
  const std::vector<Case> cases = {
      {"parent step", {"../x", "x"}, "would leave the folder"},
      {"rooted", {"/abs", "x"}, "would leave the folder"},
      {"backslash rooted", {"\\abs", "x"}, "would leave the folder"},
      {"drive", {"C:x", "x"}, "would leave the folder"},
      {"inner parent steps", {"a/../../x", "x"}, "would leave the folder"},
      {"backslash parent steps", {"a\\..\\x", "x"}, "would leave the folder"},
      {"nothing but dots", {"./", ""}, "would leave the folder"},
      {"symlink", {"link", "/etc/passwd", false, 0120777}, "link or a device"},
      {"character device", {"dev", "", false, 0020644}, "link or a device"},
      {"fifo", {"fifo", "", false, 0010644}, "link or a device"},
      {"same name by another separator", {"ok\\first", "again"}, "appears twice"},
      {"same name by a dot step", {"ok/./first", "again"}, "appears twice"},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case keeps files left by one failure from being blamed on the next.
    fs::remove_all(out);
    fs::create_directory(out);
    std::string error;
    // The bad entry stands between two good ones. "ok/first" has already been planned when it is
    // reached, so an empty folder shows that planning ends before writing begins.
    EXPECT_FALSE(extract({{"ok/first", "1"}, c.bad, {"last", "3"}}, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_TRUE(outIsEmpty()) << c.what;
  }
}

TEST_F(ZipExtractorTest, aNameTwiceIsRefused) {
  std::string error;
  EXPECT_FALSE(extract({{"a", "1"}, {"a", "2"}}, error));
  EXPECT_TRUE(outIsEmpty());
  // Both names reduce to the key "d/", so the second is a duplicate although one is a folder and
  // the other a file.
  EXPECT_FALSE(extract({{"d/", "", false, 040755}, {"d", "file"}}, error)) << "a folder and a file of one name";
  EXPECT_TRUE(outIsEmpty());
}

TEST_F(ZipExtractorTest, anEntryInflatingPastItsDeclaredSizeIsRefused) {
  std::string error;
  // The declared 10 bytes pass every check of the planning pass, so only the count of inflated
  // bytes can stop this entry. The file has been created by then, which is why the folder is not
  // expected to be empty.
  EXPECT_FALSE(extract({{"big", std::string(1 << 20, 'x'), true, 0100644, 10}}, error));
  EXPECT_NE(error.find("inflates past 10 bytes"), std::string::npos) << error;
}

TEST_F(ZipExtractorTest, limitsCountEntriesAndInflatedBytes) {
  std::string error;
  ZipExtractLimits limits;
  limits.maxEntries = 2;
  EXPECT_TRUE(extract({{"a", "1"}, {"b", "2"}}, error, limits)) << error;
  // The accepted extraction left "a" and "b" behind, which would spoil the check for an empty
  // folder below.
  fs::remove_all(out);
  fs::create_directory(out);
  EXPECT_FALSE(extract({{"a", "1"}, {"b", "2"}, {"c", "3"}}, error, limits));
  EXPECT_NE(error.find("3 entries, over the limit of 2"), std::string::npos) << error;
  EXPECT_TRUE(outIsEmpty());

  limits = ZipExtractLimits();
  limits.maxEntryBytes = 100;
  // One byte over the limit, refused on the declared size before anything is inflated.
  EXPECT_FALSE(extract({{"a", std::string(101, 'x'), true}}, error, limits));
  EXPECT_NE(error.find("declares 101 bytes, over the limit of 100"), std::string::npos) << error;

  limits = ZipExtractLimits();
  limits.maxTotalBytes = 150;
  // Each entry is well within the default entry limit; only the sum of 200 passes 150.
  EXPECT_FALSE(extract({{"a", std::string(100, 'x'), true}, {"b", std::string(100, 'y'), true}}, error, limits));
  EXPECT_NE(error.find("declares more than 150 bytes"), std::string::npos) << error;
  EXPECT_TRUE(outIsEmpty());

  // Headers that understate pass the total, but each entry is held to
  // what it declared.
  fs::remove_all(out);
  fs::create_directory(out);
  // The declared total is 2, within 150, so writing starts. "a" then yields 100 bytes against a
  // declared 1 and ends the run before "b" is tried.
  EXPECT_FALSE(extract({{"a", std::string(100, 'x'), true, 0100644, 1}, {"b", std::string(100, 'y'), true, 0100644, 1}},
                       error, limits));
  EXPECT_NE(error.find("\"a\" inflates past 1 bytes"), std::string::npos) << error;
}

TEST_F(ZipExtractorTest, bytesThatAreNoArchiveAreRefused) {
  std::ofstream(archive, std::ios::binary) << "not a zip";
  std::string error;
  EXPECT_FALSE(ZipExtractor::extract(archive.string(), out.string(), ZipExtractLimits(), error));
  EXPECT_NE(error.find("not a readable zip archive"), std::string::npos) << error;
  // A path with no file fails at the same opening step as bytes that are no archive.
  EXPECT_FALSE(ZipExtractor::extract((temp / "missing.zip").string(), out.string(), ZipExtractLimits(), error));
}
